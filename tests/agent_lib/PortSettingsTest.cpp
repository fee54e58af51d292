// The port data layer's setters and readers over the simulator, where the
// end-to-end tests cannot count commands or force one answer: failure order,
// busy retries of the boot query, the first failure kept, and requests that
// must send nothing.
#include <algorithm>
#include <cstring>

#include "AgtLibBootOverSan.h"
#include "AgtLibPortSettings.h"
#include "AgtLibVport.h"
#include "CnaFcoePort.h"
#include "HbaLunMask.h"
#include "HbaPortSettings.h"
#include "HbaVport.h"
#include "SimFixture.h"
#include "qvt_boot_records.h"
#include "qvt_fcpim_records.h"
#include "qvt_ioc_records.h"
#include "qvt_lport_records.h"
#include "qvt_pcifn_records.h"
#include "qvt_port_records.h"
#include "qvtl_status.h"
#include "sim_control.h"

namespace {

const char *const kFcPort = "20:00:0A:7E:51:00:01:01";
const char *const kFcoePort = "20:00:0A:7E:51:00:02:01";
const char *const kMezzPort = "20:00:0A:7E:51:00:03:00";

class PortSettings : public AgentSim {
protected:
    size_t sent(uint32_t code) const
    {
        const auto j = root->journal();
        return std::count_if(j.begin(), j.end(),
                             [code](const qvtsim::JournalEntry &e) { return e.code == code; });
    }
    void force(uint32_t code, uint32_t status, unsigned times = 0)
    {
        ASSERT_TRUE(qvtsim::force_status_times(root->root(), code, status, times));
    }
};

std::string statusText(qvt_status_t st)
{
    return qvtl_status_to_string(st);
}

// Every flagged property is tried; the failures are listed in order and the
// last one is the result. An invalid port state is listed without counting.
TEST_F(PortSettings, FailuresListedInOrderAndLastOneReturned)
{
    force(QVT_IOCMD_PORT_CFG_TOPO, QVT_STATUS_FAILED);
    force(QVT_IOCMD_IOC_SET_NAME, QVT_STATUS_EINVAL);
    hbaPortInfo_t info{};
    strcpy(info.wwn_str, kFcPort);
    info.ext_attribs.valid[2] = PORT_VALID_CFG_TOPOLOGY;
    info.ext_attribs.valid[1] = PORT_VALID_ALIAS | PORT_VALID_PORT_STATUS;
    info.ext_attribs.valid[0] = PORT_VALID_MAX_FRAME_SIZE;
    info.std_attribs.PortState = 5;
    strcpy(info.ext_attribs.alias, "renamed");
    std::list<std::string> errors;
    EXPECT_EQ(hba_setPortAttributes(&info, errors), QVT_STATUS_EINVAL);
    const std::list<std::string> expected = {"configuredTopology:" + statusText(QVT_STATUS_FAILED),
                                             "alias:" + statusText(QVT_STATUS_EINVAL),
                                             "portStatus:Invalid input"};
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(info.std_attribs.PortMaxFrameSize, 2112u);
    EXPECT_EQ(sent(QVT_IOCMD_PORT_CFG_MAXFRSZ), 1u);

    // The port state alone, invalid: listed, but no failure.
    hbaPortInfo_t state{};
    strcpy(state.wwn_str, kFcPort);
    state.ext_attribs.valid[1] = PORT_VALID_PORT_STATUS;
    state.std_attribs.PortState = 5;
    errors.clear();
    EXPECT_EQ(hba_setPortAttributes(&state, errors), 0);
    EXPECT_EQ(errors, std::list<std::string>{"portStatus:Invalid input"});
}

// A later success does not hide an earlier failure of a function setting.
TEST_F(PortSettings, FunctionSettingsKeepTheFirstFailure)
{
    force(QVT_IOCMD_VHBA_ENABLE, QVT_STATUS_FAILED);
    vhbaPortInfo_t info{};
    strcpy(info.wwn_str, kFcPort);
    info.valid[0] = 0x01 | 0x02;  // status, then interrupt coalescing
    info.portStatus = true;
    info.coalesce = 1;
    info.delay = 10;
    info.latency = 5;
    EXPECT_EQ(hba_setvhbaPortAttributes(&info), QVT_STATUS_FAILED);
    EXPECT_EQ(sent(QVT_IOCMD_IOCFC_SET_INTR), 1u);
}

// Busy answers are asked again after a wait, three tries in all; three busy
// answers end with the busy status, on a mezzanine card too.
TEST_F(PortSettings, BootQueryRetriesOnlyWhileBusy)
{
    const struct {
        const char *port;
        uint32_t status;
        unsigned times;
        int result;
        size_t queries;
    } rows[] = {
        {kFcPort, QVT_STATUS_DEVBUSY, 1, 0, 2},
        {kFcPort, QVT_STATUS_DEVBUSY, 3, QVT_STATUS_DEVBUSY, 3},
        {kMezzPort, QVT_STATUS_DEVBUSY, 3, QVT_STATUS_DEVBUSY, 3},
        {kFcPort, QVT_STATUS_FAILED, 1, QVT_STATUS_FAILED, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.port) + " " + std::to_string(r.times));
        root->clear_journal();
        force(QVT_IOCMD_BIOS_QUERY, r.status, r.times);
        bosCfg_t cfg{};
        strcpy(cfg.wwn_str, r.port);
        EXPECT_EQ(hba_getBootOverSanAttributes(&cfg), r.result);
        EXPECT_EQ(sent(QVT_IOCMD_BIOS_QUERY), r.queries);
        ASSERT_TRUE(qvtsim::clear_forced(root->root()));
    }
}

