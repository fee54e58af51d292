// Port logs, LUN masking and IO-profile methods.

#include "DiscoveryMethods.h"

#include "HbaAgentError.h"
#include "QvtjRoutines.h"
#include "RpcParams.h"

namespace {

typedef RpcParams P;

// The LUN named by the console for one profile: the profile entry point reads
// "lunId" only as an array of LUN id texts, so one id is sent as an array of
// one; an array given by the console is passed whole.
Json::Value lunList(const Json::Value &lun)
{
    if (lun.isArray())
        return lun;
    Json::Value list(Json::arrayValue);
    list.append(P::toText(lun));
    return list;
}

}  // namespace

void DiscoveryMethods::clearLogsForPort(const Json::Value &request, Json::Value &response)
{
    response = libClearLogsForPort(P::build(request, __func__, {{"propArray", P::Array}}));
}

void DiscoveryMethods::setLunMaskDataForPort(const Json::Value &request, Json::Value &response)
{
    P::checkCount(request, 2, __func__);
    Json::Value lunMask;
    lunMask["indexStr"] = P::toText(request[0]);
    const Json::Value &changes = P::requireObject(request[1]);
    const Json::Value &removed = P::requireArray(P::member(changes, "removedLunMaskData"));
    const Json::Value &added = P::requireArray(P::member(changes, "addedLunMaskData"));
    lunMask["removedLunMaskData"] = removed;
    lunMask["addedLunMaskData"] = added;
    lunMask["clearLunMaskData"] = P::toBool(P::member(changes, "clearLunMaskData"));
    response = libSetLunMaskData(lunMask);
}

void DiscoveryMethods::getLunMaskDataByPort(const Json::Value &request, Json::Value &response)
{
    response = libGetLunMaskData(P::build(request, __func__, {{"indexStr", P::Text}}));
}

void DiscoveryMethods::setAdvancedIoProfile(const Json::Value &request, Json::Value &response)
{
    P::checkCount(request, 2, __func__);
    Json::Value profile;
    profile["indexStr"] = P::toText(request[0]);
    const Json::Value &changes = request[1];
    if (!changes.isObject())
        throw ErrorBadJsonObject();
    const char *const lists[] = {"addedAdvancedIoProfiles", "removedAdvancedIoProfiles"};
    bool any = false;
    for (const char *key : lists)
        any = any || changes.isMember(key);
    if (!any)
        throw ErrorBadJsonObject();
    for (const char *key : lists)
        if (changes.isMember(key))
            P::requireArray(changes[key]);
    for (const char *key : lists)
        if (changes.isMember(key))
            profile[key] = changes[key];
    response = libSetAdvIoProfile(profile);
}

void DiscoveryMethods::clearAdvancedIoProfilesAtPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libClearAdvIoProfile(P::build(request, __func__, {{"indexStr", P::Text}}));
}

void DiscoveryMethods::clearAdvancedIoProfilesAtLogicalPort(const Json::Value &request,
                                                            Json::Value &response)
{
    response = libClearAdvIoProfile(
        P::build(request, __func__, {{"indexStr", P::Text}, {"lPortWwn", P::Text}}));
}

void DiscoveryMethods::clearAdvancedIoProfilesAtRemotePort(const Json::Value &request,
                                                           Json::Value &response)
{
    response = libClearAdvIoProfile(P::build(
        request, __func__, {{"indexStr", P::Text}, {"lPortWwn", P::Text}, {"rPortWwn", P::Text}}));
}

void DiscoveryMethods::clearAdvancedIoProfileOfLun(const Json::Value &request,
                                                   Json::Value &response)
{
    Json::Value profile = P::build(
        request, __func__,
        {{"indexStr", P::Text}, {"lPortWwn", P::Text}, {"rPortWwn", P::Text}, {nullptr, P::Skip}});
    profile["lunId"] = lunList(request[3]);
    response = libClearAdvIoProfile(profile);
}

void DiscoveryMethods::resetDataForAdvancedIoAtPPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__, {{"indexStr", P::Text}}));
}

void DiscoveryMethods::resetDataForAdvancedIoAtLPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libResetDataForAdvIoProf(
        P::build(request, __func__, {{"indexStr", P::Text}, {"lPortWwn", P::Text}}));
}

void DiscoveryMethods::resetDataForAdvancedIoAtRPort(const Json::Value &request,
                                                     Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(
        request, __func__, {{"indexStr", P::Text}, {"lPortWwn", P::Text}, {"rPortWwn", P::Text}}));
}

void DiscoveryMethods::resetDataForAdvancedIoAtLun(const Json::Value &request,
                                                   Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(
        request, __func__,
        {{"indexStr", P::Text}, {"lPortWwn", P::Text}, {"rPortWwn", P::Text}, {"lunId", P::Text}}));
}

void DiscoveryMethods::resetDataForAdvancedIoForLunRange(const Json::Value &request,
                                                         Json::Value &response)
{
    response = libResetDataForAdvIoProf(P::build(request, __func__,
                                                 {{"indexStr", P::Text},
                                                  {"lPortWwn", P::Text},
                                                  {"rPortWwn", P::Text},
                                                  {"lunId", P::Text},
                                                  {"endLunRange", P::Text}}));
}

void DiscoveryMethods::getAdvancedIoProfile(const Json::Value &request, Json::Value &response)
{
    response = libGetAdvIoProfile(P::build(request, __func__, {{"indexStr", P::Text}}));
}
