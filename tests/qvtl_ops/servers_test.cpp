// Commands served through debugfs, sysfs and ethtool, and the Ethernet
// path's refusal of codes of other driver modules.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "ops_fixture.h"
#include "qvt_debugfs_records.h"
#include "qvt_ids.h"
#include "qvtl_flash.h"
#include "qvtl_qos.h"
#include "qvtl_status.h"

namespace {

// Sends raw command records and library calls to the simulated functions and checks which route
// serves them. Register and trace commands must leave the journal empty, virtual ports must appear
// as sysfs files, and Ethernet flash requests must show up in the journal as ethtool entries. Two
// results matter for a raw command: send() returns whether it was delivered, and the record's own
// status tells how the operation went. The Servers helpers expect the first to be good and return
// the second.
template <class T>
qvt_status_t send(qvtl_t *h, uint32_t code, qvtl_cmd<T> &c)
{
    c.rec.qvtd_num = (uint16_t)h->instance;
    return qvtl_ioctl(h, code, &c.args, 0, 0, (int)sizeof(T));
}

bool exists(const std::string &path)
{
    // lstat looks at the link itself, so a symbolic link left at the path counts as existing even
    // if its target is gone.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class Servers : public OpsSim {
protected:
    // Reads as many words as the vector already holds, so the caller sizes it first; off is a byte
    // offset. The record carries the buffer's address as a 64-bit integer.
    qvt_status_t reg_read(qvtl_t *h, uint32_t off, std::vector<uint32_t> &words)
    {
        qvtl_cmd<qvt_ioctl_diag_regread_t> c;
        c.rec.off = off;
        c.rec.nwords = (uint32_t)words.size();
        c.rec.buf_ptr = (uint64_t)(uintptr_t)words.data();
        EXPECT_EQ(send(h, 0xC0204311, c), QVT_STATUS_OK);
        return (qvt_status_t)c.rec.status;
    }
    // Fills in the buffer's address but no size, so the callers pass a vector of
    // QVT_DEBUG_TRC_BUFSZ bytes.
    qvt_status_t trace(qvtl_t *h, uint32_t code, std::vector<uint8_t> &buf)
    {
        qvtl_cmd<qvt_ioctl_debug_t> c;
        c.rec.buf_ptr = (uint64_t)(uintptr_t)buf.data();
        EXPECT_EQ(send(h, code, c), QVT_STATUS_OK);
        return (qvt_status_t)c.rec.status;
    }
};

TEST_F(Servers, RegisterFiles)
{
    std::vector<uint32_t> words(4);
    ASSERT_EQ(reg_read(fc0, 16, words), QVT_STATUS_OK);
    // The request stays visible in the regrd file as the offset in hex and the word count: offset
    // 16 and 4 words give "10:4".
    EXPECT_EQ(sim.read("/sys/kernel/debug/qvt/pci_dev:0000:04:00.0/regrd").substr(0, 4), "10:4");
    // A simulated register reads as 0xA5000000 plus its byte offset until it is written, so four
    // words from 0x10 end in 10, 14, 18 and 1C.
    EXPECT_EQ(words, (std::vector<uint32_t>{0xA5000010, 0xA5000014, 0xA5000018, 0xA500001C}));

    qvtl_cmd<qvt_ioctl_diag_regwrite_t> w;
    w.rec.off = 0x20;
    w.rec.word = 0xDEADBEEF;
    ASSERT_EQ(send(fc1, 0xC0184313, w), QVT_STATUS_OK);
    ASSERT_EQ(w.rec.status, (uint32_t)QVT_STATUS_OK);
    std::vector<uint32_t> one(1);
    ASSERT_EQ(reg_read(fc1, 0x20, one), QVT_STATUS_OK);
    EXPECT_EQ(one[0], 0xDEADBEEFu);
    ASSERT_EQ(reg_read(eth0, 0x40, one), QVT_STATUS_OK);  // the Ethernet driver's directory
    EXPECT_EQ(one[0], 0xA5000040u);
    EXPECT_TRUE(sim.journal().empty());
}

TEST_F(Servers, TraceFiles)
{
    // A whole ring as the drivers deliver it: head, tail, 4096 records and
    // ticks that count the reads; records name the driver's or the
    // firmware's module (bits 15-10 of the word at offset 2).
    std::vector<uint8_t> buf(QVT_DEBUG_TRC_BUFSZ);
    ASSERT_EQ(trace(fc1, 0xC0204325, buf), QVT_STATUS_OK);
    EXPECT_EQ(u32_at(buf, 0), 0u);
    EXPECT_EQ(u32_at(buf, 4), 8u);
    EXPECT_EQ(u32_at(buf, 8), 4096u);
    // Records start at byte 32 and take 16 bytes each: 32 + 2 is the module word of the first one,
    // and 32 + 16 + 2 below that of the second. Shifting by 10 leaves bits 15-10.
    EXPECT_EQ(u16_at(buf, 32 + 2) >> 10, 4);  // the Linux FC driver
    uint32_t ticks = u32_at(buf, 16);
    ASSERT_EQ(trace(fc1, 0xC0204325, buf), QVT_STATUS_OK);
    EXPECT_EQ(u32_at(buf, 16), ticks + 1);
    // Cleared so that values left by the FC trace cannot satisfy the checks on the Ethernet trace.
    std::fill(buf.begin(), buf.end(), 0);
    ASSERT_EQ(trace(eth0, 0xC0204328, buf), QVT_STATUS_OK);
    EXPECT_EQ(u32_at(buf, 8), 4096u);
    EXPECT_EQ(u16_at(buf, 32 + 16 + 2) >> 10, 1);  // the firmware

    // Changing a copy leaves fc0 usable. An address without a directory and a path with parent
    // steps must both end in QVT_STATUS_EFOPEN, and the empty journal shows that neither falls
    // back to a driver command.
    qvtl_t gone = *fc0;
    snprintf(gone.ioc_hwpath, sizeof gone.ioc_hwpath, "0000:99:00.0");
    EXPECT_EQ(trace(&gone, 0xC0204327, buf), QVT_STATUS_EFOPEN);
    snprintf(gone.ioc_hwpath, sizeof gone.ioc_hwpath, "../../../../etc");
    EXPECT_EQ(trace(&gone, 0xC0204327, buf), QVT_STATUS_EFOPEN);
    EXPECT_TRUE(sim.journal().empty());
}

TEST_F(Servers, VirtualPortCreateAndDelete)
{
    const std::string host = "/sys/class/fc_host/host3", vp = "/sys/class/fc_vports/vport-3:0-0";
    qvtl_cmd<qvt_ioctl_vport_create_t> c;
    // The bytes are in the order in which the name is written, so port_name shows them unchanged
    // as 0x20010a7e51000100.
    uint8_t pw[8] = {0x20, 0x01, 0x0a, 0x7e, 0x51, 0x00, 0x01, 0x00};
    memcpy(&c.rec.port_cfg.pwwn, pw, 8);
    snprintf(c.rec.port_cfg.sym_name, sizeof c.rec.port_cfg.sym_name, "vp-one");
    ASSERT_EQ(send(fc0, 0xC140B301, c), QVT_STATUS_OK);
    ASSERT_EQ(c.rec.status, (uint32_t)QVT_STATUS_OK);
    EXPECT_EQ(sim.read(vp + "/port_name"), "0x20010a7e51000100\n");
    EXPECT_EQ(sim.read(vp + "/node_name"), "0x10000a7e51000100\n");  // the base port's node WWN
    EXPECT_EQ(sim.read(vp + "/symbolic_name"), "vp-one");
    EXPECT_EQ(sim.read(host + "/npiv_vports_inuse"), "1\n");

    qvtl_cmd<qvt_ioctl_vport_t> d;
    memcpy(&d.rec.vpwwn, pw, 8);
    ASSERT_EQ(send(fc0, 0xC018B302, d), QVT_STATUS_OK);
    EXPECT_EQ(d.rec.status, (uint32_t)QVT_STATUS_OK);
    EXPECT_FALSE(exists(sim.path(vp)));
    EXPECT_EQ(sim.read(host + "/npiv_vports_inuse"), "0\n");

    // With the limit at 0 the creation is still delivered, so send() returns OK and the refusal
    // appears in the record's status. The in-use count must stay at 0.
    std::ofstream(sim.path(host + "/max_npiv_vports")) << "0\n";
    qvtl_cmd<qvt_ioctl_vport_create_t> full;
    full.rec.port_cfg = c.rec.port_cfg;
    ASSERT_EQ(send(fc0, 0xC140B301, full), QVT_STATUS_OK);
    EXPECT_EQ(full.rec.status, (uint32_t)QVT_STATUS_VPORT_MAX);
    EXPECT_EQ(sim.read(host + "/npiv_vports_inuse"), "0\n");
}

// The ethtool requests the simulated Ethernet driver received: the request
// code and the fixed part of the request.
std::vector<qvtsim::JournalEntry> ethtool_requests(const qvtsim::SimRoot &sim)
{
    std::vector<qvtsim::JournalEntry> out;
    for (const auto &e : sim.journal())
        if (e.transport == "ethtool")
            out.push_back(e);
    return out;
}

TEST_F(Servers, EthernetPartitionsThroughEeprom)
{
    std::vector<uint8_t> buf(64);
    ASSERT_EQ(qvtl_flash_read_part(eth0, QVT_FLASH_PART_FWCFG, 0, buf.data(), 64, QVT_FALSE),
              QVT_STATUS_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data()), 28),
              "QVTSIM area 3.0 of QVS000020");
    auto req = ethtool_requests(sim);
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].code, 11u);  // ETHTOOL_GEEPROM
    // In the kernel's ethtool_eeprom the 32-bit fields are cmd, magic, offset and len, so bytes 8
    // and 12 hold the offset and the length.
    EXPECT_EQ(u32_at(req[0].payload, 8), 0x90000u);
    EXPECT_EQ(u32_at(req[0].payload, 12), 64u);

    sim.clear_journal();
    std::vector<uint8_t> data(100, 0x5C);
    ASSERT_EQ(qvtl_flash_update_part(eth0, QVT_FLASH_PART_FWCFG, 0, data.data(), QVT_FALSE, 100),
              QVT_STATUS_OK);
    req = ethtool_requests(sim);
    ASSERT_EQ(req.size(), 2u);    // the write, then the read-back
    EXPECT_EQ(req[0].code, 12u);  // ETHTOOL_SEEPROM
    // The request runs from 0x8FFFC for 104 bytes up to 0x90064, which is where 100 bytes placed
    // at 0x90000 end.
    EXPECT_EQ(u32_at(req[0].payload, 8), 0x90000u - 4);
    EXPECT_EQ(u32_at(req[0].payload, 12), 104u);
}

