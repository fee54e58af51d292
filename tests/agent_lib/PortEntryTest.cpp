// The port value mappings, and the port query over the simulator where the
// end-to-end test cannot reach (a failing query degrades only its own keys).
#include <cstring>

#include "AgtLibPort.hpp"
#include "HbaPort.h"
#include "SimFixture.h"
#include "qvt_fcpim_records.h"
#include "qvtl_debug.h"
#include "qvtl_diag.h"
#include "qvtl_pcifn.h"
#include "sim_control.h"

namespace {

// Checks how driver values become the numbers and texts that callers see, first through the
// mapping functions alone and then through whole port queries on the simulator. The table casts
// one driver number to several enum types, so a row also covers numbers that a given mapping does
// not know and answers with its default. The query tests force a status on chosen driver commands
// and compare the answer with an undisturbed one. A forced status stays in effect for later
// queries of the same test, so the order of steps matters there.
TEST(PortValueMappings, EveryDriverValue)
{
    struct Row {
        uint32_t driver;
        int topology;       // getVltValueForTopology
        uint32_t stateMof;  // getPortStateMofValue
        uint32_t snia;      // getSniaPortState
        uint32_t ethSnia;   // getEthPortSniaState
        uint32_t typeMof;   // getPortTypeMofValue
        int speed;          // getSpeedValueFromEnum
    } rows[] = {
        {0, -1, 0, 1, 1, 0, 99999}, {1, -1, 0, 1, 1, 0, 1},    {2, 1, 8, 1, 1, 0, 2},
        {3, -1, 8, 1, 1, 0, 3},     {4, 2, 13, 6, 6, 0, 4},    {5, 0, 11, 2, 2, 10, 5},
        {6, -1, 9, 1, 1, 11, 6},    {7, -1, 9, 1, 1, 0, 7},    {8, -1, 10, 3, 3, 0, 8},
        {9, -1, 10, 1, 1, 0, 9},    {10, -1, 6, 1, 1, 0, 10},  {11, -1, 0, 1, 1, 0, 11},
        {13, -1, 0, 1, 1, 0, 13},   {15, -1, 0, 1, 1, 0, 0},   {16, -1, 0, 3, 1, 0, 16},
        {17, -1, 0, 2, 1, 0, 17},   {20, -1, 0, 1, 1, 11, 20}, {21, -1, 0, 1, 1, 10, 21},
        {22, -1, 0, 1, 1, 10, 22},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.driver);
        EXPECT_EQ(getVltValueForTopology(static_cast<qvt_port_topology_t>(r.driver)), r.topology);
        EXPECT_EQ(getPortStateMofValue(static_cast<qvt_port_states_t>(r.driver)), r.stateMof);
        EXPECT_EQ(getSniaPortState(static_cast<qvt_port_states_t>(r.driver)), r.snia);
        EXPECT_EQ(getEthPortSniaState(static_cast<qvt_port_states_t>(r.driver)), r.ethSnia);
        EXPECT_EQ(getPortTypeMofValue(static_cast<int>(r.driver)), r.typeMof);
        EXPECT_EQ(getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(r.driver)), r.speed);
    }
    // Going back from the numbers 0 and 1 gives a definite topology, and a number outside them,
    // such as 7, falls back to automatic.
    EXPECT_EQ(getTopologyForVltValue(0), QVT_PORT_TOPOLOGY_P2P);
    EXPECT_EQ(getTopologyForVltValue(1), QVT_PORT_TOPOLOGY_LOOP);
    EXPECT_EQ(getTopologyForVltValue(7), QVT_PORT_TOPOLOGY_AUTO);
    EXPECT_STREQ(getDPortStateText(QVT_PORT_ST_DPORT), "Static");
    EXPECT_STREQ(getDPortStateText(QVT_PORT_ST_DDPORT), "Dynamic");
    // Any caller has to expect null, as a state that is no D-port state has no text here.
    EXPECT_EQ(getDPortStateText(QVT_PORT_ST_LINKUP), nullptr);
    EXPECT_STREQ(getQosOperStateText(1), "Online");
    EXPECT_STREQ(getQosOperStateText(2), "Offline");
    EXPECT_STREQ(getQosOperStateText(0), "Unknown");
    // The two boot option mappings both swap 1 and 2, so applying one after the other restores the
    // value; 0 and 5 show that other input ends as 0.
    EXPECT_EQ(getDriverBootOption(1), 2);
    EXPECT_EQ(getDriverBootOption(2), 1);
    EXPECT_EQ(getDriverBootOption(5), 0);
    EXPECT_EQ(getConsoleBootOption(1), 2);
    EXPECT_EQ(getConsoleBootOption(2), 1);
    EXPECT_EQ(getConsoleBootOption(0), 0);
    EXPECT_EQ(getPortModeFromText("HBA mode"), QVT_MODE_HBA);
    // The match is case-sensitive, and text that is not recognised becomes CNA instead of an
    // error.
    EXPECT_EQ(getPortModeFromText("hba"), QVT_MODE_CNA);
    EXPECT_EQ(getPortModeFromText("NIC"), QVT_MODE_NIC);
    EXPECT_EQ(getPortModeFromText("CNA"), QVT_MODE_CNA);
    // The flag comes first: without it the media code is ignored, so 3 reads "Unknown" here and
    // "sw" two lines down.
    EXPECT_STREQ(getSfpMediaText(false, 3), "Unknown");
    EXPECT_STREQ(getSfpMediaText(true, 5), "Unsupported SFP");
    EXPECT_STREQ(getSfpMediaText(true, 3), "sw");
    EXPECT_STREQ(getSfpMediaText(true, 0), "--");
}