// A mezzanine card lists its configured boot LUNs ("false") before the ones
// the pre-boot configuration created ("true").
TEST_F(PortSettings, MezzanineBootLunsThenPreBootLuns)
{
    Json::Value topology = labTopology();
    for (Json::Value &adapter : topology["adapters"])
        for (Json::Value &f : adapter["functions"])
            if (f["pwwn"].asString() == "20:00:0a:7e:51:00:03:00")
                f["preboot"] = qvttest::parseJson(R"({"enable": true, "speed": 10, "luns": [
                    {"pwwn": "50:0a:7e:51:ee:00:01:01", "lun": "0002-0000-0000-0000"},
                    {"pwwn": "ff:ff:ff:ff:ff:ff:ff:ff", "lun": 1},
                    {"pwwn": "50:0a:7e:51:ee:00:02:01", "lun": 3}]})");
    free_hba_lib();
    start(topology);

    hbaPortInfo_t set{};
    strcpy(set.wwn_str, kMezzPort);
    set.ext_attribs.valid[1] = PORT_VALID_BOS;
    bosCfg_t &bos = set.ext_attribs.bos;
    bos.bosEnable = true;
    bos.bosOption = 2;
    bosBootLun_t lun{};
    strcpy(lun.rwwn_str, "50:0A:7E:51:DD:00:01:01");
    strcpy(lun.lun, "0001-0000-0000-0000");
    bos.bosBootLun.push_back(lun);
    std::list<std::string> errors;
    ASSERT_EQ(hba_setPortAttributes(&set, errors), 0) << errors.front();

    bosCfg_t cfg{};
    strcpy(cfg.wwn_str, kMezzPort);
    ASSERT_EQ(hba_getBootOverSanAttributes(&cfg), 0);
    ASSERT_EQ(cfg.bosBootLun.size(), 1u);
    EXPECT_STREQ(cfg.bosBootLun[0].rwwn_str, "50:0A:7E:51:DD:00:01:01");
    EXPECT_STREQ(cfg.bosBootLun[0].lun, "0001-0000-0000-0000");
    EXPECT_STREQ(cfg.bosBootLun[0].isPreBootConfigured, "false");
    EXPECT_TRUE(cfg.isPreboot);
    EXPECT_TRUE(cfg.prebootBosEnable);
    EXPECT_EQ(cfg.prebootBosSpeed, 10);
    // The all-ones slot is skipped like an empty one.
    ASSERT_EQ(cfg.preBootBosBootLun.size(), 2u);
    EXPECT_STREQ(cfg.preBootBosBootLun[0].rwwn_str, "50:0A:7E:51:EE:00:01:01");
    EXPECT_STREQ(cfg.preBootBosBootLun[0].lun, "0002-0000-0000-0000");
    EXPECT_STREQ(cfg.preBootBosBootLun[1].lun, "0003-0000-0000-0000");
    for (const bosBootLun_t &p : cfg.preBootBosBootLun)
        EXPECT_STREQ(p.isPreBootConfigured, "true");
}

