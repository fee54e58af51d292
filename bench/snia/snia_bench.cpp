// The HBA API library's load, enumeration and adapter attributes over 4, 16,
// 128 and 512 simulated IOCs (generated converged-adapter topologies), as an
// OEM client calls them: load, count, then name, open, attributes and close
// of every adapter, then free. The "time_per_ioc" counter is that time over
// the simulated IOCs, flat while the library stays linear in IOCs.
//
//   build/bench/snia/snia_bench
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include "generated_topology.h"
#include "qvtsim_testing.h"
#include "wmxfc_hbaapi.h"

namespace {

// The library's OEM functions, loaded afresh on one simulated root (the
// library reads its root at its first use).
struct Library {
    void *handle = nullptr;
    decltype(&WMXFC_LoadLibrary) load = nullptr;
    decltype(&WMXFC_FreeLibrary) free = nullptr;
    decltype(&WMXFC_GetNumberOfAdapters) count = nullptr;
    decltype(&WMXFC_GetAdapterName) name = nullptr;
    decltype(&WMXFC_OpenAdapter) open = nullptr;
    decltype(&WMXFC_CloseAdapter) close = nullptr;
    decltype(&WMXFC_GetAdapterAttributes) attributes = nullptr;

    explicit Library(const qvtsim::SimRoot &sim)
    {
        setenv("QVT_ROOT", sim.root().c_str(), 1);
        setenv("QVT_PLATFORM", qvtsim::SimRoot::library(), 1);
        handle = dlopen(QVTHBAAPI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        bind(load, "WMXFC_LoadLibrary");
        bind(free, "WMXFC_FreeLibrary");
        bind(count, "WMXFC_GetNumberOfAdapters");
        bind(name, "WMXFC_GetAdapterName");
        bind(open, "WMXFC_OpenAdapter");
        bind(close, "WMXFC_CloseAdapter");
        bind(attributes, "WMXFC_GetAdapterAttributes");
    }
    ~Library()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    bool ready() const
    {
        return handle && load && free && count && name && open && close && attributes;
    }

    template <typename F>
    void bind(F &f, const char *symbol)
    {
        f = reinterpret_cast<F>(dlsym(handle, symbol));
    }
};

void BM_SniaEnumerate(benchmark::State &state)
{
    const int iocs = static_cast<int>(state.range(0));
    qvtsim::SimRoot sim(generatedTopology(iocs));
    Library hba(sim);
    if (!hba.ready()) {
        state.SkipWithError("the HBA API library cannot be loaded");
        return;
    }
    // The first load registers every adapter and IOC in the configuration
    // store; the figure is the load of a host already known.
    if (hba.load() == HBA_STATUS_OK)
        hba.free();
    HBA_UINT32 adapters = 0;
    for (auto _ : state) {
        if (hba.load() != HBA_STATUS_OK) {
            state.SkipWithError("WMXFC_LoadLibrary failed");
            break;
        }
        adapters = hba.count();
        for (HBA_UINT32 i = 0; i < adapters; i++) {
            char name[256] = "";
            if (hba.name(i, name) != HBA_STATUS_OK)
                continue;
            HBA_HANDLE h = hba.open(name);
            WMXFC_ADAPTERATTRIBUTES attributes;
            benchmark::DoNotOptimize(hba.attributes(h, &attributes));
            hba.close(h);
        }
        hba.free();
    }
    state.counters["adapters"] = adapters;
    state.counters["time_per_ioc"] = benchmark::Counter(
        static_cast<double>(iocs),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SniaEnumerate)->Arg(4)->Arg(16)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