// The SNIA record from driver attributes: the state mapping, the speed value,
// and a symbolic name that fills the driver's whole field unterminated.
TEST(PortValueMappings, SniaRecordFromDriverAttributes)
{
    qvtl_t handle{};
    handle.pwwn = 0x0102030405060708ull;
    qvt_port_attr_t attr{};
    attr.nwwn = 0x1112131415161718ull;
    attr.pid = 0x00ABCDEF;
    attr.port_type = QVT_PORT_TYPE_NPORT;
    attr.port_state = QVT_PORT_ST_DDPORT;
    attr.cos_supported = FC_CLASS_2_3;
    // No terminator is left in the source, so the conversion has to end the text itself; the
    // result below is 255 letters plus the terminator.
    memset(attr.port_symname, 'A', sizeof attr.port_symname);
    attr.speed_supported = QVT_PORT_SPEED_16GBPS;
    attr.speed = QVT_PORT_SPEED_AUTO;
    attr.pport_cfg.maxfrsize = 2112;

    HBA_PORTATTRIBUTES std{};
    // The name is filled beforehand so that the empty string checked below proves the conversion
    // clears it.
    memset(std.OSDeviceName, 'x', sizeof std.OSDeviceName);
    conv_qvtl_to_std_port_attribs(&handle, &attr, &std);
    // Comparing raw memory shows that the names are copied byte for byte as stored, without any
    // reordering.
    EXPECT_EQ(memcmp(std.PortWWN.wwn, &handle.pwwn, 8), 0);
    EXPECT_EQ(memcmp(std.NodeWWN.wwn, &attr.nwwn, 8), 0);
    EXPECT_EQ(std.PortFcId, 0x00ABCDEFu);
    EXPECT_EQ(std.PortType, (HBA_PORTTYPE)QVT_PORT_TYPE_NPORT);
    EXPECT_EQ(std.PortState, (HBA_PORTSTATE)HBA_PORTSTATE_ONLINE);
    // Classes 2 and 3 are given as bits 2 and 3, so the value is 4 + 8 = 12.
    EXPECT_EQ(std.PortSupportedClassofService, 12u);
    EXPECT_EQ(std::string(std.PortSymbolicName), std::string(255, 'A'));
    EXPECT_EQ(std.OSDeviceName[0], '\0');
    EXPECT_EQ(std.PortSupportedSpeed, 16u);
    // An automatic speed is no actual rate and is reported as 0.
    EXPECT_EQ(std.PortSpeed, 0u);
    EXPECT_EQ(std.PortMaxFrameSize, 2112u);
}

