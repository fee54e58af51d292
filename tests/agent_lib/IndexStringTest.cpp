// Index strings at the JSON entry points: only the exact WWN or MAC text names
// an adapter or port. The empty text, and a text that holds a NUL (as a JSON
// string may: "...\u0000junk"), name nothing, even where the part before the
// NUL is a known WWN or MAC.
#include <string>

#include "HbaAdapter.h"
#include "HbaIoc.h"
#include "HbaPort.h"
#include "SimFixture.h"

namespace {

using IndexStrings = AgentSim;

using Entry = Json::Value (*)(const Json::Value &);

// A short account of a result: "#code" for an error object, the adapter id,
// "n=<count>" for index strings, else "ok" or "null".
std::string outcome(const Json::Value &r)
{
    if (!r.isObject())
        return r.isNull() ? "null" : "ok";
    if (r.isMember("error"))
        return "#" + std::to_string(r["error"]["code"].asInt());
    if (r.isMember("adapterId"))
        return std::to_string(r["adapterId"].asUInt());
    if (r.isMember("indexStrings"))
        return "n=" + std::to_string(r["indexStrings"].size());
    return r.isNull() ? "null" : "ok";
}

// The known text followed by a NUL and more characters.
std::string withNul(const char *known)
{
    return std::string(known) + std::string("\0junk", 5);
}

TEST_F(IndexStrings, OnlyTheExactTextNamesSomething)
{
    const char *adapterWwn = "10:00:0A:7E:51:00:01:00";
    const char *portWwn = "20:00:0A:7E:51:00:01:01";
    const char *adapterMac = "0A:7E:51:00:02:90";
    const char *portMac = "0A:7E:51:00:02:21";
    struct Row {
        const char *name;
        Entry entry;
        const char *key;
        const char *known;
        const char *hit;   // outcome for the known text
        const char *miss;  // outcome for the known text + NUL + junk, and for ""
    } rows[] = {
        {"getAdapterId wwn", getAdapterId, "indexStr", adapterWwn, "1", "0"},
        {"getAdapterId mac", getAdapterId, "indexStr", adapterMac, "2", "0"},
        {"getAdapterIdByPort wwn", getAdapterIdByPort, "indexStr", portWwn, "1", "0"},
        {"getAdapterIdByPort mac", getAdapterIdByPort, "indexStr", portMac, "2", "0"},
        {"getHbaByWwn", getHbaByWwn, "wwn", adapterWwn, "ok", "#1001"},
        {"getHbaByMac", getHbaByMac, "mac", adapterMac, "ok", "#1001"},
        {"getFcPhyPortIndicesByAdapter", getFcPhyPortIndicesByAdapter, "indexStr", adapterWwn,
         "n=2", "#52"},
        {"getEthPhyPortIndicesByAdapter", getEthPhyPortIndicesByAdapter, "indexStr", adapterMac,
         "n=2", "#52"},
        {"getAdvAdapterData", getAdvAdapterData, "indexStr", adapterWwn, "ok", "#52"},
        {"getPortByWwn wwn", getPortByWwn, "wwn", portWwn, "ok", "#52"},
        {"getPortByWwn mac", getPortByWwn, "mac", portMac, "ok", "#56"},
        {"getDynamicIocStatistics", getDynamicIocStatistics, "pwwn", portWwn, "ok", "#52"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(outcome(r.entry(request(r.key, r.known))), r.hit);
        EXPECT_EQ(outcome(r.entry(request(r.key, withNul(r.known)))), r.miss);
        EXPECT_EQ(outcome(r.entry(request(r.key, ""))), r.miss);
    }
}

}  // namespace
