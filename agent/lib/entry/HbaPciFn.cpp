#include "HbaPciFn.h"

#include <list>
#include <string>

#include "AgtLibEntry.h"
#include "AgtLibPciFn.h"
#include "JsonValues.h"
#include "HbaAdapter.h"
#include "HbaAgentError.h"

Json::Value getAdapterPciFnData(const Json::Value &request)
{
    return agtGuardedEntry("getAdapterPciFnData", [&] {
        Json::Value result;
        std::string s = jsonText(jsonMember(request, "indexStr"));
        if (!checkIndexStr(s, result, "Invalid MAC: %s", "Invalid WWN: %s"))
            return result;
        std::list<adapterPciFnInfo_t> active, configured;
        if (adapter_getPciFunctionsInfo(s.c_str(), active, configured) != 0) {
            updateErrorDetails(ErrorAdapterPciFn(), result);
            return result;
        }
        // A layout without records leaves its member null.
        Json::Value a, c;
        getPciFnObj(active, a);
        getPciFnObj(configured, c);
        result["activePciFunctions"] = a;
        result["configuredPciFunctions"] = c;
        return result;
    });
}