using PortEntry = AgentSim;

// Only the port attribute query decides the outcome: every other failing
// query leaves its own keys at their defaults.
TEST_F(PortEntry, FailedQueriesDegradeOnlyTheirKeys)
{
    const Json::Value wwn = request("wwn", "20:00:0A:7E:51:00:01:01");
    const Json::Value good = getPortByWwn(wwn);
    // These values differ from the defaults expected later; otherwise a degraded key could not be
    // told from a normal one.
    ASSERT_EQ(good["pathTov"].asInt(), 30) << text(good);
    ASSERT_EQ(good["media"].asString(), "sw");

    const uint32_t failing[] = {QVT_IOCMD_VHBA_GET_ATTR, QVT_IOCMD_SFP_MEDIA,
                                QVT_IOCMD_LOG_GET_LEVEL, QVT_IOCMD_FCPIM_LUNMASK_QUERY,
                                QVT_IOCMD_FCPIM_THROTTLE_QUERY};
    for (uint32_t code : failing)
        ASSERT_TRUE(qvtsim::force_status(root->root(), code, QVT_STATUS_FAILED));
    const Json::Value degraded = getPortByWwn(wwn);
    EXPECT_FALSE(degraded.isMember("error")) << text(degraded);
    EXPECT_EQ(degraded["pathTov"].asInt(), 0);
    EXPECT_FALSE(degraded["portLogEnabled"].asBool());
    EXPECT_EQ(degraded["media"].asString(), "Unknown");
    EXPECT_EQ(degraded["loggingLevel"].asInt(), 0);
    EXPECT_FALSE(degraded["lunMaskStatus"].asBool());
    EXPECT_EQ(degraded["ioExecutionThrottleMax"].asInt(), 0);
    // The alias and FEC state do not depend on the five failing commands, so they must match the
    // undisturbed answer.
    EXPECT_EQ(degraded["alias"], good["alias"]);
    EXPECT_EQ(degraded["fecState"], good["fecState"]);

    // The five earlier failures are still in force, and adding this one turns the partial answer
    // into an error.
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_PORT_GET_ATTR, QVT_STATUS_FAILED));
    const Json::Value failed = getPortByWwn(wwn);
    EXPECT_EQ(failed["error"]["code"].asInt(), 1101) << text(failed);
    // The error is the sole member, so no half-filled port data goes out with it.
    EXPECT_EQ(failed.size(), 1u);
}

