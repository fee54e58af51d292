// The port reference: what each way of naming a port resolves to, the hold
// it keeps while it lives, and the assertion of the lock rule.
#include <thread>

#include "AgtLibInventory.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "SimFixture.h"

namespace {

// Checks that a port reference finds the same handle as the plain lookup functions and keeps the
// inventory held while it exists. The expected handles come from those lookups and are compared by
// pointer, so a reference must give the very same object and not an equal copy. The remaining
// tests cover which of two names wins, how the hold starts and ends with the reference, and what
// happens when a handle is used on a thread that has no hold.
const char *const kFcPort = "20:00:0A:7E:51:00:01:01";
const char *const kFcoePort = "20:00:0A:7E:51:00:02:00";
const char *const kFcoeMac = "0A:7E:51:00:02:10";
const char *const kEthMac = "0A:7E:51:00:02:20";
const char *const kFcAdapter = "10:00:0A:7E:51:00:01:00";
const char *const kUnknownMac = "0A:7E:51:00:FF:FF";

class PortRefTest : public AgentSim {};

TEST_F(PortRefTest, EachWayOfNamingAPortFindsTheLookupsHandle)
{
    qvtl_t *fc = get_qvtl_handler_by_pwwn(kFcPort);
    qvtl_t *fcoe = get_fc_qvtl_handler_by_mac(kFcoeMac);
    qvtl_t *eth = get_eth_qvtl_handler_by_mac(kEthMac);
    qvtl_t *adapter = get_qvtl_handler_by_awwn(kFcAdapter);
    qvtl_t *fcOfEthPort = get_fc_qvtl_handler_by_mac(kEthMac);  // the CNA port's FCoE
    ASSERT_NE(fc, nullptr);
    ASSERT_NE(fcoe, nullptr);
    ASSERT_NE(eth, nullptr);
    ASSERT_NE(adapter, nullptr);
    // The text has 23 + 3 = 26 characters; Index drops the last three and finds the port, while
    // IndexExact takes the text as it is and finds none.
    const std::string longWwn = std::string(kFcPort) + ":FF";  // cut to 23 by Index

    const struct {
        AgtPortBy by;
        std::string text;
        qvtl_t *want;
    } cases[] = {
        {AgtPortBy::Wwn, kFcPort, fc},
        {AgtPortBy::Wwn, kFcoeMac, nullptr},
        {AgtPortBy::FcMac, kFcoeMac, fcoe},
        {AgtPortBy::EthMac, kEthMac, eth},
        {AgtPortBy::Mac, kEthMac, fcOfEthPort},
        {AgtPortBy::Mac, kUnknownMac, nullptr},
        {AgtPortBy::Index, kFcPort, fc},
        {AgtPortBy::Index, longWwn, fc},
        {AgtPortBy::Index, kEthMac, fcOfEthPort},
        {AgtPortBy::IndexOrEth, kEthMac, fcOfEthPort},
        {AgtPortBy::IndexOrEth, kUnknownMac, nullptr},
        {AgtPortBy::IndexExact, kFcoeMac, fcoe},
        {AgtPortBy::IndexExact, longWwn, nullptr},
        {AgtPortBy::Adapter, kFcAdapter, adapter},
        {AgtPortBy::Adapter, kFcPort, adapter},  // a port WWN names its adapter
        {AgtPortBy::Adapter, kUnknownMac, nullptr},
    };
    for (const auto &c : cases) {
        AgtPortRef ref(c.by, c.text);
        EXPECT_EQ(ref.handle(), c.want) << static_cast<int>(c.by) << " " << c.text;
        // A reference counts as true exactly when it has a handle, so callers can test it before
        // using the port.
        EXPECT_EQ(static_cast<bool>(ref), c.want != nullptr);
    }
    // The cast selects the constructor for character pointers; a null text gives an empty
    // reference.
    EXPECT_FALSE(AgtPortRef(AgtPortBy::Wwn, static_cast<const char *>(nullptr)));
}

TEST_F(PortRefTest, TwoTextsTakeTheWwnFirstAndTheMacOnlyWithoutOne)
{
    // Both texts name existing but different ports, so the result shows which one was used.
    EXPECT_EQ(AgtPortRef(kFcPort, AgtPortBy::FcMac, kFcoeMac).handle(),
              get_qvtl_handler_by_pwwn(kFcPort));
    EXPECT_EQ(AgtPortRef("", AgtPortBy::FcMac, kFcoeMac).handle(),
              get_fc_qvtl_handler_by_mac(kFcoeMac));
    EXPECT_FALSE(AgtPortRef("", AgtPortBy::FcMac, ""));
}

TEST_F(PortRefTest, HoldsTheInventoryForItsWholeLife)
{
    ASSERT_FALSE(agtInventoryHeld());
    {
        AgtPortRef ref(AgtPortBy::Wwn, kFcoePort);
        EXPECT_TRUE(agtInventoryHeld());
        int runs = 0;
        // This second reference is created while the first is alive on the same thread, so the
        // hold has to nest without blocking.
        AgtPortRef custom([&] {
            ++runs;
            EXPECT_TRUE(agtInventoryHeld());  // the hold comes before the lookup
            return get_qvtl_handler_by_pwwn(kFcoePort);
        });
        // The lookup function runs once, during construction; asking for the handle later does not
        // repeat it.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(custom.handle(), ref.handle());
    }
    // Both references ended with the block, and the last one to go releases the hold.
    EXPECT_FALSE(agtInventoryHeld());
}

// A handle handed to a thread that holds nothing breaks the lock rule; debug
// builds stop there.
TEST_F(PortRefTest, UsingTheHandleOnAThreadWithoutTheHoldIsCaught)
{
    AgtPortRef ref(AgtPortBy::Wwn, kFcPort);
    ASSERT_TRUE(ref);
    // This thread still has the hold through ref, so the check must go by thread and not by
    // whether anyone has it. With NDEBUG set the block runs normally and no death is expected; the
    // join keeps ref alive until the other thread is done.
    EXPECT_DEBUG_DEATH(
        {
            std::thread other([&ref] { (void)ref.handle(); });
            other.join();
        },
        "agtInventoryHeld");
}

}  // namespace
