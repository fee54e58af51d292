// Adapter names and handles: index, name, serial number, PCI path and WWN
// lead to the same 1-based adapter ids.
#include "snia_fixture.h"

namespace snia_test {
namespace {

using SniaHandles = SniaClient;

// Index n answers for adapter id n + 1: index 0 names the adapter whose handle is 1, and with five
// adapters index 4 is the last that is not out of range.
TEST_F(SniaHandles, NamesByIndex)
{
    struct Case {
        HBA_UINT32 index;
        HBA_STATUS status;
        const char *name;
    } cases[] = {
        {0, HBA_STATUS_OK, "lab-fc-1"},
        {1, HBA_STATUS_OK, "lab-cna-1"},
        {2, HBA_STATUS_OK, "QVS0303"},                  // no driver name: the serial number
        {3, HBA_STATUS_ERROR_INVALID_HANDLE, nullptr},  // port 0 has no FC function
        {4, HBA_STATUS_OK, "domain-one"},
        {5, HBA_STATUS_ERROR_ILLEGAL_INDEX, nullptr},
        {0xFFFFFFFFu, HBA_STATUS_ERROR_ILLEGAL_INDEX, nullptr},  // wraps to id 0
    };
    for (const Case &c : cases) {
        char name[256];
        // The fill shows whether a refused call wrote anything: name[0] must still be 'x'. The
        // rows that succeed need a terminator written by the library, since the fill holds none.
        memset(name, 'x', sizeof name);
        EXPECT_EQ(hba.GetAdapterNameHandler(c.index, name), c.status) << c.index;
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.index;
        else
            EXPECT_EQ(name[0], 'x') << "buffer written on failure, index " << c.index;
    }
}

TEST_F(SniaHandles, OpenByNameSerialAndPciPath)
{
    // Handle 0 means no match. The whole text has to match: the prefix "lab-fc" and the PCI path
    // with a trailing blank both give 0. "eth-first" opens as 4 although index 3 yields no name
    // above, so opening does not depend on port 0 having an FC function.
    struct Case {
        const char *text;
        HBA_HANDLE handle;
    } cases[] = {
        {"lab-fc-1", 1},  {"QVS0000202", 2}, {"0000:05:00.0", 2},  {"QVS0303", 3},
        {"eth-first", 4}, {"lab-fc", 0},     {"0000:04:00.0 ", 0},
    };
    for (const Case &c : cases) {
        // The handler takes a writable char pointer, so each literal is copied into an array
        // first.
        char text[64];
        snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(hba.OpenAdapterHandler(text), c.handle) << '"' << c.text << '"';
    }
    // Capture has to start before the null call, and the comparison is exact, so one extra message
    // on stderr fails the test.
    testing::internal::CaptureStderr();
    EXPECT_EQ(hba.OpenAdapterHandler(nullptr), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "adapter name is NULL\n");
}

TEST_F(SniaHandles, OpenByPortOrNodeWwn)
{
    // The handle goes back to 0 before each lookup; otherwise the 1 left by the port WWN would let
    // the node WWN pass unchecked.
    HBA_HANDLE h = 0;
    EXPECT_EQ(hba.OpenAdapterByWWNHandler(&h, kFc1Port0), HBA_STATUS_OK);
    EXPECT_EQ(h, 1u);
    h = 0;
    EXPECT_EQ(hba.OpenAdapterByWWNHandler(&h, kFc1Node1), HBA_STATUS_OK);
    EXPECT_EQ(h, 1u);
    h = 0;
    EXPECT_EQ(hba.OpenAdapterByWWNHandler(&h, kCna1Port0), HBA_STATUS_OK);
    EXPECT_EQ(h, 2u);
    // 77 belongs to no adapter, so finding it afterwards proves that a failed lookup leaves the
    // caller's handle alone.
    h = 77;
    EXPECT_EQ(hba.OpenAdapterByWWNHandler(&h, kUnknown), HBA_STATUS_ERROR_ILLEGAL_WWN);
    EXPECT_EQ(h, 77u);
}

// A vendor function refuses a port it cannot find before it looks at the
// caller's records: the lookup's status, else 4 for a missing record.
TEST_F(SniaHandles, APortNotFoundComesBeforeAMissingRecord)
{
    const HBA_HANDLE kNone = 9;     // names no adapter
    const HBA_UINT32 kEthOnly = 4;  // the adapter whose port 0 has no FC function
    HBA_UINT32 count = 1;
    HBA_UINT32 len = 16;
    char req[16] = {0}, rsp[16];
    // The calls run while the table is being initialised, in row order; the loop below only
    // compares stored statuses. Rows with a valid port and a null record expect the argument
    // error, and rows with a bad port expect the lookup's status even when the record is null too.
    struct Case {
        const char *what;
        HBA_STATUS status;
        HBA_STATUS expect;
    } cases[] = {
        {"adapter attributes", hba.GetAdapterAttributesHandler(1, nullptr), HBA_STATUS_ERROR_ARG},
        {"adapter attributes, no adapter", hba.GetAdapterAttributesHandler(kNone, nullptr),
         HBA_STATUS_ERROR},
        {"port attributes", hba.GetAdapterPortAttributesHandler(1, 0, nullptr),
         HBA_STATUS_ERROR_ARG},
        {"port attributes, no port", hba.GetAdapterPortAttributesHandler(1, 7, nullptr),
         HBA_STATUS_ERROR_INVALID_HANDLE},
        {"port attributes, no FC function",
         hba.GetAdapterPortAttributesHandler(kEthOnly, 0, nullptr), HBA_STATUS_ERROR_ILLEGAL_INDEX},
        {"by WWN", hba.GetPortAttributesByWWNHandler(1, kFc1Port0, nullptr), HBA_STATUS_ERROR_ARG},
        {"by WWN, unknown", hba.GetPortAttributesByWWNHandler(1, kUnknown, nullptr),
         HBA_STATUS_ERROR_ILLEGAL_INDEX},
        {"discovered port", hba.GetDiscoveredPortAttributesHandler(1, 0, 0, nullptr),
         HBA_STATUS_ERROR_ARG},
        {"statistics, no adapter", hba.GetPortStatisticsHandler(kNone, 0, nullptr),
         HBA_STATUS_ERROR_INVALID_HANDLE},
        {"event buffer", hba.GetEventBufferHandler(1, nullptr, &count), HBA_STATUS_ERROR_ARG},
        {"event buffer, no FC function", hba.GetEventBufferHandler(kEthOnly, nullptr, nullptr),
         HBA_STATUS_ERROR_INVALID_HANDLE},
        {"RNID", hba.GetRNIDMgmtInfoHandler(1, nullptr), HBA_STATUS_ERROR_ARG},
        {"CT", hba.SendCTPassThruV2Handler(1, kFc1Port0, req, sizeof req, rsp, nullptr),
         HBA_STATUS_ERROR_ARG},
        {"CT, unknown WWN", hba.SendCTPassThruV2Handler(1, kUnknown, req, sizeof req, rsp, &len),
         HBA_STATUS_ERROR_ILLEGAL_WWN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.status, c.expect) << c.what;
}

TEST_F(SniaHandles, CloseAndRefreshChangeNothing)
{
    // Handle 2 is used again after it was closed and must still read the same serial number,
    // because a handle is just the adapter's id and closing does not retire it.
    char text[] = "lab-cna-1";
    HBA_HANDLE h = hba.OpenAdapterHandler(text);
    ASSERT_EQ(h, 2u);
    hba.CloseAdapterHandler(h);
    hba.RefreshInformationHandler(h);
    hba.RefreshAdapterConfigurationHandler();
    HBA_ADAPTERATTRIBUTES attr;
    EXPECT_EQ(hba.GetAdapterAttributesHandler(h, &attr), HBA_STATUS_OK);
    EXPECT_STREQ(attr.SerialNumber, "QVS0000202");
    EXPECT_EQ(hba.GetNumberOfAdaptersHandler(), 5u);
}

}  // namespace
}  // namespace snia_test
