// vNIC entry points: create, delete, bandwidth change, and the counters.
#include <cstdio>
#include <list>
#include <string>

#include "AgtLibEntry.h"
#include "AgtLibEthPort.h"
#include "AgtLibVnicStats.h"
#include "CnaEntry.h"
#include "CnaEthPort.h"
#include "FixedText.h"

namespace {

// The line of a PCI function string that getPciFn refuses, as logged.
std::string invalidPciFnLine(const std::string &text)
{
    // The prefix takes 30 of the 127 usable characters, so at most 97 characters of the client's
    // text survive. The return copies the buffer into a string, so nothing points at the local
    // array afterwards.
    char line[128];
    snprintf(line, sizeof line, "Invalid picFN from GUI error: %s", text.c_str());
    return line;
}

// Writes ErrorBadValue when a bandwidth would be cut to the driver's 16 bits.
bool bandwidthsFit(int minBandwidth, int maxBandwidth, Json::Value &result)
{
    // One value that does not fit refuses the pair. On false, the error is already in result and
    // the caller just returns it.
    if (cnaBandwidthFits(minBandwidth) && cnaBandwidthFits(maxBandwidth))
        return true;
    AGT_LOG(AGT_LOG_WARN, "bandwidth %d/%d Mbps is out of range", minBandwidth, maxBandwidth);
    updateErrorDetails(ErrorBadValue(), result);
    return false;
}

}  // namespace

// The MAC and both bandwidths are checked before the one adapter call, so a refused request
// creates nothing.
Json::Value createvNIC(const Json::Value &request)
{
    return agtGuardedEntry("createvNIC", [&] {
        Json::Value result;
        mac_str_t mac;
        // This form fills the fixed-size MAC buffer that is passed on to the adapter call, so no
        // separate copy is needed.
        if (!cnaRequestMac(request, result, mac))
            return result;
        const int minBw = jsonInt(jsonMember(request, "minBandwidth"));
        const int maxBw = jsonInt(jsonMember(request, "maxBandwidth"));
        if (!bandwidthsFit(minBw, maxBw, result))
            return result;
        std::list<std::string> errors;
        const int rc = cna_createvNIC(mac, minBw, maxBw, errors);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "cna_createvNIC returned error: %d", rc);
            ErrorCreatevNIC error;
            error.appendErrorString(getFormatedErrorString(errors));
            updateErrorDetails(error, result);
            return result;
        }
        result["status"] = 0;
        return result;
    });
}

// Checks and deletes entry by entry, with no pass over the whole list first. With a good, a bad
// and another good entry, the first is deleted, the second gives the error and the third is not
// tried. A missing, empty or non-array list answers status 0 without deleting anything.
Json::Value deletevNICs(const Json::Value &request)
{
    return agtGuardedEntry("deletevNICs", [&] {
        Json::Value result;
        mac_str_t mac;
        if (!cnaRequestMac(request, result, mac))
            return result;
        const Json::Value entries = jsonMember(request, "pciFunctionIndices");
        // One list serves all the deletes; it is not cleared here between entries.
        std::list<std::string> errors;
        for (Json::ArrayIndex i = 0; entries.isArray() && i < entries.size(); ++i) {
            const std::string entry = jsonText(entries[i]);
            const int fn = getPciFn(entry);
            if (fn == kAgtNoPciFn) {
                const std::string line = invalidPciFnLine(entry);
                AGT_LOG(AGT_LOG_WARN, "%s", line.c_str());
                ErrorDeletevNICs error;
                // The refused text is appended as a plain line, while an adapter failure below
                // goes through getFormatedErrorString and arrives in brackets.
                error.appendErrorString(line);
                updateErrorDetails(error, result);
                return result;
            }
            const int rc = cna_deletevNIC(mac, fn, errors);
            if (rc != 0) {
                AGT_LOG(AGT_LOG_WARN, "cna_deletevNIC returned error: %d", rc);
                ErrorDeletevNICs error;
                error.appendErrorString(getFormatedErrorString(errors));
                updateErrorDetails(error, result);
                return result;
            }
        }
        result["status"] = 0;
        return result;
    });
}

