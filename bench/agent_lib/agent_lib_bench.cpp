// Start of the agent library (discovery and the inventory build) over 2, 16,
// 128 and 512 simulated IOCs, and the adapter summary over the same. The
// "time_per_ioc" counter is the start's time divided by the simulated IOCs,
// which stays flat while discovery is linear; "iocs_found" is how many of
// them discovery kept.
//
//   build/bench/agent_lib/agent_lib_bench
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <string>

#include "AgtLibInit.h"
#include "HbaAdapter.h"
#include "qvtl_discovery.h"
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
    // The host's PCI function map holds 128 entries, so discovery keeps at
    // most 128 of the simulated IOCs; the scan still reads every one.
    state.counters["iocs_found"] = qvtl_ioc_get_num();
    // Seconds per simulated IOC: the inverse of IOCs started per second.
    state.counters["time_per_ioc"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    free_hba_lib();
}
BENCHMARK(BM_InitHbaLib)->Arg(2)->Arg(16)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_GlobalInfo)->Arg(2)->Arg(16)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
