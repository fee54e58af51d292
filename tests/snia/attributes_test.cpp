// Adapter and port attributes and port statistics as SNIA records.
#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaAttributes = SniaClient;

// True when every byte of `field` from `from` on is zero.
template <size_t N>
bool zero_from(const char (&field)[N], size_t from)
{
    // N is deduced from the array, so the scan reaches the end of the whole field. Starting at the
    // string's length takes in the terminator and all padding; with `from` equal to N nothing is
    // scanned and the answer is true.
    for (size_t i = from; i < N; i++)
        if (field[i] != 0)
            return false;
    return true;
}

TEST_F(SniaAttributes, AdapterAttributesAreBoundedAndZeroFilled)
{
    HBA_ADAPTERATTRIBUTES a;
    // On zeroed memory the zero_from checks would pass even if the handler left the padding alone.
    memset(&a, 0xAA, sizeof a);
    ASSERT_EQ(hba.GetAdapterAttributesHandler(3, &a), HBA_STATUS_OK);
    EXPECT_STREQ(a.Manufacturer, "Qv");
    EXPECT_TRUE(zero_from(a.Manufacturer, 2));
    EXPECT_STREQ(a.SerialNumber, "QVS0303");
    EXPECT_TRUE(zero_from(a.SerialNumber, 7));
    EXPECT_STREQ(a.Model, "QV-7161");
    EXPECT_TRUE(zero_from(a.Model, 7));
    EXPECT_STREQ(a.ModelDescription, "QV-7161 adapter");
    EXPECT_STREQ(a.NodeSymbolicName, "qvtsim-host:");
    EXPECT_STREQ(a.HardwareVersion, "Rev-B2");
    EXPECT_STREQ(a.DriverVersion, "3.2.1.0-qvt");
    EXPECT_STREQ(a.OptionROMVersion, "3.2.1.0");
    EXPECT_STREQ(a.FirmwareVersion, "3.2.1.0");
    EXPECT_TRUE(zero_from(a.FirmwareVersion, 7));
    EXPECT_STREQ(a.DriverName, "qvt");
    EXPECT_TRUE(zero_from(a.DriverName, 3));
    EXPECT_EQ(a.VendorSpecificID, 0x3B7Au) << "the PCI vendor id alone";
    EXPECT_EQ(a.NumberOfPorts, 1u);
    const HBA_WWN node = wwn(0x10, 0, 0x0a, 0x7e, 0x51, 0, 3, 0);
    EXPECT_EQ(memcmp(&a.NodeWWN, &node, 8), 0);

    // The record is not refilled, so this call has to replace the values of adapter 3.
    ASSERT_EQ(hba.GetAdapterAttributesHandler(1, &a), HBA_STATUS_OK);
    EXPECT_STREQ(a.SerialNumber, "QVS0000101");
    EXPECT_EQ(a.NumberOfPorts, 2u);
    // The last byte may differ from kFc1Node1, so only seven bytes are compared and the eighth is
    // checked on its own.
    EXPECT_EQ(memcmp(&a.NodeWWN, &kFc1Node1, 7), 0) << "node WWN of the first port's FC function";
    EXPECT_EQ(a.NodeWWN.wwn[7], 0);
}

TEST_F(SniaAttributes, AdapterAttributesRefusals)
{
    HBA_ADAPTERATTRIBUTES a;
    memset(&a, 0x11, sizeof a);
    EXPECT_EQ(hba.GetAdapterAttributesHandler(0, &a), HBA_STATUS_ERROR);
    EXPECT_EQ(hba.GetAdapterAttributesHandler(6, &a), HBA_STATUS_ERROR);
    EXPECT_EQ(hba.GetAdapterAttributesHandler(0xFFFFFFFFu, &a), HBA_STATUS_ERROR);
    // Adapter 4 exists, as the port lookups below succeed on its port 1, yet it is refused here,
    // and with another status than the handles above.
    EXPECT_EQ(hba.GetAdapterAttributesHandler(4, &a), HBA_STATUS_ERROR_INVALID_HANDLE);
    // Checked once after all four calls, so a write by any of them shows. 0x11 is below 0x80 and
    // compares equal whether char is signed or not.
    EXPECT_EQ(a.Manufacturer[0], 0x11) << "record written on failure";
}

