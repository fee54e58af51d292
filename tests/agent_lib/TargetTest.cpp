// Remote ports, LUNs and IO-latency profiles over the simulator's default
// topology: the LUN details the SCSI commands give, the LUN-range rule, the
// profile entry points on FC port 1 (the FC driver's own device, which
// carries the profile commands) and the profile data.
#include <cstring>
#include <functional>
#include <memory>

#include "AgtLibCommon.h"
#include "HbaTarget.h"
#include "LogCapture.h"
#include "SimFixture.h"
#include "qvt_status.h"
#include "qvtl_status.h"
#include "sim_control.h"

namespace {

using qvttest::array;
using qvttest::object;

// The tests pass one WWN both as the physical and as the logical port, so the logical port they
// address is the one that shares the port's own name.
const char *const kPort1 = "20:00:0A:7E:51:00:01:01";
const char *const kTarget1 = "50:0A:7E:51:BB:00:01:01";
const char *const kFcoePort0 = "20:00:0A:7E:51:00:02:00";
const char *const kFcoeTarget = "50:0A:7E:51:CC:00:01:01";

// Writes n as the first two bytes of a LUN, high byte first, with the other six zero: 255 gives
// "00ff-0000-0000-0000" and 256 gives "0100-0000-0000-0000". The digits are lower case, as in the
// LUN texts the profile list is compared with. Bits above the low 16 are dropped.
std::string lunText(unsigned n)
{
    char buf[24];
    snprintf(buf, sizeof buf, "%02x%02x-0000-0000-0000", (n >> 8) & 0xFF, n & 0xFF);
    return buf;
}

TEST(LunNumbers, NumberAndDeviceTypeNames)
{
    // The number is the low six bits of byte 0 followed by byte 1; the top two bits of byte 0 are
    // the addressing method and do not count. So 40 05 is 5, 01 02 is 1 * 256 + 2 = 258, and FF 01
    // keeps 3F from its first byte, giving 0x3F01.
    const struct {
        uint8_t b0, b1;
        uint32_t number;
    } numbers[] = {{0x40, 0x05, 5}, {0x01, 0x02, 258}, {0x00, 0xFF, 255}, {0xFF, 0x01, 0x3F01}};
    for (const auto &c : numbers) {
        // Byte 0 of the LUN is the lowest byte of the word, so the bytes 01 02 arrive as 0xAB0201
        // and must be swapped back to give 258.
        const uint32_t word = c.b0 | (uint32_t{c.b1} << 8) | 0xAB0000u;  // bytes 2-3 ignored
        EXPECT_EQ(getLunNumberRepresentation(word), c.number) << int(c.b0) << " " << int(c.b1);
    }
    // The "Unknown" rows probe gaps between the named types (10, 11, 20) and a value beyond each
    // end (-1, 31), so a lookup has to cope with negative types too.
    const struct {
        int type;
        const char *name;
    } names[] = {{0, "Disk"},
                 {1, "Tape"},
                 {8, "Media Changer"},
                 {19, "Security manager device"},
                 {30, "Well known logical unit"},
                 {10, "Unknown"},
                 {11, "Unknown"},
                 {20, "Unknown"},
                 {31, "Unknown"},
                 {-1, "Unknown"}};
    for (const auto &c : names) {
        char buf[32];
        agt_get_device_name(c.type, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name) << c.type;
    }
    // The name is cut to four characters and still terminated; the size passed counts the
    // terminator.
    char small[5];
    agt_get_device_name(13, small, sizeof small);
    EXPECT_STREQ(small, "Encl");
}

// The range rule orders LUNs by their 14-bit numbers, never by the 64-bit
// value with byte 0 least significant (which put 0x00ff after 0x0100).
TEST(LunRange, ByLunNumber)
{
    // A range may hold 256 LUNs at most: 0 to 255 passes, while 0 to 256 and a start above its end
    // give 263. keepEqual matters when both ends are the same: 4005 then keeps its bytes 40 05,
    // otherwise the LUN is rebuilt from its number as 00 05. With different ends the LUNs are
    // rebuilt even when keepEqual is set, so 4005-0001 to 0007 becomes numbers 5, 6 and 7.
    const struct {
        const char *start, *end;
        bool keepEqual;
        int rc;
        size_t count;
        uint8_t firstByte0, firstByte1, lastByte1;
    } cases[] = {
        {"0000-0000-0000-0000", "00ff-0000-0000-0000", true, 0, 256, 0, 0, 0xFF},
        {"00ff-0000-0000-0000", "0100-0000-0000-0000", true, 0, 2, 0, 0xFF, 0x00},
        {"0000-0000-0000-0000", "0100-0000-0000-0000", true, 263, 0, 0, 0, 0},
        {"0001-0000-0000-0000", "0000-0000-0000-0000", true, 263, 0, 0, 0, 0},
        {"4005-0000-0000-0000", "4005-0000-0000-0000", true, 0, 1, 0x40, 0x05, 0x05},
        {"4005-0000-0000-0000", "4005-0000-0000-0000", false, 0, 1, 0x00, 0x05, 0x05},
        {"4005-0001-0000-0000", "0007-0000-0000-0000", true, 0, 3, 0x00, 0x05, 0x07},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        // The vector starts with one element to show both outcomes: a refused range leaves it in
        // place, and an accepted one replaces it instead of adding to it, so 0 to 255 gives 256
        // entries and not 257.
        std::vector<lun_t> luns(1);
        ASSERT_EQ(agtLunRange(c.start, c.end, c.keepEqual, luns), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(luns.size(), 1u) << "untouched";
            continue;
        }
        ASSERT_EQ(luns.size(), c.count);
        EXPECT_EQ(luns.front().lun[0], c.firstByte0);
        EXPECT_EQ(luns.front().lun[1], c.firstByte1);
        EXPECT_EQ(luns.back().lun[1], c.lastByte1);
        // Bytes 2 to 7 hold the deeper levels of a LUN, which a generated range leaves at zero.
        for (int i = 2; i < 8; i++)
            EXPECT_EQ(luns.back().lun[i], 0);
    }
    // Digits of either case pass, and so do nonzero later groups. The refused texts include one
    // character too few or too many, a digit that is not hexadecimal and a wrong separator. "ALL"
    // is refused as well, so code that accepts it as a wildcard has to look for it apart from this
    // check.
    EXPECT_TRUE(agtIsLunText("00Ff-0000-0000-0001"));
    for (const char *bad : {"", "ALL", "0000-0000-0000-000", "0000-0000-0000-000g",
                            "0000_0000-0000-0000", "0000-0000-0000-00000"})
        EXPECT_FALSE(agtIsLunText(bad)) << bad;
}

// Runs on the simulator's default topology, unlike AgentSim, which starts over the lab one; the
// WWNs, PCI addresses and LUNs expected below belong to that topology.
class TargetSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<qvtsim::SimRoot>("");  // the default topology
        // The simulated root has to be active before the library starts, because the library looks
        // for its adapters during initialization.
        root->activate();
        ASSERT_TRUE(init_hba_lib(request("appId", 1)).isObject());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the library is shut down while the simulated platform it works on
        // still exists.
        free_hba_lib();
        root.reset();
    }
    // Changes the simulated function `pci`.
    void onFunction(const char *pci, const std::function<void(Json::Value &)> &change)
    {
        // The change goes into the state of the running simulation, without a restart of the
        // library. An address that matches no function changes nothing and still succeeds, so a
        // mistyped one shows up only in what the test expects afterwards.
        ASSERT_TRUE(qvtsim::update_state(root->root(), [&](Json::Value &state) {
            for (Json::Value &fn : state["functions"])
                if (fn["pci"].asString() == pci)
                    change(fn);
            return true;
        }));
    }
    std::unique_ptr<qvtsim::SimRoot> root;
};

