// Host, adapter, port, remote-port, LUN, virtual-port, alias and port-setting
// methods.

#include "DiscoveryMethods.h"

#include "HbaAgentError.h"
#include "IndexString.h"
#include "QvtjRoutines.h"
#include "RpcParams.h"
#include "JsonValues.h"

#include <strings.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns the console's positional parameters into the keyed object the agent library reads, calls a
// library entry point and hands its value back as the result. Many handlers need one line for
// this: P::build makes the object for the handler that __func__ names. The listing methods for
// adapters and ports first read the summary from libGetGlobalInfo, then query what it lists one by
// one. The alias methods choose their entry point from the entry's "type". Failures leave as
// exceptions or as an "error" member in the library's object, and the dispatcher's callHandler
// turns both into the reply's error.
typedef RpcParams P;

// A text of exactly 17 characters is a MAC address, anything else a WWN.
const char *indexKey(const std::string &index)
{
    // Six two-digit pairs with five separators make 17 characters, while the eight pairs of a WWN
    // with seven separators make 23. Only the length is looked at, so a malformed text of another
    // length goes out under "wwn".
    return index.size() == 17 ? "mac" : "wwn";
}

// Builds {"mac"|"wwn": params[0]} for the methods that accept either.
Json::Value indexRequest(const Json::Value &params, const char *handler)
{
    // The name comes from the caller because __func__ in this helper would give "indexRequest",
    // which is not a console handler.
    const std::string index = P::build(params, handler)["index"_key].asString();
    Json::Value request;
    request[indexKey(index)] = index;
    return request;
}

// The entry point that sets an alias entry: "Node" and "CNA" name the
// adapter, any other type (missing included) a port. The entry must be an
// object (error 55) whose "type" converts to text.
JsonReqFP aliasSetter(const Json::Value &entry)
{
    // The type is checked before any member is read, so a number or text in place of an entry ends
    // as this error.
    if (!entry.isObject())
        throw ErrorBadJsonObject();
    std::string type = P::toText(P::member(entry, "type"));
    // The comparison is exact: "Node" selects the adapter setter, but "node" selects the port
    // setter.
    return (type == "Node" || type == "CNA") ? libSetAdapterAlias : libSetPortAlias;
}

// The identifier of a failed alias entry for the error lists; a member that
// is not text gives the empty text rather than a second error.
std::string aliasId(const Json::Value &entry, const char *key)
{
    const Json::Value &id = P::member(entry, key);
    return id.isString() ? id.asString() : std::string();
}

// Whole-text comparison that ignores the case of the hexadecimal letters.
// An adapter is named only by a whole WWN or MAC text: the empty text must not
// match the empty "mac" of an adapter without Ethernet functions.
bool sameIndex(const std::string &wanted, const Json::Value &index)
{
    // This test comes before the conversion below, so a wanted text of the wrong form matches no
    // adapter, whatever the summary holds.
    if (!isIndexStringForm(wanted))
        return false;
    const std::string text = P::toText(index);
    // strcasecmp stops at the first null character, so the sizes are compared as well to make the
    // match cover the whole text.
    return text.size() == wanted.size() && strcasecmp(text.c_str(), wanted.c_str()) == 0;
}

}  // namespace

// The params go to the library as they came, without P::build.
void DiscoveryMethods::getHost(const Json::Value &request, Json::Value &response)
{
    response = libGetHost(request);
}

void DiscoveryMethods::getHbaByWwn(const Json::Value &request, Json::Value &response)
{
    response = libGetHbaByWwn(indexRequest(request, __func__));
}

