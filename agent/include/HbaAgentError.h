// The error family shared by the agent daemon and the agent library.
//
// HbaAgentError carries a code and a message. Each subclass stands for one
// failure and fixes one code and one message. The library reports an error
// inside a JSON result (updateErrorDetails); the daemon throws errors by value
// and its dispatcher turns them into the reply's error member.
#ifndef AGENT_INCLUDE_HBAAGENTERROR_H
#define AGENT_INCLUDE_HBAAGENTERROR_H

#include <list>
#include <string>

namespace Json {
// A declaration is enough here because updateErrorDetails takes the value by reference only. Users
// of the error classes therefore don't pull in the jsoncpp headers; code that builds or reads a
// Json::Value must include them itself, as the source file of updateErrorDetails does.
class Value;
}

// A plain value: a code and a text, with no virtual functions. The classes generated from the list
// below add no fields, so copying one into an HbaAgentError keeps all its data, and from then on
// only the code tells which failure it was. The class doesn't derive from std::exception, so a
// handler for std::exception doesn't catch it; a handler for const HbaAgentError & catches the
// whole family. Having no virtual destructor, a subclass object must not be deleted through a
// pointer to this base.
class HbaAgentError {
public:
    // Takes any code and text without checking them against the list, so an error built directly
    // from this class can carry a code that the list gives to a subclass, or one that it lacks.
    HbaAgentError(int code, const std::string &message) : errCode(code), errStr(message) {}

    // There is no setter to match: the code is fixed at construction unless a subclass changes the
    // protected field, so changing the message never turns one failure into another.
    int getErrorCode() const { return errCode; }
    // Returns a copy, which stays as it is when the message is later replaced or extended. To add
    // detail in front of the text, read it here and hand the joined text to setErrorString.
    std::string getErrorString() const { return errStr; }

    // Replaces the message; the code stays.
    void setErrorString(const std::string &str) { errStr = str; }

    // Appends str to the message, with no separator; the code stays.
    void appendErrorString(const std::string &str) { errStr += str; }

protected:
    // The number that updateErrorDetails writes as the error's "code". Each class from the list
    // passes its own value to the constructor, for example 1101 for ErrorPort.
    int errCode;
    // Starts as the fixed message of the class and then belongs to this object alone: appending "
    // (port 1)" to one ErrorPort gives "Port not found. (port 1)", while the next ErrorPort starts
    // again with "Port not found.". Since appending adds no separator, the caller supplies the
    // space.
    std::string errStr;
};