// One target offers each kind of LUN: a plain disk, a tape, a disk too large
// for READ CAPACITY (10) with an NAA name, and one refusing page 0x80.
TEST_F(TargetSim, LunDetailsByKind)
{
    // A relative port designator names a port and not the unit, so it cannot describe the LUN.
    // That is why LUN 0 is expected below with description type 0 and no device identification
    // page.
    onFunction("0000:05:00.0", [](Json::Value &fn) {
        fn["rports"][0]["lun_options"]["0"]["designator"] = "relative_port";
    });
    hbaTargetInfo_t target;
    std::vector<hbaLunInfo_t> luns;
    // The old entry must be gone after the call: the list is emptied first and then holds only the
    // failures of this call.
    std::list<std::string> log = {"stale"};
    ASSERT_EQ(hba_getRportAttrWithLuns(kFcoePort0, kFcoePort0, kFcoeTarget, 0, &target, luns, log),
              0);
    EXPECT_EQ(target.isTarget, 1);
    EXPECT_STREQ(target.DeviceType, "Disk");
    // Vendor and product texts keep the blanks that pad them to the fixed INQUIRY widths of 8 and
    // 16 characters, so the comparisons need the blanks too.
    EXPECT_STREQ(target.VendorId, "QVTSIM  ");
    ASSERT_EQ(luns.size(), 4u);
    // Rows are in LUN order, 0 to 3, and capacities are in MiB. LUN 0 has 2^21 blocks of 512
    // bytes, which is 2^30 bytes or 1024 MiB. LUN 2 has 2621440 MiB, or 5368709120 such blocks;
    // that is more than the 32-bit block address of READ CAPACITY (10) can express, so the 16-byte
    // command is needed.
    const struct {
        const char *what;
        uint64_t capacity;
        uint32_t blockSize;
        const char *product;
        int descType;
        bool devIdPage;
        const char *description;
        const char *serial;
    } expected[] = {
        {"2^21 blocks: 1024 MiB; type 4 designator", 1024, 512, "VDISK           ", 0, false, "",
         "QVT050000000"},
        {"tape: no capacity", 0, 0, "VTAPE           ", 1, true, "QVTSIM  QVT050000001",
         "QVT050000001"},
        {"READ CAPACITY (16), NAA of 16 bytes", 2621440, 512, "VDISK           ", 3, true,
         "600A7E51000000000000000005000002", "QVT050000002"},
        {"page 0x80 refused", 4096, 512, "VDISK           ", 10, true, "QVTSIM  QVT050000003", ""},
    };
    for (size_t i = 0; i < luns.size(); i++) {
        const hbaLunInfo_t &l = luns[i];
        SCOPED_TRACE(expected[i].what);
        // Ties each entry to its row: the test depends on the LUNs coming back in ascending order.
        EXPECT_EQ(l.LunId.byte[1], i);
        EXPECT_EQ(l.Capacity, expected[i].capacity);
        EXPECT_EQ(l.BlockSize, expected[i].blockSize);
        EXPECT_STREQ(l.VendorId, "QVTSIM  ");
        EXPECT_STREQ(l.ProductId, expected[i].product);
        EXPECT_STREQ(l.ProductRevisionLevel, "0100");
        EXPECT_EQ(static_cast<int>(l.lunDescIdType), expected[i].descType);
        EXPECT_EQ(l.isDevIdPageAvailable, expected[i].devIdPage);
        // The description is compared only when the page was usable.
        if (expected[i].devIdPage) {
            EXPECT_STREQ(l.lunDescription, expected[i].description);
        }
        EXPECT_STREQ(l.ProductSerialNumber, expected[i].serial);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the device name is left open.
        EXPECT_EQ(std::string(l.OsDeviceName).rfind("/dev/", 0), 0u) << l.OsDeviceName;
    }
    // Only the refused serial number page is a failure; the tape's capacity
    // is not asked for.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front(), "Scsi inquiry for Product serial no. failed for RPort " +
                               std::string(kFcoeTarget) + ", Lun Id 3.");

    // The short list reads the same LUNs without device names.
    std::vector<hbaLunInfo_t> plain;
    // Capacities are read here as well, including the one that needs the longer command; what the
    // short list leaves empty is the device name.
    ASSERT_EQ(hba_getLunAttributes(kFcoePort0, kFcoePort0, kFcoeTarget, 0, plain), 0);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[2].Capacity, 2621440u);
    EXPECT_EQ(plain[2].OsDeviceName[0], '\0');
}