TEST_F(SniaAttributes, PortStateSpeedAndTypeTables)
{
    // The first three values go into the simulator, the rest are expected back. SNIA speeds are
    // flags, not Gbit/s: 10 becomes 4, 4 becomes 8, 16 becomes 32, and 32 or 15 become 0. The
    // supported speed is converted whatever the state, but current speed and port type need state
    // 5: in state 3 the port is online with speed 0 and type unknown.
    struct Case {
        uint32_t state, supported, speed;
        HBA_PORTSTATE snia_state;
        HBA_PORTSPEED snia_supported, snia_speed;
        HBA_PORTTYPE snia_type;
    } cases[] = {
        {5, 16, 16, HBA_PORTSTATE_ONLINE, 32, 32, HBA_PORTTYPE_NPORT},
        {5, 16, 4, HBA_PORTSTATE_ONLINE, 32, 8, HBA_PORTTYPE_NPORT},
        {5, 10, 10, HBA_PORTSTATE_ONLINE, 4, 4, HBA_PORTTYPE_NPORT},
        {5, 8, 8, HBA_PORTSTATE_ONLINE, 16, 16, HBA_PORTTYPE_NPORT},
        {5, 2, 1, HBA_PORTSTATE_ONLINE, 2, 1, HBA_PORTTYPE_NPORT},
        {5, 32, 32, HBA_PORTSTATE_ONLINE, 0, 0, HBA_PORTTYPE_NPORT},
        {5, 15, 15, HBA_PORTSTATE_ONLINE, 0, 0, HBA_PORTTYPE_NPORT},  // auto
        {3, 16, 16, HBA_PORTSTATE_ONLINE, 32, 0, HBA_PORTTYPE_UNKNOWN},
        {4, 16, 16, HBA_PORTSTATE_LINKDOWN, 32, 0, HBA_PORTTYPE_UNKNOWN},
        {8, 16, 16, HBA_PORTSTATE_OFFLINE, 32, 0, HBA_PORTTYPE_UNKNOWN},
        {1, 16, 16, HBA_PORTSTATE_OFFLINE, 32, 0, HBA_PORTTYPE_UNKNOWN},
        {9, 16, 16, HBA_PORTSTATE_UNKNOWN, 32, 0, HBA_PORTTYPE_UNKNOWN},
    };
    for (const Case &c : cases) {
        // Port 1 of adapter 1 is this function. The FC address is set in every row, so the 0
        // expected outside state 5 shows that the handler withholds it.
        lib->on_function("0000:04:00.1", [&](Json::Value &fn) {
            Json::Value &p = fn["pport"];
            p["state"] = c.state;
            p["speed_supported"] = c.supported;
            p["cfg"]["speed"] = c.speed;
            p["cfg"]["maxfrsize"] = 2112;
            p["pid"] = 0x030201;
        });
        SCOPED_TRACE(testing::Message() << "state " << c.state << " speed " << c.speed);
        HBA_PORTATTRIBUTES p;
        memset(&p, 0xAA, sizeof p);
        ASSERT_EQ(hba.GetAdapterPortAttributesHandler(1, 1, &p), HBA_STATUS_OK);
        EXPECT_EQ(p.PortState, c.snia_state);
        EXPECT_EQ(p.PortSupportedSpeed, c.snia_supported);
        EXPECT_EQ(p.PortSpeed, c.snia_speed);
        EXPECT_EQ(p.PortType, c.snia_type);
        EXPECT_EQ(p.PortMaxFrameSize, 2112u);
        EXPECT_EQ(p.PortFcId, c.state == 5 ? 0x030201u : 0u);
        // The same conversions by WWN.
        HBA_PORTATTRIBUTES w;
        memset(&w, 0x55, sizeof w);
        // Handle 0 is refused by the adapter calls, but here the WWN alone finds the port, and a
        // node WWN will do.
        ASSERT_EQ(hba.GetPortAttributesByWWNHandler(0, kFc1Node1, &w), HBA_STATUS_OK);
        EXPECT_EQ(w.PortState, c.snia_state);
        EXPECT_EQ(w.PortSupportedSpeed, c.snia_supported);
        EXPECT_EQ(w.PortSpeed, c.snia_speed);
    }
}