TEST_F(Servers, EthernetFirmwareThroughATemporaryFile)
{
    const std::string tmp = "/lib/firmware/2-rzn_tmpfw_3b7a.bin";
    std::vector<uint8_t> image(2000);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = (uint8_t)(i * 13);
    // Something planted at the file's name is removed, never written through.
    std::ofstream(sim.path("/etc/victim")) << "keep";
    ASSERT_EQ(symlink(sim.path("/etc/victim").c_str(), sim.path(tmp).c_str()), 0);

    ASSERT_EQ(qvtl_flash_update_part(eth0, QVT_FLASH_PART_FWIMG, 0, image.data(), QVT_FALSE, 2000),
              QVT_STATUS_OK);
    // The JSON array counts from 0, so index 1 is adapter 2. The file's name and mode come from
    // the simulator's state because the file itself must be gone by now.
    Json::Value ad = state()["adapters"][1];
    EXPECT_EQ(ad["last_fw_file"].asString(), "2-rzn_tmpfw_3b7a.bin");
    EXPECT_EQ(ad["last_fw_file_mode"].asUInt(), 0600u);
    EXPECT_FALSE(exists(sim.path(tmp)));
    EXPECT_EQ(sim.read("/etc/victim"), "keep");

    // The callback returns true because it changes the state; OpsSim::state(), which only reads,
    // returns false.
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["force"]["ethtool-51"]["errno"] = EIO;
        return true;
    }));
    EXPECT_EQ(qvtl_flash_update_part(eth0, QVT_FLASH_PART_FWIMG, 0, image.data(), QVT_FALSE, 2000),
              QVT_STATUS_EIO);
    // The temporary file must be removed when flashing fails too.
    EXPECT_FALSE(exists(sim.path(tmp)));
}

TEST_F(Servers, EthernetPathRefusesOtherModulesCodes)
{
    qvtl_cmd<qvt_ioctl_gen_t> c;
    EXPECT_EQ(send(eth0, 0xC008B701, c), QVT_STATUS_CMD_NOTSUPP);  // rate limiting
    EXPECT_EQ(send(eth0, 0xC098B902, c), QVT_STATUS_CMD_NOTSUPP);  // boot BIOS
    // The refusal happens before anything is sent, so the driver sees neither code.
    EXPECT_TRUE(sim.journal().empty());
    EXPECT_EQ(qvtl_ratelim_disable(eth0), QVT_STATUS_CMD_NOTSUPP);
}

}  // namespace