// Appends one full record per adapter of the summary, in the summary's order. Library errors are
// not caught here, so one adapter that fails ends the whole call; getAllPortsByHba instead
// tolerates single failures. With no adapters nothing is appended and the result stays null.
void DiscoveryMethods::getAllHbasByHost(const Json::Value &request, Json::Value &response)
{
    // The references list and adapter below are used while this local lives, so it must stay a
    // named value for the whole loop.
    const Json::Value summary = libGetGlobalInfo(request);
    const int adapters = P::toInt(P::member(summary, "numOfAdapters"));
    const Json::Value &list = P::member(summary, "adapter");
    for (int i = 0; i < adapters; ++i) {
        const Json::Value &adapter = P::element(list, static_cast<Json::ArrayIndex>(i));
        // A converged adapter goes by MAC even when it also has "fc" set. Without "cna", the MAC
        // is used only for pure Ethernet: fc false, fcoe false and ethPort true give the MAC,
        // while fc true and ethPort true give the WWN.
        const bool byMac =
            P::toBool(P::member(adapter, "cna")) ||
            (!P::toBool(P::member(adapter, "fc")) && !P::toBool(P::member(adapter, "fcoe")) &&
             P::toBool(P::member(adapter, "ethPort")));
        Json::Value one;
        if (byMac) {
            one["mac"_key] = P::toText(P::member(adapter, "mac"));
            response.append(libGetHbaByMac(one));
        } else {
            one["wwn"_key] = P::toText(P::member(adapter, "wwn"));
            response.append(libGetHbaByWwn(one));
        }
    }
}

// Finds the named adapter in the summary, then asks the library for each of its ports. The reply
// lists the ports that answered, so it can be shorter than numOfPorts.
void DiscoveryMethods::getAllPortsByHba(const Json::Value &request, Json::Value &response)
{
    const std::string wanted = P::build(request, __func__)["adapter"_key].asString();
    const Json::Value summary = libGetGlobalInfo(request);
    const int adapters = P::toInt(P::member(summary, "numOfAdapters"));
    const Json::Value &list = P::member(summary, "adapter");

    // Points into summary and stays null until a match; the loop condition then stops at the first
    // adapter that fits by MAC or WWN.
    const Json::Value *adapter = nullptr;
    for (int i = 0; i < adapters && !adapter; ++i) {
        const Json::Value &candidate = P::element(list, static_cast<Json::ArrayIndex>(i));
        if (sameIndex(wanted, P::member(candidate, "mac")) ||
            sameIndex(wanted, P::member(candidate, "wwn")))
            adapter = &candidate;
    }
    // An adapter that is not in the summary is no error: the result stays null.
    if (!adapter)
        return;

    const unsigned ports = P::toUInt(P::member(*adapter, "numOfPorts"));
    // The three flag arrays and the identifier arrays run in parallel: index j means the same port
    // in each.
    const Json::Value &hasFc = P::member(*adapter, "portHasFc");
    const Json::Value &hasEth = P::member(*adapter, "portHasEth");
    const Json::Value &hasFcoe = P::member(*adapter, "portHasFcoe");
    unsigned failures = 0;
    for (Json::ArrayIndex j = 0; j < ports; ++j) {
        Json::Value one;
        // The order sets the priority. A port with both FC and Ethernet flags is asked for by its
        // WWN, and FCoE counts only when neither of the others is set.
        if (P::toBool(P::element(hasFc, j)))
            one["wwn"_key] = P::toText(P::element(P::member(*adapter, "portWwn"), j));
        else if (P::toBool(P::element(hasEth, j)))
            one["mac"_key] = P::toText(P::element(P::member(*adapter, "portMac"), j));
        else if (P::toBool(P::element(hasFcoe, j)))
            one["mac"_key] = P::toText(P::element(P::member(*adapter, "fcoeMac"), j));
        // Only agent errors are counted and skipped. The conversions above stand outside the try,
        // so a bad summary value ends the call.
        try {
            response.append(libGetPortByWwn(one));
        } catch (HbaAgentError &) {
            ++failures;
        }
    }
    // With 4 ports, 3 failures still return the one port found, and 4 failures throw. A count of 0
    // ports throws too, since 0 equals 0.
    if (failures == ports)
        throw std::runtime_error("Unable to find any Port attributes");
}

void DiscoveryMethods::getPortByWwn(const Json::Value &request, Json::Value &response)
{
    response = libGetPortByWwn(indexRequest(request, __func__));
}

void DiscoveryMethods::getFcByFcWwn(const Json::Value &request, Json::Value &response)
{
    response = libGetFcByFcWwn(P::build(request, __func__));
}

void DiscoveryMethods::getAllFcByPort(const Json::Value &request, Json::Value &response)
{
    // The same library call as getFcByFcWwn, but appended, so the console gets an array of one
    // element instead of the bare value.
    response.append(libGetFcByFcWwn(P::build(request, __func__)));
}

void DiscoveryMethods::getPortAuthentication(const Json::Value &request, Json::Value &response)
{
    response = libGetPortAuthentication(P::build(request, __func__));
}

