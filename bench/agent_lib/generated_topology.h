// Generated simulator topologies for the benchmarks: converged adapters with
// an FCoE and an Ethernet function on each of two ports, four IOCs an
// adapter (a single FC adapter below 4 IOCs).
#ifndef BENCH_AGENT_LIB_GENERATED_TOPOLOGY_H
#define BENCH_AGENT_LIB_GENERATED_TOPOLOGY_H

#include <json/json.h>

#include <cstdio>
#include <string>

// The topology of `iocs` simulated IOCs as JSON text. Storage functions are
// reached through the FC driver's character device, or with `mixedNodes`
// every adapter's first one through its FC transport bsg node.
inline std::string generatedTopology(int iocs, bool mixedNodes = false)
{
    Json::Value t;
    int adapters = iocs < 4 ? 1 : iocs / 4;
    for (int a = 0; a < adapters; a++) {
        char serial[16], pci[32], w[32];
        snprintf(serial, sizeof serial, "QVB%07d", a);
        snprintf(pci, sizeof pci, "0000:%02x:00.0", 0x20 + a);
        Json::Value ad;
        ad["serial"] = serial;
        ad["pci"] = pci;
        int fns = iocs < 4 ? iocs : 4;
        for (int f = 0; f < fns; f++) {
            Json::Value fn;
            snprintf(pci, sizeof pci, "0000:%02x:00.%d", 0x20 + a, f);
            fn["pci"] = pci;
            fn["port"] = f % 2;
            bool storage = iocs < 4 || f < 2;
            fn["type"] = iocs < 4 ? "fc" : storage ? "fcoe" : "eth";
            if (storage) {
                fn["host"] = 10 + a * 2 + f;
                fn["node"] = mixedNodes && f == 0 ? "bsg" : "chr";
                snprintf(w, sizeof w, "20:00:0a:7e:51:%02x:00:%02x", a, f);
                fn["pwwn"] = w;
                snprintf(w, sizeof w, "10:00:0a:7e:51:%02x:00:%02x", a, f);
                fn["nwwn"] = w;
            }
            ad["functions"].append(fn);
        }
        t["adapters"].append(ad);
    }
    return Json::writeString(Json::StreamWriterBuilder(), t);
}

#endif
