// Full discovery over 128 simulated IOCs: time per IOC, driver commands and
// configuration-store rewrites per scan (a rescan of a known host, and the
// first scan, which registers every IOC).
//
//   build/bench/discovery/discovery_bench
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <string>

#include "generated_topology.h"
#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtsim_testing.h"

namespace {

// 32 converged adapters, each with two FCoE and two Ethernet functions.
std::string topology_128()
{
    return generatedTopology(128, true);
}

void BM_Rescan128(benchmark::State &state)
{
    qvtsim::SimRoot sim(topology_128());
    sim.activate();

    // A first scan registers the IOCs; then one counted rescan: driver
    // commands from the journal, rewrites from the store.
    qvtl_adapter_scan();
    sim.clear_journal();
    unsigned long rewrites0 = qvtl_config_rewrite_count();
    int adapters = qvtl_adapter_scan();
    size_t commands = sim.journal().size();
    unsigned long rewrites = qvtl_config_rewrite_count() - rewrites0;
    int iocs = qvtl_ioc_get_num();
    if (adapters != 32 || iocs != 128) {
        state.SkipWithError("discovery did not find the 32 adapters and 128 IOCs");
        return;
    }
    qvtsim::set_journal_enabled(sim.root(), false);

    for (auto _ : state)
        benchmark::DoNotOptimize(qvtl_adapter_scan());

    qvtl_adapter_free();
    state.counters["iocs"] = iocs;
    state.counters["time_per_ioc"] = benchmark::Counter(
        (double)iocs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["driver_cmds_per_scan"] = (double)commands;
    state.counters["cfg_rewrites_per_scan"] = (double)rewrites;
}
BENCHMARK(BM_Rescan128)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first discovery on a host: every IOC is registered in an empty
// configuration store, one rewrite each.
void BM_FirstDiscovery128(benchmark::State &state)
{
    qvtsim::SimRoot sim(topology_128());
    sim.activate();
    qvtsim::set_journal_enabled(sim.root(), false);
    const std::string conf = sim.path("/etc/qvt.conf");
    unsigned long rewrites = 0;
    int scans = 0;
    for (auto _ : state) {
        state.PauseTiming();
        remove(conf.c_str());
        unsigned long before = qvtl_config_rewrite_count();
        state.ResumeTiming();
        benchmark::DoNotOptimize(qvtl_adapter_scan());
        rewrites += qvtl_config_rewrite_count() - before;
        scans++;
    }
    qvtl_adapter_free();
    state.counters["time_per_ioc"] = benchmark::Counter(
        128.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cfg_rewrites_per_scan"] = scans ? (double)rewrites / scans : 0;
}
BENCHMARK(BM_FirstDiscovery128)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
