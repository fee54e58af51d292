// The default simulated topology seen through its first FC port (host 3):
// remote port 0 with LUNs 0-3 (sg0-sg3), remote port 1 with LUNs 0 and 5.
#ifndef QVTL_SCSI_FIXTURE_H
#define QVTL_SCSI_FIXTURE_H

#include <string.h>

#include <string>
#include <vector>

#include "ops_fixture.h"
#include "qvtl_scsi.h"
#include "sim_fcpim_model.h"

inline wwn_t wwn_of_bytes(std::initializer_list<uint8_t> b)
{
    uint8_t raw[8] = {0};
    std::copy(b.begin(), b.end(), raw);
    wwn_t w;
    memcpy(&w, raw, 8);
    return w;
}

class ScsiSim : public OpsSim {
protected:
    const wwn_t rport0 = wwn_of_bytes({0x50, 0x0a, 0x7e, 0x51, 0xaa, 0x00, 0x01, 0x01});
    const wwn_t rport1 = wwn_of_bytes({0x50, 0x0a, 0x7e, 0x51, 0xaa, 0x00, 0x02, 0x01});

    // The SCSI commands the LUNs received, in order.
    std::vector<qvtsim::JournalEntry> scsi_sent() const { return sent(QVT_IOCMD_SCSI_PASSTHRU); }

    // Changes remote port `k` of the first FC port.
    void on_rport(unsigned k, const std::function<void(Json::Value &)> &change) const
    {
        on_function("0000:04:00.0", [&](Json::Value &fn) { change(fn["rports"][k]); });
    }

    // One command to LUN `lun` of remote port 0 of the first FC port.
    struct Outcome {
        qvt_status_t st;
        uint8_t scsi_status = 0xFF;
        uint32_t snssz = 0;
        uint8_t sense[32] = {0};
    };
    Outcome send(const scsi_cdb_t &cdb_in, unsigned lun, int write, void *buf, uint32_t len,
                 wwn_t rport = 0) const
    {
        Outcome o;
        scsi_cdb_t cdb = cdb_in;
        o.snssz = sizeof o.sense;
        o.st = qvtl_scsi_cmnd(fc0, 0, fc0->pwwn, rport ? rport : rport0, qvtsim::lun_of_number(lun),
                              &cdb, write, buf, len, &o.scsi_status, o.sense, &o.snssz);
        return o;
    }

    static uint32_t be32(const uint8_t *p)
    {
        return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
    }
};

#endif