// The whole family: X(class, code, message). Codes are unique. The daemon
// alone throws 51, 101, 102 and 200; the rest are reported by the library
// (and 50, 52, 54-56 by both).
#define HBA_AGENT_ERRORS(X)                                                                        \
    X(ErrorUserSpecify, 1, "User specified error string.")                                         \
    X(ErrorBadValue, 50, "Bad Value.")                                                             \
    X(ErrorParamMismatch, 51, "Mismatch in number of parameters.")                                 \
    X(ErrorBadWwn, 52, "Invalid WWN format.")                                                      \
    X(ErrorBadJsonArray, 54, "Not a JSON array format.")                                           \
    X(ErrorBadJsonObject, 55, "Not a JSON Object format.")                                         \
    X(ErrorBadMac, 56, "Invalid MAC format.")                                                      \
    X(ErrorHost, 100, "Host not found.")                                                           \
    X(ErrorAgentAuth, 101, "Agent authentication is failed.")                                      \
    X(ErrorAliasSet, 102, "Set Alias failed in agent.")                                            \
    X(ErrorLog4cxxCfgFileHandling, 200, "Error while handling log4j.properties file.")             \
    X(ErrorAdapter, 1001, "Host Bus Adapter not found.")                                           \
    X(ErrorAdapterAliasSet, 1002, "Set Alias failed for Adapter.")                                 \
    X(ErrorAdapterStatusSet, 1003, "Set status failed for Adapter.")                               \
    X(ErrorFcTrunkingStatusSet, 1004, "Set FC Trunking status failed for Adapter.")                \
    X(ErrorAdapterModeSet, 1006, "Set Mode is failed for Adapter.")                                \
    X(ErrorAdapterPciFn, 1007, "Unable to fetch PCI Functions data for Adapter.")                  \
    X(ErrorPort, 1101, "Port not found.")                                                          \
    X(ErrorPortSet, 1102, "Port set failed.")                                                      \
    X(ErrorPortAuthSet, 1104, "Set Port Authentication failed.")                                   \
    X(ErrorPortAuthGet, 1105, "Get Port Authentication failed.")                                   \
    X(ErrorPortAuthReset, 1106, "Reset Port Authentication failed.")                               \
    X(ErrorFetchPortStats, 1107, "Unable to fetch Port Statistics.")                               \
    X(ErrorResetPortStats, 1108, "Unable to reset Port Statistics.")                               \
    X(ErrorFetchLPortStats, 1109, "Unable to fetch Logical Port Statistics.")                      \
    X(ErrorResetLPortStats, 1110, "Unable to reset Logical Port Statistics.")                      \
    X(ErrorFetchVPortStats, 1111, "Unable to fetch Virtual Port Statistics.")                      \
    X(ErrorResetVPortStats, 1112, "Unable to reset Virtual Port Statistics.")                      \
    X(ErrorPortAuthStats, 1113, "Unable to fetch Port Authentication Statistics.")                 \
    X(ErrorResetPortAuthStats, 1114, "Unable to reset Port Authentication Statistics.")            \
    X(ErrorPortAliasSet, 1115, "Port Alias set failed.")                                           \
    X(ErrorBootOverSan, 1116, "Unable to fetch Boot Over SAN information")                         \
    X(ErrorFetchAdvPortData, 1118, "Unable to fetch Advanced Port Data.")                          \
    X(ErrorClearPortLog, 1119, "Clear Port log operation failed for one or more ports.")           \
    X(ErrorVportCreate, 1202, "Unable to create vport.")                                           \
    X(ErrorVportDelete, 1203, "Unable to delete vport.")                                           \
    X(ErrorFetchRPort, 1302, "Unable to fetch remote port info.")                                  \
    X(ErrorFetchRPortStats, 1303, "Unable to fetch remote port statistics.")                       \
    X(ErrorResetRPortStats, 1304, "Unable to reset remote port statistics.")                       \
    X(ErrorFetchFcpimStats, 1305, "Unable to fetch fcpim statistics.")                             \
    X(ErrorResetFcpimStats, 1306, "Unable to reset fcpim statistics.")                             \
    X(ErrorFetchFcpimIopStats, 1308, "Unable to fetch FCPIM IOP statistics.")                      \
    X(ErrorFetchAdvFcpIoProfile, 1309, "Unable to fetch Advanced IO Profile Configuration Data.")  \
    X(ErrorAddAdvFcpIoProfile, 1310, "Unable to Add Advanced IO Profile Configuration Data.")      \
    X(ErrorRemoveAdvFcpIoProfile, 1311,                                                            \
      "Unable to Remove Advanced IO Profile Configuration Data.")                                  \
    X(ErrorClearAdvFcpIoProfile, 1312,                                                             \
      "Unable to Clear or Stop Advanced IO Profile Configuration Data.")                           \
    X(ErrorFetchLUN, 1402, "Unable to fetch LUN info.")                                            \
    X(ErrorDiagTooManyTests, 1701, "Too many tests.")                                              \
    X(ErrorDiagInvalidFunction, 1702, "Unknown diagnostic function.")                              \
    X(ErrorDiagInvalidRequestId, 1703, "Invalid request id.")                                      \
    X(ErrorDiagInvalidStatus, 1704, "Invalid test status.")                                        \
    X(ErrorDiagTestStarted, 1706, "Test already started.")                                         \
    X(ErrorDiagTestCancelled, 1707, "Test was cancelled.")                                         \
    X(ErrorDiagTestNotFound, 1708, "Test not found.")                                              \
    X(ErrorDiagTestNotReady, 1709, "Test not ready.")                                              \
    X(ErrorDiagOpticsPOM, 1710, "GetOpticsPOM failed.")                                            \
    X(ErrorDiagOpticsSFP, 1711, "GetOpticsSFP failed.")                                            \
    X(ErrorDiagOpticsSFPUnSupp, 1712, "Unsupported SFP.")                                          \
    X(ErrorFetchDportTestResult, 1713, "Unable to fetch Dport test result")                        \
    X(ErrorFetchIocStats, 1801, "Unable to fetch Ioc Statistics.")                                 \
    X(ErrorResetIocStats, 1802, "Unable to reset Ioc Statistics.")                                 \
    X(ErrorFetchFabricStats, 1901, "Unable to fetch Fabric Statistics.")                           \
    X(ErrorResetFabricStats, 1902, "Unable to reset Fabric Statistics.")                           \
    X(ErrorFetchQosStats, 2001, "Unable to fetch Qos Statistics.")                                 \
    X(ErrorResetQosStats, 2002, "Unable to reset Qos Statistics.")                                 \
    X(ErrorResetLldpStats, 2100, "Reset LLDP Statistics failed.")                                  \
    X(ErrorSetEthPort, 2202, "EthPort set failed.")                                                \
    X(ErrorFetchEthPort, 2203, "Unable to fetch EthPort info.")                                    \
    X(ErrorFetchIocEthStats, 2204, "Unable to fetch IocEthernet Statistics.")                      \
    X(ErrorResetIocEthStats, 2205, "Unable to reset IocEthernet Statistics.")                      \
    X(ErrorFetchEthPortStats, 2206, "Unable to fetch Ethernet Port Statistics.")                   \
    X(ErrorResetEthPortStats, 2207, "Unable to reset Ethernet Port Statistics.")                   \
    X(ErrorLldp, 2208, "Unable to fetch LLDP information.")                                        \
    X(ErrorCee, 2209, "Unable to fetch CEE information.")                                          \
    X(ErrorFetchCeeStats, 2210, "Unable to fetch CEE Statistics.")                                 \
    X(ErrorFetchFcoeStats, 2502, "Unable to fetch Fcoe statistics.")                               \
    X(ErrorResetFcoeStats, 2503, "Unable to reset Fcoe statistics.")                               \
    X(ErrorSetFcoePort, 2504, "Fcoe port set failed.")                                             \
    X(ErrorFetchvhbaStats, 2601, "Unable to fetch vHBA Statistics")                                \
    X(ErrorResetvhbaStats, 2602, "Unable to reset vHBA Statistics")                                \
    X(ErrorSetvHBA, 2603, "Unable to set vHBA info")                                               \
    X(ErrorFetchvNICStats, 2701, "Unable to fetch vNIC Statistics.")                               \
    X(ErrorResetvNICStats, 2702, "Unable to reset vNIC Statistics.")                               \
    X(ErrorCreatevNIC, 2703, "Unable to create vNIC.")                                             \
    X(ErrorDeletevNICs, 2704, "Unable to delete vNICs.")                                           \
    X(ErrorModifyvNIC, 2705, "Unable to modify vNIC or vHBA properties.")

