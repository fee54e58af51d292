// Start of the agent library (discovery and the inventory build) over 2, 16
// and 128 simulated IOCs, and the adapter summary over the same.
//
//   build/bench/agent_lib/agent_lib_bench
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <string>

#include "AgtLibInit.h"
#include "HbaAdapter.h"
#include "qvtsim_testing.h"

namespace {

// Converged adapters with an FCoE and an Ethernet function on each of two
// ports: four IOCs an adapter (a single FC adapter for 2 IOCs).
std::string topology(int iocs)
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
                fn["node"] = "chr";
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

Json::Value appId()
{
    Json::Value r;
    r["appId"] = 1;
    return r;
}

void BM_InitHbaLib(benchmark::State &state)
{
    qvtsim::SimRoot sim(topology(static_cast<int>(state.range(0))));
    sim.activate();
    for (auto _ : state) {
        Json::Value r = init_hba_lib(appId());
        benchmark::DoNotOptimize(r);
    }
    state.counters["adapters"] = getGlobalInfo(Json::Value())["numOfAdapters"].asInt();
    free_hba_lib();
}
BENCHMARK(BM_InitHbaLib)->Arg(2)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_GlobalInfo(benchmark::State &state)
{
    qvtsim::SimRoot sim(topology(static_cast<int>(state.range(0))));
    sim.activate();
    init_hba_lib(appId());
    for (auto _ : state) {
        Json::Value r = getGlobalInfo(Json::Value());
        benchmark::DoNotOptimize(r);
    }
    free_hba_lib();
}
BENCHMARK(BM_GlobalInfo)->Arg(2)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
