/*
 * Answers a request for an adapter's PCI functions with two lists, the active layout and the
 * configured one. One adapter_getPciFunctionsInfo call fills both, and getPciFnObj turns each into
 * a JSON array of the same shape. A bad index or a failed call gives an error object with neither
 * list.
 */
#include "HbaPciFn.h"

#include <cstring>
#include <list>
#include <string>
#include <utility>

#include "AgtLibEntry.h"
#include "AgtLibPciFn.h"
#include "JsonValues.h"
#include "HbaAdapter.h"
#include "HbaAgentError.h"

// Appends to `value` and never clears it, so the caller has to pass a fresh one for each list.
void getPciFnObj(const std::list<adapterPciFnInfo_t> &list, Json::Value &value)
{
    for (const adapterPciFnInfo_t &r : list) {
        Json::Value o;
        // strnlen stops at the array size, so a text that fills its array without a terminator is
        // copied whole and not read past its end.
        o["pciFunction"_key] = std::string(r.pfn, strnlen(r.pfn, sizeof r.pfn));
        o["portNumber"_key] = r.portId;
        o["portType"_key] = std::string(r.type, strnlen(r.type, sizeof r.type));
        o["qPairs"_key] = r.qPairs;
        o["msiXResources"_key] = r.vectors;
        o["optionRomEnabled"_key] = r.optRom;
        o["sriovCapable"_key] = r.sriov;
        o["maxVFs"_key] = r.maxVf;
        o["activeVFs"_key] = r.activeVf;
        o["minBandwidth"_key] = r.minBandwidth;
        o["maxBandwidth"_key] = r.maxBandwidth;
        o["pciFunctionEnable"_key] = r.pciFnEnable;
        value.append(std::move(o));
    }
}

Json::Value getAdapterPciFnData(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterPciFnData", [&] {
        Json::Value result;
        const auto req = agtReadRequest(request, {agtIndexField("indexStr", "Invalid MAC: %s",
                                                                "Invalid WWN: %s", AGT_LOG_ERROR)});
        if (!req.ok())
            return req.error;
        std::string s = req[0].text;
        std::list<adapterPciFnInfo_t> active, configured;
        // Both lists depend on this one return value: a nonzero one drops them together.
        if (adapter_getPciFunctionsInfo(s.c_str(), active, configured) != 0) {
            updateErrorDetails(ErrorAdapterPciFn(), result);
            return result;
        }
        // A layout without records leaves its member null.
        Json::Value a, c;
        getPciFnObj(active, a);
        getPciFnObj(configured, c);
        result["activePciFunctions"_key] = std::move(a);
        result["configuredPciFunctions"_key] = std::move(c);
        return result;
    });
}
