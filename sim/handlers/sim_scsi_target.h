#ifndef QVTSIM_SCSI_TARGET_H
#define QVTSIM_SCSI_TARGET_H

// The SCSI target behind each simulated LUN's generic node: INQUIRY, READ
// CAPACITY (10) and (16), REPORT LUNS, TEST UNIT READY, READ (10) and
// WRITE (10); anything else gets CHECK CONDITION with ILLEGAL REQUEST sense.
//
// Knobs of a remote port (topology keys, also per LUN in its "lun_options"
// where marked *):
//   "scsi_host_status", "scsi_driver_status"*: nonzero answers every command
//       with that status and no data;
//   "not_ready"*: true gives CHECK CONDITION NOT READY (04/01) to TEST UNIT
//       READY, READ CAPACITY, READ and WRITE;
//   "report_luns": "empty" (a list of none), "check_condition" (ILLEGAL
//       REQUEST 24/00) or "busy" (status BUSY);
//   "report_luns_count": REPORT LUNS lists LUNs 0..count-1 instead of "luns";
//   "report_luns_length": the LUN LIST LENGTH it claims, whatever it sends.
// REPORT LUNS lists the LUNs in the LUN mask's form (sim_fcpim_model.h).
// Options of one LUN only ("lun_options"):
//   "tape": a tape device (no capacity);
//   "size_gib": the size in GiB (default 1 GiB per LUN number + 1);
//   "vpd_80": false refuses the unit serial number page;
//   "designator": "naa" (16-byte NAA name) or "relative_port" (type 4) as
//       the first designator of page 0x83, else an ASCII T10 vendor id.

#include <json/json.h>

#include <cstddef>
#include <cstdint>

#include "qvt_passthru_records.h"

namespace qvtsim {

struct ScsiExchange {
    const uint8_t *cdb;
    size_t cdb_len;
    int direction;  // SG_DXFER_*
    uint8_t *data;  // the data buffer
    uint32_t data_len;
    uint8_t *sense;  // may be null
    uint8_t sense_cap;
    // Out.
    uint8_t status = 0;
    uint8_t host_status = 0;
    uint8_t driver_status = 0;
    uint32_t data_in = 0;  // bytes read into `data`
    uint8_t sense_len = 0;
};

// Answers one command to the device `dev` (an entry of "scsi_devices") of
// the state; a device the state lacks answers with host status 1 (no
// connection).
void answer_scsi(const Json::Value &state, const Json::Value &dev, ScsiExchange &x);

}  // namespace qvtsim

#endif