// The per-function settings: values of the vHBA, IOC-FC and throttle queries.
TEST_F(PortEntry, FunctionSettingsAndAdvancedData)
{
    // The values come from this test's own topology, not from the
    // simulator's defaults.
    Json::Value topology = labTopology();
    // Both loops take references, so the edits change topology itself and not a copy.
    for (Json::Value &adapter : topology["adapters"])
        for (Json::Value &f : adapter["functions"])
            if (f["pci"].asString() == "0000:05:00.1") {
                f["pport"]["cfg"]["path_tov"] = 45;
                f["throttle"] = qvttest::object({{"max", 2000}, {"cur", 900}, {"cfg", 1000}});
            }
    // The library is released before it starts again on the edited topology, so that it does not
    // go on with the earlier one.
    free_hba_lib();
    start(topology);

    vhbaPortInfo_t fn{};
    // The record is both input and output: its wwn_str selects the port and the other members are
    // filled in.
    strcpy(fn.wwn_str, "20:00:0A:7E:51:00:02:01");
    ASSERT_EQ(hba_getvhbaPortAttributes(&fn, true), 0);
    EXPECT_STREQ(fn.pwwn_str, "20:00:0A:7E:51:00:02:01");
    EXPECT_STREQ(fn.nwwn_str, "10:00:0A:7E:51:00:02:01");
    EXPECT_STREQ(fn.fcoeMac, "0A:7E:51:00:02:11");
    EXPECT_STREQ(fn.portTypeStr, "FCoE");
    EXPECT_EQ(fn.path_tov, 45u);
    EXPECT_TRUE(fn.portLogEnabled);
    EXPECT_TRUE(fn.portStatus);
    EXPECT_EQ(fn.throttleMaxValue, 2000);
    EXPECT_EQ(fn.throttleCurrentValue, 900);
    EXPECT_EQ(fn.throttleConfValue, 1000);
    // The parts are adapter, port and function, so 2/1/1 belongs to the function at 0000:05:00.1.
    EXPECT_STREQ(fn.pciFunctionIndex, "2/1/1");

    vhbaPortInfo_t none{};
    strcpy(none.wwn_str, "20:00:0A:7E:51:99:99:99");
    EXPECT_EQ(hba_getvhbaPortAttributes(&none, false), -4);
    EXPECT_EQ(hba_getvhbaPortAttributes(nullptr, false), -1);

    hbaPortInfo_t adv{};
    strcpy(adv.wwn_str, "20:00:0A:7E:51:00:01:01");
    ASSERT_EQ(hba_getAdvPortData(&adv), 0);
    EXPECT_EQ(adv.ext_attribs.queueDepth, 32);
    ASSERT_TRUE(qvtsim::force_status(root->root(), QVT_IOCMD_PORT_GET_ATTR, QVT_STATUS_FAILED));
    // The driver's status is handed through unchanged, unlike the negative codes for an unknown
    // port or a null record.
    EXPECT_EQ(hba_getAdvPortData(&adv), QVT_STATUS_FAILED);
}

// A virtual fabric's attributes: the drivers keep a single fabric, so nothing
// is sent and the record reads back zero whatever it held before, with the
// query's status.
TEST_F(PortEntry, VirtualFabricAttributes)
{
    vfPortInfo_t vf{};
    // Stale content is put in on purpose: afterwards vfID, the caller's selector, is kept, while
    // the state and name must be reset.
    vf.vfID = 1;
    vf.state = 7;
    strcpy(vf.vf_wwn, "stale");
    root->clear_journal();
    EXPECT_EQ(hba_getVfPortAttributes("20:00:0A:7E:51:00:01:01", &vf), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(vf.vfID, 1);
    EXPECT_EQ(vf.state, 0);
    EXPECT_STREQ(vf.vf_wwn, "00:00:00:00:00:00:00:00");
    EXPECT_TRUE(root->journal().empty());

    vfPortInfo_t untouched{};
    untouched.state = 7;
    // When no port is found, the record is left alone, so state keeps its 7; a null name counts as
    // not found, but a null record gives -1.
    EXPECT_EQ(hba_getVfPortAttributes("20:00:0A:7E:51:99:99:99", &untouched), -4);
    EXPECT_EQ(hba_getVfPortAttributes(nullptr, &untouched), -4);
    EXPECT_EQ(untouched.state, 7);
    EXPECT_EQ(hba_getVfPortAttributes("20:00:0A:7E:51:00:01:01", nullptr), -1);
}

// A request with neither key names no port.
TEST_F(PortEntry, NoSelectorIsPortNotFound)
{
    // The code is the same 1101 as for a failed attribute query, so callers cannot tell the two
    // apart by number.
    EXPECT_EQ(getPortByWwn(Json::Value(Json::objectValue))["error"]["code"].asInt(), 1101);
}

}  // namespace
