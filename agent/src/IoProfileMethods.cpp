// Port logs, LUN masking and IO-profile methods.

#include "DiscoveryMethods.h"

#include "HbaAgentError.h"
#include "QvtjRoutines.h"
#include "RpcParams.h"

namespace {

// Passes port-log, LUN-mask and IO-profile requests to the agent library as keyed objects and
// returns its value as the result. P::build makes the object from the positions declared for the
// handler named by __func__. Handlers that change masks or profiles then check the console's
// nested object by hand and copy its lists in before the call. The clear and reset families each
// share one library entry point, so only the object built tells it what to act on.
typedef RpcParams P;

// The LUN named by the console for one profile: the profile entry point reads
// "lunId" only as an array of LUN id texts, so one id is sent as an array of
// one; an array given by the console is passed whole.
Json::Value lunList(const Json::Value &lun)
{
    // An array is returned as it is, its elements neither checked nor converted; a single id "3"
    // becomes ["3"].
    if (lun.isArray())
        return lun;
    Json::Value list(Json::arrayValue);
    list.append(P::toText(lun));
    return list;
}

}  // namespace

void DiscoveryMethods::clearLogsForPort(const Json::Value &request, Json::Value &response)
{
    response = libClearLogsForPort(P::build(request, __func__));
}

void DiscoveryMethods::setLunMaskDataForPort(const Json::Value &request, Json::Value &response)
{
    Json::Value lunMask = P::build(request, __func__);
    // The change lists sit inside the second parameter, so they are read from request[1] and
    // checked here, before the library is called. The references point into request, which
    // outlives the call.
    const Json::Value &changes = P::requireObject(request[1]);
    const Json::Value &removed = P::requireArray(P::member(changes, "removedLunMaskData"));
    const Json::Value &added = P::requireArray(P::member(changes, "addedLunMaskData"));
    lunMask["removedLunMaskData"] = removed;
    lunMask["addedLunMaskData"] = added;
    // Sent as a real boolean, whatever form the console's value had before the conversion.
    lunMask["clearLunMaskData"] = P::toBool(P::member(changes, "clearLunMaskData"));
    response = libSetLunMaskData(lunMask);
}

void DiscoveryMethods::getLunMaskDataByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetLunMaskData(P::build(request, __func__));
}

// Accepts added profiles, removed profiles or both, but at least one of the two lists. An empty
// object is refused with the same error as a value that is not an object.
void DiscoveryMethods::setAdvancedIoProfile(const Json::Value &request, Json::Value &response)
{
    Json::Value profile = P::build(request, __func__);
    const Json::Value &changes = request[1];
    // This must precede the isMember calls, which are valid only on an object or null.
    if (!changes.isObject())
        throw ErrorBadJsonObject();
    const char *const lists[] = {"addedAdvancedIoProfiles", "removedAdvancedIoProfiles"};
    bool any = false;
    for (const char *key : lists)
        any = any || changes.isMember(key);
    if (!any)
        throw ErrorBadJsonObject();
    // Both lists are checked before either is copied. A key that is present must hold an array.
    for (const char *key : lists)
        if (changes.isMember(key))
            P::requireArray(changes[key]);
    // An absent list is left out rather than sent empty: with only added profiles, the library
    // sees no "removedAdvancedIoProfiles" key.
    for (const char *key : lists)
        if (changes.isMember(key))
            profile[key] = changes[key];
    response = libSetAdvIoProfile(profile);
}

// This handler and the two after it differ only in the name given to P::build, which decides the
// keys that reach the shared entry point.
void DiscoveryMethods::clearAdvancedIoProfilesAtPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libClearAdvIoProfile(P::build(request, __func__));
}

void DiscoveryMethods::clearAdvancedIoProfilesAtLogicalPort(const Json::Value &request,
                                                            Json::Value &response)
{
    response = libClearAdvIoProfile(P::build(request, __func__));
}

void DiscoveryMethods::clearAdvancedIoProfilesAtRemotePort(const Json::Value &request,
                                                           Json::Value &response)
{
    response = libClearAdvIoProfile(P::build(request, __func__));
}

void DiscoveryMethods::clearAdvancedIoProfileOfLun(const Json::Value &request,
                                                   Json::Value &response)
{
    Json::Value profile = P::build(request, __func__);
    // Replaces whatever "lunId" the built object held with the array form, read from the fourth
    // position.
    profile["lunId"] = lunList(request[3]);
    response = libClearAdvIoProfile(profile);
}

void DiscoveryMethods::resetDataForAdvancedIoAtPPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__));
}

void DiscoveryMethods::resetDataForAdvancedIoAtLPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__));
}

void DiscoveryMethods::resetDataForAdvancedIoAtRPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__));
}

// Unlike clearAdvancedIoProfileOfLun, the built object goes to the library unchanged, with no
// wrapping of the LUN id into an array.
void DiscoveryMethods::resetDataForAdvancedIoAtLun(const Json::Value &request,
                                                   Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__));
}

void DiscoveryMethods::resetDataForAdvancedIoForLunRange(const Json::Value &request,
                                                         Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__));
}

void DiscoveryMethods::getAdvancedIoProfile(const Json::Value &request, Json::Value &response)
{
    response = libGetAdvIoProfile(P::build(request, __func__));
}
