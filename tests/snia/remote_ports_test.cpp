// Logical-port fields of the local port records and the discovered (remote)
// port records.
#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaRemotePorts = SniaClient;

// Remote ports of port 0 under handle 1: target A is discovered port 0, target B is discovered
// port 1.
const HBA_WWN kTargetA = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 1, 1);
const HBA_WWN kTargetB = wwn(0x50, 0x0a, 0x7e, 0x51, 0xaa, 0, 2, 1);

TEST_F(SniaRemotePorts, LocalPortCountsItsRemotePortsAndNamesItsFabricSilently)
{
    HBA_PORTATTRIBUTES p;
    memset(&p, 0xAA, sizeof p);
    testing::internal::CaptureStderr();
    ASSERT_EQ(hba.GetAdapterPortAttributesHandler(1, 0, &p), HBA_STATUS_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p.NumberofDiscoveredPorts, 3u);  // two targets and an initiator
    // Holds the fill pattern, not a real name: a difference shows only that the library wrote the
    // field, whatever it wrote.
    HBA_WWN none;
    memset(&none, 0xAA, sizeof none);
    EXPECT_NE(memcmp(&p.FabricName, &none, 8), 0) << "fabric name written";

    memset(&p, 0xAA, sizeof p);
    ASSERT_EQ(hba.GetPortAttributesByWWNHandler(0, kCna1Port0, &p), HBA_STATUS_OK);
    EXPECT_EQ(p.NumberofDiscoveredPorts, 1u);
}

TEST_F(SniaRemotePorts, DiscoveredPortRecord)
{
    // 200 characters exceed the 128 the record keeps, so the cut shows. The change comes after the
    // library was loaded, so the call must pick up the current state.
    lib->on_function("0000:04:00.0", [](Json::Value &fn) {
        fn["rport_names"]["50:0a:7e:51:aa:00:02:01"] = std::string(200, 'n');
    });
    HBA_PORTATTRIBUTES p;
    memset(&p, 0xAA, sizeof p);
    ASSERT_EQ(hba.GetDiscoveredPortAttributesHandler(1, 0, 1, &p), HBA_STATUS_OK);
    EXPECT_EQ(p.NumberofDiscoveredPorts, 3u);
    EXPECT_EQ(memcmp(&p.PortWWN, &kTargetB, 8), 0);
    // The node name ends in 00 where the port name ends in 01, so a copy of the port name would
    // fail here.
    EXPECT_EQ(p.NodeWWN.wwn[7], 0x00);
    const uint8_t pid[4] = {0x01, 0x02, 0x00, 0x00};  // wire order, as the driver holds it
    EXPECT_EQ(memcmp(&p.PortFcId, pid, 4), 0);
    EXPECT_EQ(p.PortMaxFrameSize, 2048u);
    EXPECT_EQ(p.PortSupportedClassofService, 8u);
    EXPECT_EQ(p.PortState, HBA_PORTSTATE_ONLINE);
    EXPECT_EQ(p.PortType, 0u);
    EXPECT_EQ(p.PortSupportedSpeed, 0u);
    // The first 128 bytes of the remote name; the rest and the FC-4,
    // fabric and OS fields cleared.
    EXPECT_EQ(std::string(p.PortSymbolicName), std::string(128, 'n'));
    // The string comparison stops at the first zero byte; this loop covers the rest of the field,
    // where a 0xAA left from the fill would fail.
    for (size_t i = 128; i < sizeof p.PortSymbolicName; i++)
        ASSERT_EQ(p.PortSymbolicName[i], 0);
    const HBA_FC4TYPES zero_types = {};
    EXPECT_EQ(memcmp(&p.PortActiveFc4Types, &zero_types, sizeof zero_types), 0);
    EXPECT_EQ(p.FabricName.wwn[0], 0);
    EXPECT_EQ(p.OSDeviceName[0], 0);

    memset(&p, 0xAA, sizeof p);
    ASSERT_EQ(hba.GetDiscoveredPortAttributesHandler(1, 0, 0, &p), HBA_STATUS_OK);
    EXPECT_EQ(memcmp(&p.PortWWN, &kTargetA, 8), 0);
}

TEST_F(SniaRemotePorts, DiscoveredPortRefusals)
{
    HBA_PORTATTRIBUTES p;
    memset(&p, 0xAA, sizeof p);
    // An index equal to the count: 6, the count still written.
    EXPECT_EQ(hba.GetDiscoveredPortAttributesHandler(1, 0, 3, &p), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_EQ(p.NumberofDiscoveredPorts, 3u);
    // The fill is still there: a refused index leaves the port name unwritten.
    EXPECT_EQ(p.PortWWN.wwn[0], 0xAA);
    EXPECT_EQ(hba.GetDiscoveredPortAttributesHandler(2, 1, 0, &p), HBA_STATUS_ERROR_ILLEGAL_INDEX)
        << "a port without remote ports";
    // An unknown adapter handle and an unknown port index both give the handle error. The index
    // error is for a port that exists but has no such remote port, as with handle 4 below.
    EXPECT_EQ(hba.GetDiscoveredPortAttributesHandler(9, 0, 0, &p), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.GetDiscoveredPortAttributesHandler(1, 7, 0, &p), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.GetDiscoveredPortAttributesHandler(4, 0, 0, &p), HBA_STATUS_ERROR_ILLEGAL_INDEX)
        << "a port with only an Ethernet function";
}

}  // namespace
}  // namespace snia_test