// An unreadable logical port is left out of the list; the others are still
// listed and the list answers 0.
TEST_F(PortSettings, VportListLeavesOutAnUnreadablePort)
{
    std::list<std::string> errors;
    ASSERT_EQ(hba_createVport(kFcPort, 0, "", "20:00:0A:7E:51:0F:00:01", "v1", errors), 0);
    std::vector<vPortInfo_t> all;
    ASSERT_EQ(hba_getAllVports(kFcPort, all), 0);
    ASSERT_EQ(all.size(), 2u);

    force(QVT_IOCMD_LPORT_GET_ATTR, QVT_STATUS_FAILED, 1);
    std::vector<vPortInfo_t> some;
    EXPECT_EQ(hba_getAllVports(kFcPort, some), 0);
    ASSERT_EQ(some.size(), 1u);
    EXPECT_STREQ(some[0].wwn, all[1].wwn);

    force(QVT_IOCMD_LPORT_GET_ATTR, QVT_STATUS_FAILED);
    std::vector<vPortInfo_t> none;
    EXPECT_EQ(hba_getAllVports(kFcPort, none), QVT_STATUS_FAILED);
    EXPECT_TRUE(none.empty());
}

// Names bound for the configuration file are refused before any command.
TEST_F(PortSettings, UnstorableNamesSendNothing)
{
    root->clear_journal();
    const std::string longAlias(64, 'a');
    for (const std::string &alias :
         {std::string("a;b"), std::string("a\"b"), std::string("a\tb"), longAlias}) {
        const Json::Value r = setPortAlias(qvttest::object({{"wwn", kFcPort}, {"alias", alias}}));
        EXPECT_EQ(r["error"]["code"].asInt(), 50) << alias;
    }
    EXPECT_EQ(sent(QVT_IOCMD_IOC_SET_NAME), 0u);
    EXPECT_EQ(setPortAlias(qvttest::object({{"wwn", kFcPort}, {"alias", std::string(63, 'a')}})),
              qvttest::object({{"status", 0}}));

    // A virtual port's name the file cannot hold fails as a creation (the
    // access library refuses it unsent); one the driver record cannot carry
    // is a bad value.
    const std::string refused = "Unable to create vport." + statusText(QVT_STATUS_EINVAL);
    const struct {
        std::string name;
        int code;
        std::string message;
    } names[] = {
        {"a,b", 1202, refused},
        {"a;b", 1202, refused},
        {"a\"b", 1202, refused},
        {"a\tb", 1202, refused},
        {std::string(128, 'n'), 50, "Bad Value."},
        {std::string("a\0b", 3), 50, "Bad Value."},
    };
    for (const auto &n : names) {
        const Json::Value r = createVport(qvttest::object({{"pwwn", kFcPort},
                                                           {"vwwn", "20:00:0A:7E:51:0F:00:02"},
                                                           {"nwwn", ""},
                                                           {"vfId", 0},
                                                           {"symbolicName", n.name}}));
        EXPECT_EQ(r["error"]["code"].asInt(), n.code) << n.name;
        EXPECT_EQ(r["error"]["message"].asString(), n.message) << n.name;
    }
    std::vector<vPortInfo_t> all;
    ASSERT_EQ(hba_getAllVports(kFcPort, all), 0);
    EXPECT_EQ(all.size(), 1u);
}

// The FCoE function changes only for a listed and present "portStatus"; an
// index that names no FC function fails with an empty list.
TEST_F(PortSettings, FcoeSetActsOnlyOnListedStatus)
{
    root->clear_journal();
    const Json::Value unlisted =
        setFcoeByPort(qvttest::object({{"indexStr", kFcoePort},
                                       {"propArray", qvttest::array({"portStatus"})},
                                       {"fcoePort", Json::Value(Json::objectValue)}}));
    EXPECT_EQ(unlisted, qvttest::object({{"status", 0}}));
    EXPECT_EQ(sent(QVT_IOCMD_FCOE_PORT_ENABLE) + sent(QVT_IOCMD_FCOE_PORT_DISABLE), 0u);

    const Json::Value off =
        setFcoeByPort(qvttest::object({{"indexStr", kFcoePort},
                                       {"propArray", qvttest::array({"portStatus"})},
                                       {"fcoePort", qvttest::object({{"portStatus", false}})}}));
    EXPECT_EQ(off, qvttest::object({{"status", 0}}));
    EXPECT_EQ(sent(QVT_IOCMD_FCOE_PORT_DISABLE), 1u);

    for (bool listed : {false, true}) {
        const Json::Value unknown = setFcoeByPort(qvttest::object(
            {{"indexStr", "20:00:0A:7E:51:99:99:99"},
             {"propArray", listed ? qvttest::array({"portStatus"}) : qvttest::array({})},
             {"fcoePort", qvttest::object({{"portStatus", true}})}}));
        EXPECT_EQ(unknown["error"]["code"].asInt(), 2504);
        EXPECT_EQ(unknown["error"]["message"].asString(), "Fcoe port set failed.[]");
    }
}

