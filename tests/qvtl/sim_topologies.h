// Small topologies for simulator-backed tests.
#ifndef TESTS_QVTL_SIM_TOPOLOGIES_H
#define TESTS_QVTL_SIM_TOPOLOGIES_H

#include <json/json.h>

#include <cstdio>
#include <string>

namespace simtopo {

// Builds the JSON text that describes a set of adapters and their functions. A test makes an
// adapter value, adds functions to it in place, and passes the finished values to the topology
// call, which copies them, so functions added afterwards do not show in the text. Port and node
// names draw on one counter shared by all topologies in the process.
inline std::string text(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

inline std::string wwn(unsigned adapter, unsigned fn, unsigned kind = 0x20)
{
    char s[32];
    snprintf(s, sizeof s, "%02x:00:0a:7e:51:%02x:%02x:%02x", kind, adapter & 0xff, (fn >> 8) & 0xff,
             fn & 0xff);
    return s;
}

inline Json::Value adapter(const std::string &serial, const std::string &pci,
                           const std::string &name = "")
{
    Json::Value a;
    a["serial"] = serial;
    a["pci"] = pci;
    a["name"] = name.empty() ? "name-" + serial : name;
    a["functions"] = Json::Value(Json::arrayValue);
    return a;
}

// Adds a function: type "fc", "fcoe" or "eth"; host -1 leaves an FC
// function without its SCSI host entry.
inline Json::Value &add_fn(Json::Value &ad, const std::string &pci, const std::string &type,
                           unsigned port, int host = -1, const std::string &node = "chr")
{
    static unsigned serial = 0;
    Json::Value f;
    f["pci"] = pci;
    f["type"] = type;
    f["port"] = port;
    if (type != "eth") {
        f["host"] = host;
        f["node"] = node;
        // The counter goes up here and is reused below, so both names of a function end alike: the
        // first gets 20:00:0a:7e:51:01:00:01 and 10:00:0a:7e:51:01:00:01.
        f["pwwn"] = wwn(1, ++serial, 0x20);
        f["nwwn"] = wwn(1, serial, 0x10);
    }
    return ad["functions"].append(f);
}

inline std::string topology(std::initializer_list<Json::Value> adapters)
{
    Json::Value t;
    t["adapters"] = Json::Value(Json::arrayValue);
    for (const Json::Value &a : adapters)
        t["adapters"].append(a);
    return text(t);
}

}  // namespace simtopo

#endif
