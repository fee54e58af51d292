// Bindings, RNID management data, and the functions that answer
// "not supported".
#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaBindings = SniaClient;

TEST_F(SniaBindings, CapabilityIsBindingToThePortWwnWhateverIsAsked)
{
    HBA_BIND_CAPABILITY cap = 0;
    // No adapter 99 exists and the WWN is unknown, so an OK here shows that neither argument is
    // checked.
    EXPECT_EQ(hba.GetBindingCapabilityHandler(99, kUnknown, &cap), HBA_STATUS_OK);
    EXPECT_EQ(cap, (HBA_BIND_CAPABILITY)HBA_CAN_BIND_TO_WWPN);
    // Cleared again, or the value from the first call could pass for the answer of the second.
    cap = 0;
    EXPECT_EQ(hba.GetBindingSupportHandler(0, kUnknown, &cap), HBA_STATUS_OK);
    EXPECT_EQ(cap, 2u);
}

TEST_F(SniaBindings, BindingRequestsCheckThePortWwnThenRefuse)
{
    HBA_FCPBINDING2 binding;
    memset(&binding, 0, sizeof binding);
    // The adapter handle stays 1 in all rows, so the WWN alone decides the status: a known port
    // gets "not supported", an unknown one "illegal WWN".
    struct Case {
        HBA_WWN port;
        HBA_STATUS status;
    } cases[] = {{kFc1Port0, HBA_STATUS_ERROR_NOT_SUPPORTED},
                 {kCna1Port0, HBA_STATUS_ERROR_NOT_SUPPORTED},
                 {kUnknown, HBA_STATUS_ERROR_ILLEGAL_WWN}};
    for (const Case &c : cases) {
        EXPECT_EQ(hba.SetBindingSupportHandler(1, c.port, HBA_BIND_TO_WWPN), c.status);
        EXPECT_EQ(hba.SetPersistentBindingV2Handler(1, c.port, &binding), c.status);
        EXPECT_EQ(hba.GetPersistentBindingV2Handler(1, c.port, &binding), c.status);
        EXPECT_EQ(hba.RemovePersistentBindingHandler(1, c.port, &binding), c.status);
        EXPECT_EQ(hba.RemoveAllPersistentBindingsHandler(1, c.port), c.status);
    }
    HBA_FCPBINDING old;
    // This older call takes no port WWN, so the adapter handle is what gets checked before the
    // refusal.
    EXPECT_EQ(hba.GetFcpPersistentBindingHandler(1, &old), HBA_STATUS_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(hba.GetFcpPersistentBindingHandler(4, &old), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.GetFcpPersistentBindingHandler(0, &old), HBA_STATUS_ERROR_INVALID_HANDLE);
}

TEST_F(SniaBindings, RnidDataIsFixedAndSetGoesToTheDriver)
{
    HBA_MGMTINFO info;
    ASSERT_EQ(hba.GetRNIDMgmtInfoHandler(3, &info), HBA_STATUS_OK);  // the port now exists
    // Changed after the first query, so the later one must read the current FC address and not
    // repeat an earlier one.
    lib->on_function("0000:0a:00.1", [](Json::Value &fn) { fn["pport"]["pid"] = 0x0a0b0c; });

    HBA_MGMTINFO set;
    memset(&set, 0x42, sizeof set);
    // Emptied right before the call, so an entry found below comes from this request.
    lib->sim().clear_journal();
    EXPECT_EQ(hba.SetRNIDMgmtInfoHandler(3, &set), HBA_STATUS_OK);
    // Without this flag the test would pass when no such command was sent, as the checks in the
    // loop would not run.
    bool sent = false;
    for (const auto &e : lib->sim().journal())
        if (e.code == 0xC0384342u) {  // port RNID configuration
            sent = true;
            // The record follows 8 leading bytes in the payload. The size is asserted first so
            // that the comparison cannot read past the end.
            ASSERT_GE(e.payload.size(), 8u + sizeof set);
            EXPECT_EQ(memcmp(e.payload.data() + 8, &set, sizeof set), 0);
        }
    EXPECT_TRUE(sent);

    // The same byte as in the record just sent: a handler that returned the data set before, or
    // left fields alone, would give a unittype of 0x42424242 and not 10.
    memset(&info, 0x42, sizeof info);
    ASSERT_EQ(hba.GetRNIDMgmtInfoHandler(3, &info), HBA_STATUS_OK);
    const HBA_WWN port = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 3, 0);
    EXPECT_EQ(memcmp(&info.wwn, &port, 8), 0);
    EXPECT_EQ(info.unittype, 10u);
    EXPECT_EQ(info.PortId, 0x0a0b0cu);
    EXPECT_EQ(info.NumberOfAttachedNodes, 1u);
    EXPECT_EQ(info.IPVersion, 0);
    EXPECT_EQ(info.UDPPort, 0);
    const uint8_t zero[16] = {};
    EXPECT_EQ(memcmp(info.IPAddress, zero, 16), 0);
    EXPECT_EQ(info.TopologyDiscoveryFlags, 0xDF);

    // The FC transport node of adapter 1 refuses the command: an error, no message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(hba.SetRNIDMgmtInfoHandler(1, &set), HBA_STATUS_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(hba.GetRNIDMgmtInfoHandler(4, &info), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.SetRNIDMgmtInfoHandler(4, &set), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(hba.GetRNIDMgmtInfoHandler(0, &info), HBA_STATUS_ERROR_INVALID_HANDLE);
}

TEST_F(SniaBindings, UnsupportedAndNotYetAvailableFunctionsAnswerNotSupported)
{
    uint8_t buf[64];
    memset(buf, 0x5C, sizeof buf);
    HBA_UINT32 len = sizeof buf;
    // Serves only as a recognizable non-null value; a registration that stored a handle, or
    // cleared it, would fail the comparison below.
    HBA_CALLBACKHANDLE cb = reinterpret_cast<HBA_CALLBACKHANDLE>(buf);
    HBA_PORTSTATISTICS stats;
    memset(&stats, 0, sizeof stats);
    HBA_FC4STATISTICS fc4;
    const HBA_STATUS ns = HBA_STATUS_ERROR_NOT_SUPPORTED;
    EXPECT_EQ(hba.SendRPLHandler(1, kFc1Port0, kUnknown, 0, 0, buf, &len), ns);
    EXPECT_EQ(hba.SendRPSHandler(1, kFc1Port0, kUnknown, 0, kUnknown, 0, buf, &len), ns);
    EXPECT_EQ(hba.GetFCPStatisticsHandler(1, nullptr, &fc4), ns);
    EXPECT_EQ(
        hba.RegisterForAdapterPortStatEventsHandler(nullptr, nullptr, 1, kFc1Port0, stats, 0, &cb),
        ns);
    EXPECT_EQ(hba.RegisterForLinkEventsHandler(nullptr, nullptr, buf, sizeof buf, 1, &cb), ns);
    EXPECT_EQ(cb, reinterpret_cast<HBA_CALLBACKHANDLE>(buf)) << "callback handle written";
    EXPECT_EQ(len, sizeof buf);
    // A refused call must leave the response buffer as it was, like the length above. The
    // assertion stops at the first changed byte instead of reporting up to 64.
    for (uint8_t b : buf)
        ASSERT_EQ(b, 0x5C);
}

}  // namespace
}  // namespace snia_test