TEST_F(TargetSim, RemotePortListAndUnknownPort)
{
    // Unlike the failure list of the LUN query, this list is added to: the entry already in it
    // stays in front of the three remote ports.
    std::list<std::string> rports = {"kept"};
    ASSERT_EQ(hba_getAllRports("20:00:0A:7E:51:00:01:00", "20:00:0A:7E:51:00:01:00", 0, rports), 0);
    EXPECT_EQ(rports,
              (std::list<std::string>{"kept", "50:0A:7E:51:AA:00:01:01", "50:0A:7E:51:AA:00:02:01",
                                      "50:0A:7E:51:DD:00:01:01"}));
    EXPECT_EQ(hba_getAllRports("20:00:0A:7E:51:00:09:09", kPort1, 0, rports), 1);
    hbaFcpimInfo_t nexus{};
    // A null result pointer is answered with 1, as an unknown port is for the remote port list,
    // before anything is written through it.
    EXPECT_EQ(hba_getFcpimProperties(kPort1, kPort1, kTarget1, 0, nullptr), 1);
    ASSERT_EQ(hba_getFcpimProperties(kPort1, kPort1, kTarget1, 0, &nexus), 0);
    EXPECT_STREQ(nexus.state, "online");
}

// The profile entry points on FC port 1, one case per row, each from an
// empty profile table.
TEST_F(TargetSim, ProfileConfiguration)
{
    // Builds one profile entry. With null as extra it carries neither a LUN nor a range and so
    // profiles the whole nexus, which the list later shows as LUN "None" with status "Not
    // Applicable".
    auto entry = [](const char *lport, const char *rport, const Json::Value &extra) {
        Json::Value e = extra.isNull() ? Json::Value(Json::objectValue) : extra;
        e["lportWwn"] = lport;
        e["rportWwn"] = rport;
        return e;
    };
    // Sends a single entry for FC port 1. The key selects addition or removal, since both take
    // entries of the same form. A removal wants a real logical port, so "ALL" there is refused
    // with 52.
    auto add = [&](const Json::Value &e, const char *key = "addedAdvancedIoProfiles") {
        Json::Value req = object({{"indexStr", kPort1}});
        req[key] = array({e});
        return setAdvIoProfile(req);
    };
    // One text more than the limit of 1024, made of only 256 different LUNs, so the limit applies
    // to the texts sent and not to the distinct LUNs among them.
    Json::Value many(Json::arrayValue);
    for (unsigned i = 0; i < 1025; i++)
        many.append(lunText(i % 256));

    // The calls are stored as functions and not as results, because each has to run inside the
    // loop, after the profile table was emptied for it.
    const struct {
        const char *what;
        std::function<Json::Value()> call;
        int code;              // 0: {"status": 0}
        const char *message;   // checked when not null
        size_t profiles;       // listed afterwards
        const char *firstLun;  // "lunId" of the first listed, when any
        const char *firstStatus;
    } cases[] = {
        {"one LUN",
         [&] {
             return add(entry(kPort1, kTarget1, object({{"lunId", array({lunText(1)})}})));
         },
         0, nullptr, 1, "0001-0000-0000-0000", "Active"},
        {"several",
         [&] {
             return add(entry(kPort1, kTarget1,
                              object({{"lunId", array({lunText(0), lunText(1), lunText(7)})}})));
         },
         0, nullptr, 3, "0000-0000-0000-0000", "Active"},
        {"range 0-255",
         [&] {
             // The largest range accepted, 256 LUNs; the next case goes one further and must leave
             // no profile at all.
             return add(
                 entry(kPort1, kTarget1,
                       object({{"startLunRange", lunText(0)}, {"endLunRange", lunText(255)}})));
         },
         0, nullptr, 256, "0000-0000-0000-0000", "Active"},
        {"257 LUNs",
         [&] {
             return add(
                 entry(kPort1, kTarget1,
                       object({{"startLunRange", lunText(0)}, {"endLunRange", lunText(256)}})));
         },
         1310, qvtl_status_to_string(QVT_STATUS_FCPIM_LUN_RANGE_INVALID), 0, nullptr, nullptr},
        {"255-256",
         [&] {
             // The range crosses from 00ff to 0100, which works only when LUNs are ordered by
             // number. LUN 255 is listed as "Inactive", while LUNs 0 and 1 of this target are
             // "Active" in the other cases.
             return add(
                 entry(kPort1, kTarget1,
                       object({{"startLunRange", lunText(255)}, {"endLunRange", lunText(256)}})));
         },
         0, nullptr, 2, "00ff-0000-0000-0000", "Inactive"},
        {"ALL remote ports profile each nexus",
         [&] {
             // The wildcard is accepted in lower case for the remote port and in upper case for
             // the LUN. The result is one profile for each of two remote ports, not one for each
             // LUN.
             return add(entry(kPort1, "all", object({{"lunId", array({"ALL"})}})));
         },
         0, nullptr, 2, "None", "Not Applicable"},  // its reported LUNs, sent with type none
        {"twice",
         [&] {
             // The second addition is the one whose answer is checked: repeating a profile
             // succeeds and does not list it twice.
             Json::Value e = entry(kPort1, kTarget1, object({{"lunId", array({lunText(1)})}}));
             add(e);
             return add(e);
         },
         0, nullptr, 1, "0001-0000-0000-0000", "Active"},
        {"removal of ALL logical ports",
         [&] { return add(entry("ALL", kTarget1, Json::Value()), "removedAdvancedIoProfiles"); },
         52, nullptr, 0, nullptr, nullptr},
        {"more than 1024 LUN texts",
         [&] {
             return add(entry(kPort1, kTarget1, object({{"lunId", many}})));
         },
         50, nullptr, 0, nullptr, nullptr},
        {"not a LUN text",
         [&] {
             // A plain number is not enough; a LUN must be written in its full form of four
             // groups.
             return add(entry(kPort1, kTarget1, object({{"lunId", array({"1"})}})));
         },
         50, nullptr, 0, nullptr, nullptr},
        {"unknown port",
         [&] {
             return clearAdvIoProfile(object({{"indexStr", "20:00:0A:7E:51:00:09:09"}}));
         },
         1312, "Port Not Found", 0, nullptr, nullptr},
        {"a malformed logical port clears nothing",
         [&] {
             // A profile is added first, so that the list can show it survived. The logical port
             // in the clear request is one digit short, and dropping it silently would have
             // cleared the whole port.
             add(entry(kPort1, kTarget1, Json::Value()));
             return clearAdvIoProfile(
                 object({{"indexStr", kPort1}, {"lPortWwn", "20:00:0A:7E:51:00:01:0"}}));
         },
         52, nullptr, 1, "None", "Not Applicable"},
        {"clear of the port",
         [&] {
             // Without this profile the empty list afterwards would prove nothing.
             add(entry(kPort1, kTarget1, Json::Value()));
             return clearAdvIoProfile(object({{"indexStr", kPort1}}));
         },
         0, nullptr, 0, nullptr, nullptr},
        {"clear of one LUN",
         [&] {
             // Two LUNs are profiled and LUN 0 is cleared, so LUN 1 must be the one left.
             add(entry(kPort1, kTarget1, object({{"lunId", array({lunText(0), lunText(1)})}})));
             return clearAdvIoProfile(object({{"indexStr", kPort1},
                                              {"lPortWwn", kPort1},
                                              {"rPortWwn", kTarget1},
                                              {"lunId", array({lunText(0)})}}));
         },
         0, nullptr, 1, "0001-0000-0000-0000", "Active"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the profile table in the simulated function itself, so that a case does not
        // depend on the library's own clearing or on what the case before it left behind.
        onFunction("0000:04:00.1",
                   [](Json::Value &fn) { fn["iopf"] = Json::Value(Json::arrayValue); });
        const Json::Value result = c.call();
        if (c.code == 0) {
            EXPECT_EQ(result, object({{"status", 0}})) << result;
        } else {
            EXPECT_EQ(result["error"]["code"], c.code) << result;
            // Rows without a message pin the code alone.
            if (c.message != nullptr) {
                EXPECT_EQ(result["error"]["message"], c.message);
            }
        }
        const Json::Value listed = getAdvIoProfile(object({{"indexStr", kPort1}}));
        ASSERT_EQ(listed.size(), c.profiles) << listed;
        // No profiles means a null value and not an empty array. Its size is 0 too, so the size
        // check above holds for both and the null is tested separately.
        if (c.profiles == 0) {
            EXPECT_TRUE(listed.isNull()) << listed;
            continue;
        }
        const Json::Value &first = listed[0];
        EXPECT_EQ(first["portWwn"], kPort1);
        EXPECT_EQ(first["lportWwn"], kPort1);
        EXPECT_EQ(first["rportWwn"], kTarget1);
        // The LUN is an array even though each listed profile has just one.
        EXPECT_EQ(first["lunId"], array({c.firstLun}));
        EXPECT_EQ(first["status"], c.firstStatus);
    }
}

// The LUN of the data at one LUN must be a LUN text: a missing, empty or
// malformed one is refused before anything is asked of the adapter (an
// empty one would read LUN 0's data).
TEST_F(TargetSim, AdvancedIoDataAtLunNeedsALunText)
{
    const Json::Value nexus =
        object({{"pPortWwn", kPort1}, {"lPortWwn", kPort1}, {"rPortWwn", kTarget1}});
    // Drops the commands sent while the library started, so that an empty journal after the loop
    // means none of the five requests reached the adapter.
    root->clear_journal();
    // The null pointer stands for a request without the member. It needs the cast because the list
    // takes one element type, and a bare nullptr has a type of its own.
    for (const char *lun :
         {static_cast<const char *>(nullptr), "", "LUN1", "0000-0000", "0000-0000-0000-000g"}) {
        SCOPED_TRACE(lun ? lun : "missing");
        Json::Value request = nexus;
        if (lun)
            request["lunId"] = lun;
        const Json::Value result = getDynamicAdvancedIoDataAtLun(request);
        EXPECT_EQ(result["error"]["code"], 50) << result;
        EXPECT_EQ(result["error"]["message"], "Bad Value.");
    }
    EXPECT_TRUE(root->journal().empty());
    Json::Value badWwn = nexus;
    // This request lacks its LUN as well, so two members are wrong; code 52 instead of 50 shows
    // which check runs first.
    badWwn["rPortWwn"] = "50:0A";
    EXPECT_EQ(getDynamicAdvancedIoDataAtLun(badWwn)["error"]["code"], 52) << "WWNs come first";
}

// The data of a profiled LUN and nexus, its reset at every level, and the
// failures.
TEST_F(TargetSim, ProfileData)
{
    // Two profiles are set up, one for the nexus and one for LUN 1 alone, because the reads below
    // ask for the data of both.
    Json::Value req = object({{"indexStr", kPort1}});
    req["addedAdvancedIoProfiles"] = array(
        {object({{"lportWwn", kPort1}, {"rportWwn", kTarget1}}),
         object({{"lportWwn", kPort1}, {"rportWwn", kTarget1}, {"lunId", array({lunText(1)})}})});
    ASSERT_EQ(setAdvIoProfile(req), object({{"status", 0}}));

    const Json::Value nexus =
        object({{"pPortWwn", kPort1}, {"lPortWwn", kPort1}, {"rPortWwn", kTarget1}});
    Json::Value atLun = nexus;
    atLun["lunId"] = lunText(1);
    const Json::Value data = getDynamicAdvancedIoDataAtLun(atLun);
    const char *const labels[] = {"<512B", "512B - 4K", "4K - 8K", "8K - 64", ">64K"};
    // The counts are asserted before the loop because it indexes five classes in both arrays.
    ASSERT_EQ(data["fcpimIoCompletionData"].size(), 5u) << data;
    ASSERT_EQ(data["fcpimIoData"].size(), 5u);
    for (unsigned i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const Json::Value &comp = data["fcpimIoCompletionData"][i];
        const Json::Value &lat = data["fcpimIoData"][i];
        EXPECT_EQ(comp["ioSizeStr"], labels[i]);
        EXPECT_EQ(lat["ioSizeStr"], labels[i]);
        EXPECT_EQ(comp["ioCompletionStats"][0]["id"], 1);
        EXPECT_EQ(comp["ioCompletionStats"][0]["name"], "ioCompletionStr");
        const char *const names[] = {"ioLatencyMinStr", "ioLatencyMaxStr", "ioLatencyAvgStr"};
        ASSERT_EQ(lat["iopStats"].size(), 3u);
        for (unsigned k = 0; k < 3; k++) {
            // The ids count from 1, while the array positions start at 0.
            EXPECT_EQ(lat["iopStats"][k]["id"].asInt(), static_cast<int>(k + 1));
            EXPECT_EQ(lat["iopStats"][k]["name"], names[k]);
        }
        // The simulated driver leaves the fourth class empty.
        EXPECT_EQ(comp["ioCompletionStats"][0]["value"] == "0", i == 3);
    }
    // With no IO there is no smallest latency, so the minimum has to read 0 like the count of its
    // class.
    EXPECT_EQ(data["fcpimIoData"][3]["iopStats"][0]["value"], "0") << "an empty class: min 0";
    // The average has to be above zero here, or the "0" expected after the resets would show
    // nothing.
    EXPECT_NE(data["fcpimTotalIoLatencyAvg"], "0");
    EXPECT_EQ(data["scsiStatsData"].size(), 68u);

    // Both entry points must give the same answer for a nexus. The answers are compared whole, so
    // this also relies on the data not changing between two reads.
    EXPECT_EQ(getDynamicFcpimIopStatistics(nexus), getDynamicAdvancedIoDataAtRPort(nexus));
    EXPECT_FALSE(getDynamicAdvancedIoDataAtRPort(nexus).isMember("error"));
    EXPECT_FALSE(getDynamicAdvancedIoDataAtPPort(object({{"pPortWwn", kPort1}})).isMember("error"));
    EXPECT_FALSE(
        getDynamicAdvancedIoDataAtLPort(object({{"pPortWwn", kPort1}, {"lPortWwn", kPort1}}))
            .isMember("error"));

    // LUN 0 has no profile of its own, and the profile of its nexus does not stand in for it: the
    // read fails instead of giving the data of the nexus.
    Json::Value missing = nexus;
    missing["lunId"] = lunText(0);
    const Json::Value failed = getDynamicAdvancedIoDataAtLun(missing);
    EXPECT_EQ(failed["error"]["code"], 1308);
    EXPECT_EQ(failed["error"]["message"], qvtl_status_to_string(QVT_STATUS_IOPF_NOT_EXISTS));
    EXPECT_EQ(getDynamicAdvancedIoDataAtLPort(
                  object({{"pPortWwn", kPort1}, {"lPortWwn", "x"}}))["error"]["code"],
              52);

    // Resets, deepest member present deciding the level.
    const struct {
        // An empty "lunId" still counts as present: it selects level 7 and fails with 1312 instead
        // of falling back to the nexus, while a malformed one gives 50. In a range "lunId" is the
        // start, so 0 to 256 is 257 LUNs and too long. The range 0 to 1 succeeds although only LUN
        // 1 has a profile.
        const char *what;
        Json::Value members;
        int code;
    } resets[] = {
        {"level 4: the port", object({}), 0},
        {"level 5: the logical port", object({{"lPortWwn", kPort1}}), 0},
        {"level 6: the nexus", object({{"lPortWwn", kPort1}, {"rPortWwn", kTarget1}}), 0},
        {"level 7: one LUN",
         object({{"lPortWwn", kPort1}, {"rPortWwn", kTarget1}, {"lunId", lunText(1)}}), 0},
        {"level 7 without a LUN",
         object({{"lPortWwn", kPort1}, {"rPortWwn", kTarget1}, {"lunId", ""}}), 1312},
        {"level 8: a range",
         object({{"lPortWwn", kPort1},
                 {"rPortWwn", kTarget1},
                 {"lunId", lunText(0)},
                 {"endLunRange", lunText(1)}}),
         0},
        {"level 8: a range too long",
         object({{"lPortWwn", kPort1},
                 {"rPortWwn", kTarget1},
                 {"lunId", lunText(0)},
                 {"endLunRange", lunText(256)}}),
         1312},
        {"a LUN that is no LUN text",
         object({{"lPortWwn", kPort1}, {"rPortWwn", kTarget1}, {"lunId", "LUN1"}}), 50},
        {"a typo in the remote port", object({{"lPortWwn", kPort1}, {"rPortWwn", "50:0A:7E"}}), 52},
    };
    // The resets run one after another on the same two profiles, which are not set up again in
    // between.
    for (const auto &r : resets) {
        SCOPED_TRACE(r.what);
        Json::Value request = r.members;
        request["indexStr"] = kPort1;
        const Json::Value result = resetDataForAdvIoProf(request);
        if (r.code == 0) {
            EXPECT_EQ(result, object({{"status", 0}})) << result;
        } else {
            EXPECT_EQ(result["error"]["code"], r.code) << result;
        }
    }
    // Reset data reads as empty classes.
    EXPECT_EQ(getDynamicAdvancedIoDataAtLun(atLun)["fcpimTotalIoLatencyAvg"], "0");

    LogCapture log;
    // Calls the function below the entry point to hand it a level directly. The one given is for
    // reading the data of a LUN, not one of the reset levels 4 to 8, so the call answers -1 and
    // logs the level it got.
    EXPECT_EQ(hba_resetDataForAdvIoProf(kPort1, kPort1, kTarget1, lunText(1), "",
                                        QVTJ_IO_PROFILE_DATA_LUN),
              -1);
    EXPECT_TRUE(log.has(4, "Invalid lvl 3"));
}

}  // namespace