TEST_F(SniaAttributes, PortRecordFields)
{
    HBA_PORTATTRIBUTES p;
    memset(&p, 0xFF, sizeof p);
    ASSERT_EQ(hba.GetAdapterPortAttributesHandler(1, 0, &p), HBA_STATUS_OK);
    EXPECT_EQ(memcmp(&p.PortWWN, &kFc1Port0, 8), 0);
    EXPECT_EQ(p.NodeWWN.wwn[0], 0x10);
    EXPECT_EQ(p.PortSupportedClassofService, 8u);  // class 3
    EXPECT_STREQ(p.PortSymbolicName, "qvtsim-host:lab-fc-1:port0");
    EXPECT_TRUE(zero_from(p.PortSymbolicName, strlen(p.PortSymbolicName)));
    // FC-4 type 8 (SCSI-FCP) as FC-GS encodes it, whatever the record held.
    const uint8_t fcp[32] = {0x00, 0x00, 0x01, 0x00};
    // Type 8 is bit 8 of the first big-endian word, 0x00000100, so byte 2 holds 1. The other 31
    // bytes must be cleared of the 0xFF fill.
    EXPECT_EQ(memcmp(p.PortSupportedFc4Types.bits, fcp, 32), 0);
    EXPECT_EQ(memcmp(p.PortActiveFc4Types.bits, fcp, 32), 0);
    // Port 0 has an FC host node of its own; port 1 shares the driver's
    // character device with other functions and so has no OS name.
    EXPECT_STREQ(p.OSDeviceName, "/dev/bsg/fc_host3");
    EXPECT_TRUE(zero_from(p.OSDeviceName, strlen(p.OSDeviceName)));
    // The record still holds the device name of port 0, so an empty field here means the handler
    // cleared it.
    ASSERT_EQ(hba.GetAdapterPortAttributesHandler(1, 1, &p), HBA_STATUS_OK);
    EXPECT_TRUE(zero_from(p.OSDeviceName, 0));
    // By WWN the OS name is left out.
    memset(&p, 0xFF, sizeof p);
    ASSERT_EQ(hba.GetPortAttributesByWWNHandler(0, kFc1Port0, &p), HBA_STATUS_OK);
    EXPECT_TRUE(zero_from(p.OSDeviceName, 0));
    EXPECT_EQ(memcmp(p.PortActiveFc4Types.bits, fcp, 32), 0);
}