// Makes two passes over the list: the first judges bandwidths only, the second changes the vNICs
// one by one. A maxBandwidth of 70000 in the third element therefore stops the request with
// nothing changed, but a bad pcifnNumber there is found after the first two have been modified.
Json::Value modifyvNIC(const Json::Value &request)
{
    return agtGuardedEntry("modifyvNIC", [&] {
        Json::Value result;
        std::string text;
        if (!cnaRequestMac(request, result, text, AGT_LOG_ERROR))
            return result;
        mac_str_t mac;
        agtCopyText(mac, text);
        const Json::Value vnics = jsonMember(request, "vNICs");
        // A missing or non-array "vNICs" counts as an empty list: both loops are skipped and the
        // answer is status 0.
        const Json::ArrayIndex n = vnics.isArray() ? vnics.size() : 0;
        // No change at all when any bandwidth would be cut.
        for (Json::ArrayIndex i = 0; i < n; ++i) {
            const Json::Value &v = vnics[i];
            // An element that is not an object is passed over here, and the second pass answers
            // ErrorBadJsonObject when it reaches it.
            if (v.isObject() && !bandwidthsFit(jsonInt(jsonMember(v, "minBandwidth")),
                                               jsonInt(jsonMember(v, "maxBandwidth")), result))
                return result;
        }
        std::list<std::string> lines;
        for (Json::ArrayIndex i = 0; i < n; ++i) {
            const Json::Value &v = vnics[i];
            if (!v.isObject()) {
                AGT_LOG(AGT_LOG_ERROR, "Not an object");
                updateErrorDetails(ErrorBadJsonObject(), result);
                return result;
            }
            const Json::Value &fnValue = jsonMember(v, "pcifnNumber");
            // Tested before the conversion to text, so that a missing or null number answers
            // ErrorBadValue, while a text that getPciFn refuses answers ErrorModifyvNIC.
            if (fnValue.isNull()) {
                AGT_LOG(AGT_LOG_ERROR, "Invalid pcifnNumber");
                updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
            const std::string fnText = jsonText(fnValue);
            const int fn = getPciFn(fnText);
            if (fn == kAgtNoPciFn) {
                const std::string line = invalidPciFnLine(fnText);
                AGT_LOG(AGT_LOG_ERROR, "%s", line.c_str());
                ErrorModifyvNIC error;
                error.appendErrorString(line);
                updateErrorDetails(error, result);
                return result;
            }
            std::string failure;
            // Reads the bandwidths again from the same elements. The first pass has shown that
            // they fit in 16 bits, so this call depends on that pass staying in front of it.
            const int rc = cna_modifyvNIC(mac, fn, jsonInt(jsonMember(v, "minBandwidth")),
                                          jsonInt(jsonMember(v, "maxBandwidth")), failure);
            if (rc != 0) {
                const std::string line = fnText + ": " + failure;
                AGT_LOG(AGT_LOG_ERROR, "%s", line.c_str());
                // Holds one line at most, because the function returns right after the first
                // failure. The list exists because getFormatedErrorString takes one.
                lines.push_back(line);
                ErrorModifyvNIC error;
                error.appendErrorString(getFormatedErrorString(lines));
                updateErrorDetails(error, result);
                return result;
            }
        }
        result["status"] = 0;
        return result;
    });
}

// Shares its error type with the graph variant below, so a client cannot tell from the error code
// which of the two reads failed.
Json::Value getDynamicvNICStatistics(const Json::Value &request)
{
    return cnaReadByMac<ErrorFetchvNICStats>(
        "getDynamicvNICStatistics", "cna_getvNICStatistics", request,
        [](const char *mac, Json::Value &rows) { return cna_getvNICStatistics(mac, rows); });
}

// Differs from getDynamicvNICStatistics in the names and in the adapter call that fills the rows.
Json::Value getDynamicvNICStatisticsForGraph(const Json::Value &request)
{
    return cnaReadByMac<ErrorFetchvNICStats>("getDynamicvNICStatisticsForGraph",
                                             "cna_getvNICStatisticsForGraph", request,
                                             [](const char *mac, Json::Value &rows) {
                                                 return cna_getvNICStatisticsForGraph(mac, rows);
                                             });
}

// Passes the error list through to the adapter call, as the Ethernet port counter reset does, so
// its failure lines can reach the client.
Json::Value resetvNICStatistics(const Json::Value &request)
{
    return cnaResetByMac<ErrorResetvNICStats>("resetvNICStatistics", "cna_resetvNICStatistics",
                                              request, true,
                                              [](const char *mac, std::list<std::string> &errors) {
                                                  return cna_resetvNICStatistics(mac, errors);
                                              });
}