// Makes one class from one list entry. X(ErrorPort, 1101, "Port not found.") becomes class
// ErrorPort, derived from HbaAgentError, whose only own member is a default constructor passing
// 1101 and that text on. Code and message therefore can't be given at construction; a more exact
// text is set on the object afterwards. Because the derivation is public, every class converts to
// const HbaAgentError &, the form updateErrorDetails takes.
#define HBA_AGENT_ERROR_CLASS(name, code, message)                                                 \
    class name : public HbaAgentError {                                                            \
    public:                                                                                        \
        name() : HbaAgentError(code, message) {}                                                   \
    };
// Expands the whole list into class definitions. No semicolon follows because each expansion
// already ends with the one that closes its class. The helper macro is undefined right after,
// while the list macro stays defined, so it can be expanded again, as for the count below. A class
// name used twice in the list stops the build here as a redefinition.
HBA_AGENT_ERRORS(HBA_AGENT_ERROR_CLASS)
#undef HBA_AGENT_ERROR_CLASS

#define HBA_AGENT_ERROR_COUNT_ONE(name, code, message) +1
constexpr int kHbaAgentErrorClassCount = 0 HBA_AGENT_ERRORS(HBA_AGENT_ERROR_COUNT_ONE);
#undef HBA_AGENT_ERROR_COUNT_ONE
// Each entry contributes "+1" after the leading 0, so a list of three would read 0 +1 +1 +1 and
// give 3. Adding or removing an entry stops the build until the number here, and the one in the
// text, is changed with it. Only the number of entries is checked: two entries with the same code
// still compile, so a new code has to be compared with the list by hand.
static_assert(kHbaAgentErrorClassCount == 86, "the error family has 86 classes");

// Writes {"name": "USERDEFINEDError", "code": <code>, "message": <text>} into
// result["error"]. Other members of result stay; a null result becomes an
// object. A result that is neither null nor an object is replaced by an
// object holding only the error, so that the failure is never lost.
void updateErrorDetails(const HbaAgentError &error, Json::Value &result);

// Returns "[" + items joined with "," + "]"; an empty list gives "[]".
std::string getFormatedErrorString(std::list<std::string> items);

#endif