TEST_F(SniaAttributes, PortLookupsRefuseWithTheirOwnStatuses)
{
    HBA_PORTATTRIBUTES p;
    // Adapter 1 has two ports, so 2 is the first index out of range. That counts as an invalid
    // handle; the illegal index status is kept for a port without an FC function and for an
    // unknown WWN.
    EXPECT_EQ(hba.GetAdapterPortAttributesHandler(1, 2, &p), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.GetAdapterPortAttributesHandler(9, 0, &p), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.GetAdapterPortAttributesHandler(1, 0xFFFFFFFFu, &p),
              HBA_STATUS_ERROR_INVALID_HANDLE);
    // Port 0 of adapter 4 has only an Ethernet function; its port 1 has FCoE.
    EXPECT_EQ(hba.GetAdapterPortAttributesHandler(4, 0, &p), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_EQ(hba.GetAdapterPortAttributesHandler(4, 1, &p), HBA_STATUS_OK);
    EXPECT_EQ(hba.GetPortAttributesByWWNHandler(1, kUnknown, &p), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    HBA_PORTSTATISTICS s;
    EXPECT_EQ(hba.GetPortStatisticsHandler(4, 0, &s), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_EQ(hba.GetPortStatisticsHandler(1, 5, &s), HBA_STATUS_ERROR_INVALID_HANDLE);
    hba.ResetStatisticsHandler(1, 5);  // nothing to reset, nothing reported
    hba.ResetStatisticsHandler(77, 0);
}

TEST_F(SniaAttributes, FcPortStatisticsAndReset)
{
    // The simulator's counter words count up from a base by word index.
    HBA_PORTSTATISTICS s;
    ASSERT_EQ(hba.GetPortStatisticsHandler(1, 0, &s), HBA_STATUS_OK);
    // This field is word 0, so subtracting it leaves the word index of each counter: with a base
    // of 1000, RxFrames would read 1011, which is word 11.
    const HBA_INT64 base = s.SecondsSinceLastReset;
    EXPECT_EQ(s.TxFrames - base, 1);
    EXPECT_EQ(s.TxWords - base, 2);
    EXPECT_EQ(s.RxFrames - base, 11);
    EXPECT_EQ(s.RxWords - base, 12);
    EXPECT_EQ(s.LIPCount - base, 13);  // received LIPs
    EXPECT_EQ(s.NOSCount - base, 17);
    EXPECT_EQ(s.InvalidCRCCount - base, 21);
    EXPECT_EQ(s.ErrorFrames - base, 26);
    EXPECT_EQ(s.DumpedFrames - base, 27);
    EXPECT_EQ(s.LinkFailureCount - base, 28);
    EXPECT_EQ(s.LossOfSyncCount - base, 29);
    EXPECT_EQ(s.LossOfSignalCount - base, 30);
    EXPECT_EQ(s.PrimitiveSeqProtocolErrCount - base, 31);
    EXPECT_EQ(s.InvalidTxWordCount - base, 33);

    hba.ResetStatisticsHandler(1, 0);
    ASSERT_EQ(hba.GetPortStatisticsHandler(1, 0, &s), HBA_STATUS_OK);
    // Only a drop below the old base is required, not zero, so the test does not depend on how
    // soon the second query follows.
    EXPECT_LT(s.SecondsSinceLastReset, base);
}

TEST_F(SniaAttributes, FcoePortStatisticsComeFromTheEthernetCounters)
{
    HBA_PORTSTATISTICS s;
    memset(&s, 0x77, sizeof s);
    ASSERT_EQ(hba.GetPortStatisticsHandler(2, 0, &s), HBA_STATUS_OK);
    const HBA_INT64 b = s.SecondsSinceLastReset;
    EXPECT_EQ(s.TxFrames, b + 9);
    // Words are byte counters divided by 4 with the remainder dropped: for b = 1000, word 8 gives
    // 1008 / 4 = 252 and word 17 gives 1017 / 4 = 254.
    EXPECT_EQ(s.TxWords, (b + 8) / 4);
    EXPECT_EQ(s.RxFrames, b + 18);
    EXPECT_EQ(s.RxWords, (b + 17) / 4);
    // Three counters are added, (b + 26) + (b + 27) + (b + 28), so the base counts three times.
    // The next two sums work the same way with two and six counters.
    EXPECT_EQ(s.ErrorFrames, 3 * b + 26 + 27 + 28);
    EXPECT_EQ(s.DumpedFrames, 2 * b + 13 + 23);
    EXPECT_EQ(s.InvalidCRCCount, 6 * b + 24 + 25 + 29 + 14 + 15 + 16);
    // The record was filled with 0x77, so these FC-only counters are zero because the handler sets
    // them.
    for (HBA_INT64 v : {s.LIPCount, s.NOSCount, s.LinkFailureCount, s.LossOfSyncCount,
                        s.LossOfSignalCount, s.PrimitiveSeqProtocolErrCount, s.InvalidTxWordCount})
        EXPECT_EQ(v, 0);
}

TEST_F(SniaAttributes, FailedQueriesLeaveTheRecordAndSayWhy)
{
    lib->on_function("0000:04:00.0", [](Json::Value &fn) { fn["attr_fail_after"] = 0; });
    HBA_ADAPTERATTRIBUTES a;
    memset(&a, 0x33, sizeof a);
    // Capturing has to start before the call. The status is the same as for a bad handle, so only
    // the message tells that the attribute query failed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(hba.GetAdapterAttributesHandler(1, &a), HBA_STATUS_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "qvtl_ioc_get_attr status 1 \n");
    EXPECT_EQ(a.Manufacturer[0], 0x33);
}

}  // namespace
}  // namespace snia_test
