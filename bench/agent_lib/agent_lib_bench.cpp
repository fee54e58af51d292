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
#include "generated_topology.h"
#include "qvtl_discovery.h"
#include "qvtsim_testing.h"

namespace {

Json::Value appId()
{
    Json::Value r;
    r["appId"] = 1;
    return r;
}

void BM_InitHbaLib(benchmark::State &state)
{
    qvtsim::SimRoot sim(generatedTopology(static_cast<int>(state.range(0))));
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
    qvtsim::SimRoot sim(generatedTopology(static_cast<int>(state.range(0))));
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
