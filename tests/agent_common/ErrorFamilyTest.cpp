// Every class of the error family with its exact code and message, and the
// JSON error object built from an error.
#include "HbaAgentError.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <set>
#include <type_traits>

namespace {

// Pins the code and message of each error class in a table and checks how errors behave once
// created. A macro turns each row into a factory, and the first test runs every factory and
// compares the result with the row. The remaining tests change messages, throw and catch an error,
// join several details into one text and write an error into a JSON result. Callers can see codes
// and messages, so changing one in the library means changing its row here too.
struct ErrorCase {
    const char *className;
    // Returns the base type by value, so classes that share nothing but their base fit into one
    // table.
    std::function<HbaAgentError()> make;
    int code;
    const char *message;
};

// Builds one row from a class name: #cls supplies the text for failure messages, and the lambda
// creates a default object. The static_assert stops the build with the class name if the class
// does not derive from HbaAgentError. The return copies only the base part, so a code or message
// kept in the derived class would be lost and the test would fail.
#define E(cls, code, message)                                                                                                                                                                                                                                                                                                                                                             \
    ErrorCase                                                                                                                                                                                                                                                                                                                                                                             \
    {                                                                                                                                                                                                                                                                                                                                                                                     \
#cls, [] {                                                                                     static_assert(std::is_base_of<HbaAgentError, cls>::value, #cls);                           return HbaAgentError(cls());                                                           },                                                                                         code, message \
    }

// The order of rows is free, as the last few show, because duplicates are found through a set. A
// new class needs a row here, and the expected count in the first test has to rise with it.
const ErrorCase kErrorCases[] = {
    E(ErrorUserSpecify, 1, "User specified error string."),
    E(ErrorBadValue, 50, "Bad Value."),
    E(ErrorBadWwn, 52, "Invalid WWN format."),
    E(ErrorBadJsonArray, 54, "Not a JSON array format."),
    E(ErrorBadJsonObject, 55, "Not a JSON Object format."),
    E(ErrorBadMac, 56, "Invalid MAC format."),
    E(ErrorHost, 100, "Host not found."),
    E(ErrorAdapter, 1001, "Host Bus Adapter not found."),
    E(ErrorAdapterAliasSet, 1002, "Set Alias failed for Adapter."),
    E(ErrorAdapterStatusSet, 1003, "Set status failed for Adapter."),
    E(ErrorFcTrunkingStatusSet, 1004, "Set FC Trunking status failed for Adapter."),
    E(ErrorAdapterModeSet, 1006, "Set Mode is failed for Adapter."),
    E(ErrorAdapterPciFn, 1007, "Unable to fetch PCI Functions data for Adapter."),
    E(ErrorPort, 1101, "Port not found."),
    E(ErrorPortSet, 1102, "Port set failed."),
    E(ErrorPortAuthSet, 1104, "Set Port Authentication failed."),
    E(ErrorPortAuthGet, 1105, "Get Port Authentication failed."),
    E(ErrorPortAuthReset, 1106, "Reset Port Authentication failed."),
    E(ErrorFetchPortStats, 1107, "Unable to fetch Port Statistics."),
    E(ErrorResetPortStats, 1108, "Unable to reset Port Statistics."),
    E(ErrorFetchLPortStats, 1109, "Unable to fetch Logical Port Statistics."),
    E(ErrorResetLPortStats, 1110, "Unable to reset Logical Port Statistics."),
    E(ErrorFetchVPortStats, 1111, "Unable to fetch Virtual Port Statistics."),
    E(ErrorResetVPortStats, 1112, "Unable to reset Virtual Port Statistics."),
    E(ErrorPortAuthStats, 1113, "Unable to fetch Port Authentication Statistics."),
    E(ErrorResetPortAuthStats, 1114, "Unable to reset Port Authentication Statistics."),
    E(ErrorPortAliasSet, 1115, "Port Alias set failed."),
    E(ErrorBootOverSan, 1116, "Unable to fetch Boot Over SAN information"),
    E(ErrorFetchAdvPortData, 1118, "Unable to fetch Advanced Port Data."),
    E(ErrorClearPortLog, 1119, "Clear Port log operation failed for one or more ports."),
    E(ErrorVportCreate, 1202, "Unable to create vport."),
    E(ErrorVportDelete, 1203, "Unable to delete vport."),
    E(ErrorFetchRPort, 1302, "Unable to fetch remote port info."),
    E(ErrorFetchRPortStats, 1303, "Unable to fetch remote port statistics."),
    E(ErrorResetRPortStats, 1304, "Unable to reset remote port statistics."),
    E(ErrorFetchFcpimStats, 1305, "Unable to fetch fcpim statistics."),
    E(ErrorResetFcpimStats, 1306, "Unable to reset fcpim statistics."),
    E(ErrorFetchFcpimIopStats, 1308, "Unable to fetch FCPIM IOP statistics."),
    E(ErrorFetchAdvFcpIoProfile, 1309, "Unable to fetch Advanced IO Profile Configuration Data."),
    E(ErrorAddAdvFcpIoProfile, 1310, "Unable to Add Advanced IO Profile Configuration Data."),
    E(ErrorRemoveAdvFcpIoProfile, 1311, "Unable to Remove Advanced IO Profile Configuration Data."),
    E(ErrorClearAdvFcpIoProfile, 1312,
      "Unable to Clear or Stop Advanced IO Profile Configuration Data."),
    E(ErrorFetchLUN, 1402, "Unable to fetch LUN info."),
    E(ErrorDiagTooManyTests, 1701, "Too many tests."),
    E(ErrorDiagInvalidFunction, 1702, "Unknown diagnostic function."),
    E(ErrorDiagInvalidRequestId, 1703, "Invalid request id."),
    E(ErrorDiagInvalidStatus, 1704, "Invalid test status."),
    E(ErrorDiagTestStarted, 1706, "Test already started."),
    E(ErrorDiagTestCancelled, 1707, "Test was cancelled."),
    E(ErrorDiagTestNotFound, 1708, "Test not found."),
    E(ErrorDiagTestNotReady, 1709, "Test not ready."),
    E(ErrorDiagOpticsPOM, 1710, "GetOpticsPOM failed."),
    E(ErrorDiagOpticsSFP, 1711, "GetOpticsSFP failed."),
    E(ErrorDiagOpticsSFPUnSupp, 1712, "Unsupported SFP."),
    E(ErrorFetchDportTestResult, 1713, "Unable to fetch Dport test result"),
    E(ErrorFetchIocStats, 1801, "Unable to fetch Ioc Statistics."),
    E(ErrorResetIocStats, 1802, "Unable to reset Ioc Statistics."),
    E(ErrorFetchFabricStats, 1901, "Unable to fetch Fabric Statistics."),
    E(ErrorResetFabricStats, 1902, "Unable to reset Fabric Statistics."),
    E(ErrorFetchQosStats, 2001, "Unable to fetch Qos Statistics."),
    E(ErrorResetQosStats, 2002, "Unable to reset Qos Statistics."),
    E(ErrorResetLldpStats, 2100, "Reset LLDP Statistics failed."),
    E(ErrorSetEthPort, 2202, "EthPort set failed."),
    E(ErrorFetchEthPort, 2203, "Unable to fetch EthPort info."),
    E(ErrorFetchIocEthStats, 2204, "Unable to fetch IocEthernet Statistics."),
    E(ErrorResetIocEthStats, 2205, "Unable to reset IocEthernet Statistics."),
    E(ErrorFetchEthPortStats, 2206, "Unable to fetch Ethernet Port Statistics."),
    E(ErrorResetEthPortStats, 2207, "Unable to reset Ethernet Port Statistics."),
    E(ErrorLldp, 2208, "Unable to fetch LLDP information."),
    E(ErrorCee, 2209, "Unable to fetch CEE information."),
    E(ErrorFetchCeeStats, 2210, "Unable to fetch CEE Statistics."),
    E(ErrorFetchFcoeStats, 2502, "Unable to fetch Fcoe statistics."),
    E(ErrorResetFcoeStats, 2503, "Unable to reset Fcoe statistics."),
    E(ErrorSetFcoePort, 2504, "Fcoe port set failed."),
    E(ErrorFetchvhbaStats, 2601, "Unable to fetch vHBA Statistics"),
    E(ErrorResetvhbaStats, 2602, "Unable to reset vHBA Statistics"),
    E(ErrorSetvHBA, 2603, "Unable to set vHBA info"),
    E(ErrorFetchvNICStats, 2701, "Unable to fetch vNIC Statistics."),
    E(ErrorResetvNICStats, 2702, "Unable to reset vNIC Statistics."),
    E(ErrorCreatevNIC, 2703, "Unable to create vNIC."),
    E(ErrorDeletevNICs, 2704, "Unable to delete vNICs."),
    E(ErrorModifyvNIC, 2705, "Unable to modify vNIC or vHBA properties."),
    E(ErrorParamMismatch, 51, "Mismatch in number of parameters."),
    E(ErrorAgentAuth, 101, "Agent authentication is failed."),
    E(ErrorAliasSet, 102, "Set Alias failed in agent."),
    E(ErrorLog4cxxCfgFileHandling, 200, "Error while handling log4j.properties file."),
};
#undef E

// Walks the whole table without stopping at a mismatch, so one run reports every wrong row.
TEST(ErrorFamily, EveryClassHasItsCodeAndMessage)
{
    // Collects the codes seen so far; a code must identify one class only.
    std::set<int> codes;
    for (const ErrorCase &c : kErrorCases) {
        SCOPED_TRACE(c.className);
        // The object is already reduced to its base here, so the checks below also prove that code
        // and message live in the base class.
        HbaAgentError e = c.make();
        EXPECT_EQ(e.getErrorCode(), c.code);
        EXPECT_EQ(e.getErrorString(), c.message);
        // insert returns false in its second member when the value was already present, which
        // exposes a code shared by two rows.
        EXPECT_TRUE(codes.insert(c.code).second) << "code used twice";
    }
    // Compares the number of rows with a fixed count, and the next line compares the library's own
    // constant with the same number. Changing just one of the two, for example by adding a class
    // without a row, fails here.
    EXPECT_EQ(std::size(kErrorCases), 86u);
    EXPECT_EQ(kHbaAgentErrorClassCount, 86);
}

// Appending adds to the end without a separator, setting discards everything so far including
// appended parts, and neither touches the code.
TEST(ErrorFamily, MessageOperationsKeepTheCode)
{
    ErrorBadValue e;
    // An empty addition must leave the text exactly as it was, with no trailing blank or bracket.
    e.appendErrorString("");
    EXPECT_EQ(e.getErrorString(), "Bad Value.");
    e.appendErrorString("[a]");
    e.appendErrorString("[b]");
    EXPECT_EQ(e.getErrorString(), "Bad Value.[a][b]");
    e.setErrorString("replaced");
    EXPECT_EQ(e.getErrorString(), "replaced");
    EXPECT_EQ(e.getErrorCode(), 50);
}

// A handler for the base class must see the code of the derived class and the message set before
// the throw.
TEST(ErrorFamily, ThrownByValueCaughtByBase)
{
    try {
        ErrorLog4cxxCfgFileHandling e;
        e.setErrorString("cannot rename");
        throw e;
    } catch (HbaAgentError &caught) {
        EXPECT_EQ(caught.getErrorCode(), 200);
        EXPECT_EQ(caught.getErrorString(), "cannot rename");
    }
}

// The items are joined with a comma and no blank, inside one pair of brackets. Text within an
// item, such as the colon and blank in "a: x", passes through unchanged, and an empty list still
// gives the brackets.
TEST(ErrorFamily, FormatedErrorString)
{
    EXPECT_EQ(getFormatedErrorString(std::list<std::string>{}), "[]");
    EXPECT_EQ(getFormatedErrorString(std::list<std::string>{"one"}), "[one]");
    EXPECT_EQ(getFormatedErrorString({"a: x", "b: y"}), "[a: x,b: y]");

    ErrorResetEthPortStats e;
    // Shows the two helpers combined: the bracketed list goes straight after the class message,
    // naming the ports concerned.
    e.appendErrorString(getFormatedErrorString({"port0", "port1"}));
    EXPECT_EQ(e.getErrorString(), "Unable to reset Ethernet Port Statistics.[port0,port1]");
}

// The error is written as a member "error" with a name, a code and a message. The name is the same
// fixed text whatever the class, so a reader of the JSON has to tell errors apart by their code.
TEST(ErrorFamily, UpdateErrorDetails)
{
    Json::Value expected;
    expected["error"]["name"] = "USERDEFINEDError";
    expected["error"]["code"] = 1001;
    expected["error"]["message"] = "Host Bus Adapter not found.";

    // A default Json::Value is null, so the call has to turn it into an object itself.
    Json::Value result;
    updateErrorDetails(ErrorAdapter(), result);
    // Compares the whole tree, so an additional member would fail as well as a missing one.
    EXPECT_EQ(result, expected);
    // The code has to be a JSON number, not a text such as "1001".
    EXPECT_TRUE(result["error"]["code"].isInt());

    // Members written before the failure stay beside the error.
    Json::Value partial;
    partial["numOfAdapters"] = 2;
    ErrorSetEthPort set;
    // Uses a changed message to show that the report takes the object's current text and not the
    // default of its class.
    set.setErrorString("changed");
    updateErrorDetails(set, partial);
    EXPECT_EQ(partial["numOfAdapters"], 2);
    EXPECT_EQ(partial["error"]["code"], 2202);
    EXPECT_EQ(partial["error"]["message"], "changed");

    // A result of another type must not make the report throw or vanish.
    Json::Value notAnObject(Json::arrayValue);
    // Gives the array an element, so the case covers a result that already holds data; the array
    // gives way to an object.
    notAnObject.append(1);
    updateErrorDetails(ErrorPort(), notAnObject);
    // Stops the test here on failure, because jsoncpp does not allow access by member name on an
    // array.
    ASSERT_TRUE(notAnObject.isObject());
    EXPECT_EQ(notAnObject["error"]["code"], 1101);
}

}  // namespace