// A port without FC or FCoE function has no FCoE data: null, not an error.
TEST_F(PortSettings, FcoeDataOfAnEthernetOnlyPortIsNull)
{
    Json::Value topology = labTopology();
    Json::Value nic;
    for (const Json::Value &adapter : topology["adapters"])
        if (adapter["name"].asString() == "lab-cna-1")
            nic = adapter;
    nic["name"] = "lab-nic";
    nic["serial"] = "QVS0000909";
    nic["pci"] = "0000:09:00.0";
    Json::Value functions(Json::arrayValue);
    for (Json::Value f : nic["functions"])
        if (f["type"].asString() == "eth") {
            f["pci"] = "0000:09:00." + std::to_string(functions.size());
            f["mac"] = "0a:7e:51:00:09:2" + std::to_string(functions.size());
            f["eth_name"] = "qvtnic" + std::to_string(functions.size());
            f["port_mode"] = 3;
            functions.append(f);
        }
    nic["functions"] = functions;
    topology["adapters"].append(nic);
    free_hba_lib();
    start(topology);

    const Json::Value r = getFcoeByPort(qvttest::object({{"indexStr", "0A:7E:51:00:09:20"}}));
    EXPECT_TRUE(r.isNull()) << text(r);
}

Json::Value maskEntry(const char *lun, const Json::Value &lport = kFcPort)
{
    return qvttest::object(
        {{"lportWwn", lport}, {"rportWwn", "50:0A:7E:51:BB:00:01:01"}, {"lunNumber", lun}});
}

// A failed addition stays the answer though a later one succeeds; a failed
// table query is an error, not an empty table.
TEST_F(PortSettings, LunMaskKeepsTheFirstFailure)
{
    force(QVT_IOCMD_FCPIM_LUNMASK_ADD, QVT_STATUS_FAILED, 1);
    const Json::Value r = setLunMaskData(qvttest::object(
        {{"indexStr", kFcPort},
         {"clearLunMaskData", true},
         {"addedLunMaskData",
          qvttest::array({maskEntry("0001-0000-0000-0000"), maskEntry("0002-0000-0000-0000")})}}));
    EXPECT_EQ(r["status"].asInt(), QVT_STATUS_FAILED) << text(r);
    const Json::Value table = getLunMaskData(qvttest::object({{"indexStr", kFcPort}}));
    ASSERT_EQ(table.size(), 1u) << text(table);
    EXPECT_EQ(table[0]["lunNumber"].asString(), "0002-0000-0000-0000");

    force(QVT_IOCMD_FCPIM_LUNMASK_QUERY, QVT_STATUS_FAILED);
    EXPECT_EQ(getLunMaskData(qvttest::object({{"indexStr", kFcPort}}))["error"]["code"], 1402);
}

// A member of the wrong type is refused before the first command.
TEST_F(PortSettings, WrongMemberTypesSendNothing)
{
    root->clear_journal();
    const Json::Value setPort = setPortByWwn(
        qvttest::object({{"indexStr", kFcPort},
                         {"port", qvttest::object({{"pathTov", 10}, {"configuredSpeed", "8"}})},
                         {"propArray", qvttest::array({"pathTov", "configuredSpeed"})}}));
    EXPECT_EQ(setPort["error"]["code"], 50) << text(setPort);
    const Json::Value mask = setLunMaskData(qvttest::object(
        {{"indexStr", kFcPort},
         {"clearLunMaskData", true},
         {"addedLunMaskData", qvttest::array({maskEntry("0001-0000-0000-0000"),
                                              maskEntry("0002-0000-0000-0000", 7)})}}));
    EXPECT_EQ(mask["error"]["code"], 50) << text(mask);
    const Json::Value logs = clearLogsForPort(
        qvttest::object({{"propArray", qvttest::array({Json::Value(kFcPort), Json::Value(1)})}}));
    EXPECT_EQ(logs["error"]["code"], 50) << text(logs);
    for (const qvtsim::JournalEntry &e : root->journal())
        EXPECT_TRUE(e.code == QVT_IOCMD_IOC_GET_ATTR || e.code == QVT_IOCMD_PORT_GET_ATTR)
            << std::hex << e.code;
}

}  // namespace