void DiscoveryMethods::getAllRemotePorts(const Json::Value &request, Json::Value &response)
{
    response = libGetAllRemotePorts(P::build(request, __func__));
}

void DiscoveryMethods::getCompleteRemotePort(const Json::Value &request, Json::Value &response)
{
    response = libGetCompleteRemotePort(P::build(request, __func__));
}

void DiscoveryMethods::getAllLunsByRemotePort(const Json::Value &request, Json::Value &response)
{
    response = libGetAllLunsByRemotePort(P::build(request, __func__));
}

void DiscoveryMethods::getAllVPorts(const Json::Value &request, Json::Value &response)
{
    response = libGetAllVPorts(P::build(request, __func__));
}

void DiscoveryMethods::getVPort(const Json::Value &request, Json::Value &response)
{
    response = libGetVPort(P::build(request, __func__));
}

void DiscoveryMethods::setAlias(const Json::Value &request, Json::Value &response)
{
    P::checkCount(request, __func__);
    // The entry is passed on as the console wrote it, not rebuilt from positions. With an empty
    // array request[0] is null, which aliasSetter rejects.
    const Json::Value &entry = request[0];
    response = aliasSetter(entry)(entry);
}

// Sets the aliases one after another and goes on after an agent error, gathering the failed
// identifiers by kind. If any entry failed, one error naming them all replaces the result; aliases
// already set are not undone here.
void DiscoveryMethods::setAliases(const Json::Value &request, Json::Value &response)
{
    const Json::Value entries = P::build(request, __func__)["aliases"_key];

    // Every entry is checked before the first alias changes.
    std::vector<JsonReqFP> setters;
    // Keeps setters[i] matched to entries[i]. If the second of three entries is not an object,
    // this throws while all three aliases are still untouched.
    for (const Json::Value &entry : entries)
        setters.push_back(aliasSetter(entry));

    std::string adapterList, portList, invalidList, unknownList;
    for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
        const Json::Value &entry = entries[i];
        try {
            // The setter runs before the append, so an entry that throws adds no element.
            response.append(setters[i](entry));
        } catch (ErrorBadWwn &) {
            invalidList += aliasId(entry, "wwn") + ",";
        } catch (ErrorBadMac &) {
            invalidList += aliasId(entry, "mac") + ",";
        } catch (ErrorAdapterAliasSet &) {
            adapterList += aliasId(entry, "wwn") + ",";
        } catch (ErrorPortAliasSet &) {
            portList += aliasId(entry, "wwn") + ",";
        } catch (HbaAgentError &) {
            unknownList += aliasId(entry, "wwn") + ",";
        }
    }

    std::string message;
    const std::pair<const char *, const std::string *> lists[] = {{"Adapter:", &adapterList},
                                                                  {"Port:", &portList},
                                                                  {"Invalid:", &invalidList},
                                                                  {"Unknown:", &unknownList}};
    for (const auto &list : lists) {
        if (list.second->empty())
            continue;
        message += list.first;
        message += *list.second;
        // Each identifier was added with a comma after it, so the last comma is the end of this
        // list: "Port:a,b," becomes "Port:a,b;". Skipping empty lists above ensures that there is
        // a comma to find.
        message[message.rfind(',')] = ';';
    }
    if (!message.empty()) {
        ErrorAliasSet error;
        error.setErrorString(message);
        throw error;
    }
}

void DiscoveryMethods::setPortByWwn(const Json::Value &request, Json::Value &response)
{
    response = libSetPortByWwn(P::build(request, __func__));
}

void DiscoveryMethods::setPortAuthentication(const Json::Value &request, Json::Value &response)
{
    response = libSetPortAuthentication(P::build(request, __func__));
}

void DiscoveryMethods::setFcByFcWwn(const Json::Value &request, Json::Value &response)
{
    response = libSetFcByFcWwn(P::build(request, __func__));
}

void DiscoveryMethods::setFcoeByFcoeMac(const Json::Value &request, Json::Value &response)
{
    response = libSetFcoeByFcoeMac(P::build(request, __func__));
}

void DiscoveryMethods::resetPortAuthentication(const Json::Value &request, Json::Value &response)
{
    response = libResetPortAuthentication(P::build(request, __func__));
}
