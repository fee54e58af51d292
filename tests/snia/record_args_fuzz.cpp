// The HBA API library as a client calls it, with the record and buffer
// arguments a client hands over taken from the input: request frames, buffer
// and record sizes, entry counts of mapping, binding and event records,
// SCSI ids, RNID management records, handles, port indexes and WWNs. The
// library runs over simulated adapters (the lab topology) and is loaded once;
// the simulated root is put back after an input that changed it.
//
// Every buffer is allocated exactly as large as the call is told, so a write
// or read past it is caught. The input is a sequence of calls: a byte picks
// the call, further bytes its arguments.
#include <dlfcn.h>
#include <stdlib.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../common/FuzzScratch.h"
#include "../common/LabTopology.h"
#include "../common/TreeSnapshot.h"
#include "qvt_hbaapi.h"
#include "qvtsim_testing.h"
#include "sim_shared.h"
#include "wmxfc_hbaapi.h"

namespace {

struct Library {
    std::unique_ptr<qvtsim::SimRoot> sim;
    std::unique_ptr<qvttest::TreeSnapshot> files;
    qvtsim::SharedArea shared;
    HBA_ENTRYPOINTSV2 hba = {};
    HBA_STATUS (*oemAttributes)(HBA_HANDLE, WMXFC_ADAPTERATTRIBUTES *) = nullptr;
    std::vector<HBA_HANDLE> handles;
    std::vector<HBA_WWN> wwns;  // the ports', nodes' and remote ports' WWNs
};
Library *g_lib;

void noAdapterEvent(void *, HBA_WWN, HBA_UINT32) {}
void noPortEvent(void *, HBA_WWN, HBA_UINT32, HBA_UINT32) {}
void noTargetEvent(void *, HBA_WWN, HBA_WWN, HBA_UINT32) {}
void noLinkEvent(void *, HBA_WWN, HBA_UINT32, void *, HBA_UINT32) {}

// A handle of an opened adapter, mostly; sometimes any number.
HBA_HANDLE handle(FuzzedDataProvider &in)
{
    uint8_t pick = in.ConsumeIntegral<uint8_t>();
    if (pick < 240 && !g_lib->handles.empty())
        return g_lib->handles[pick % g_lib->handles.size()];
    return in.ConsumeIntegral<HBA_HANDLE>();
}

// A WWN of the adapters, mostly; sometimes any eight bytes.
HBA_WWN wwn(FuzzedDataProvider &in)
{
    uint8_t pick = in.ConsumeIntegral<uint8_t>();
    if (pick < 224 && !g_lib->wwns.empty())
        return g_lib->wwns[pick % g_lib->wwns.size()];
    HBA_WWN w;
    for (uint8_t &b : w.wwn)
        b = in.ConsumeIntegral<uint8_t>();
    return w;
}

// A buffer of a size the input chooses (at most 4096 bytes), filled from it.
std::vector<uint8_t> buffer(FuzzedDataProvider &in)
{
    std::vector<uint8_t> b(in.ConsumeIntegralInRange<size_t>(0, 4096));
    std::vector<uint8_t> fill = in.ConsumeBytes<uint8_t>(b.size());
    std::copy(fill.begin(), fill.end(), b.begin());
    return b;
}

// Storage for a record `Rec` whose last member is an array of `Entry`,
// with room for exactly `count` entries (the record declares one).
template <class Rec, class Entry>
std::vector<uint8_t> counted(uint32_t count)
{
    size_t bytes = sizeof(Rec) - sizeof(Entry) + sizeof(Entry) * count;
    return std::vector<uint8_t>(bytes < sizeof(Rec) ? sizeof(Rec) : bytes, 0);
}

template <class T>
T record(FuzzedDataProvider &in)
{
    T r;
    std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sizeof r);
    bytes.resize(sizeof r);
    memcpy(&r, bytes.data(), sizeof r);
    return r;
}

void oneCall(FuzzedDataProvider &in)
{
    HBA_ENTRYPOINTSV2 &hba = g_lib->hba;
    HBA_ADAPTERATTRIBUTES adapter;
    HBA_PORTATTRIBUTES port;
    HBA_UINT32 size;
    HBA_UINT8 status;
    switch (in.ConsumeIntegralInRange<int>(0, 27)) {
    case 0: {
        char name[256];
        hba.GetAdapterNameHandler(in.ConsumeIntegralInRange<HBA_UINT32>(0, 16), name);
        break;
    }
    case 1: {
        HBA_HANDLE opened = 0;
        if (hba.OpenAdapterByWWNHandler(&opened, wwn(in)) == HBA_STATUS_OK)
            hba.CloseAdapterHandler(opened);
        break;
    }
    case 2:
        hba.GetAdapterAttributesHandler(handle(in), &adapter);
        break;
    case 3:
        hba.GetAdapterPortAttributesHandler(handle(in), in.ConsumeIntegral<HBA_UINT32>(), &port);
        break;
    case 4: {
        HBA_PORTSTATISTICS stats;
        hba.GetPortStatisticsHandler(handle(in), in.ConsumeIntegral<HBA_UINT32>(), &stats);
        break;
    }
    case 5: {
        HBA_HANDLE h = handle(in);
        HBA_UINT32 p = in.ConsumeIntegralInRange<HBA_UINT32>(0, 3);
        hba.GetDiscoveredPortAttributesHandler(h, p, in.ConsumeIntegral<HBA_UINT32>(), &port);
        break;
    }
    case 6: {
        HBA_HANDLE h = handle(in);
        hba.GetPortAttributesByWWNHandler(h, wwn(in), &port);
        break;
    }
    case 7: {
        HBA_HANDLE h = handle(in);
        std::vector<uint8_t> req = buffer(in), rsp = buffer(in);
        hba.SendCTPassThruHandler(h, req.data(), (HBA_UINT32)req.size(), rsp.data(),
                                  (HBA_UINT32)rsp.size());
        break;
    }
    case 8: {
        HBA_HANDLE h = handle(in);
        HBA_WWN w = wwn(in);
        std::vector<uint8_t> req = buffer(in), rsp = buffer(in);
        size = (HBA_UINT32)rsp.size();
        hba.SendCTPassThruV2Handler(h, w, req.data(), (HBA_UINT32)req.size(), rsp.data(), &size);
        break;
    }
    case 9: {
        HBA_HANDLE h = handle(in);
        uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 64);
        auto m = counted<HBA_FCPTARGETMAPPING, HBA_FCPSCSIENTRY>(n);
        reinterpret_cast<HBA_FCPTARGETMAPPING *>(m.data())->NumberOfEntries = n;
        hba.GetFcpTargetMappingHandler(h, reinterpret_cast<HBA_FCPTARGETMAPPING *>(m.data()));
        break;
    }
    case 10: {
        HBA_HANDLE h = handle(in);
        HBA_WWN w = wwn(in);
        uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 64);
        auto m = counted<HBA_FCPTARGETMAPPINGV2, HBA_FCPSCSIENTRYV2>(n);
        reinterpret_cast<HBA_FCPTARGETMAPPINGV2 *>(m.data())->NumberOfEntries = n;
        hba.GetFcpTargetMappingV2Handler(h, w,
                                         reinterpret_cast<HBA_FCPTARGETMAPPINGV2 *>(m.data()));
        break;
    }
    case 11: {
        HBA_HANDLE h = handle(in);
        uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 64);
        auto b = counted<HBA_FCPBINDING, HBA_FCPBINDINGENTRY>(n);
        reinterpret_cast<HBA_FCPBINDING *>(b.data())->NumberOfEntries = n;
        hba.GetFcpPersistentBindingHandler(h, reinterpret_cast<HBA_FCPBINDING *>(b.data()));
        break;
    }
    case 12: {
        HBA_HANDLE h = handle(in);
        HBA_UINT32 n = in.ConsumeIntegralInRange<HBA_UINT32>(0, 64);
        std::vector<HBA_EVENTINFO> events(n ? n : 1);
        hba.GetEventBufferHandler(h, events.data(), &n);
        break;
    }
    case 13: {
        HBA_HANDLE h = handle(in);
        HBA_MGMTINFO info = record<HBA_MGMTINFO>(in);
        hba.SetRNIDMgmtInfoHandler(h, &info);
        hba.GetRNIDMgmtInfoHandler(h, &info);
        break;
    }
    case 14: {
        HBA_HANDLE h = handle(in);
        HBA_WWN w = wwn(in);
        HBA_WWNTYPE type = (HBA_WWNTYPE)in.ConsumeIntegralInRange<int>(0, 1);
        std::vector<uint8_t> rsp = buffer(in);
        size = (HBA_UINT32)rsp.size();
        hba.SendRNIDHandler(h, w, type, rsp.data(), &size);
        break;
    }
    case 15: {
        HBA_HANDLE h = handle(in);
        HBA_WWN port = wwn(in), dest = wwn(in);
        HBA_UINT32 fcid = in.ConsumeIntegral<HBA_UINT32>();
        HBA_UINT32 format = in.ConsumeIntegral<uint8_t>();
        std::vector<uint8_t> rsp = buffer(in);
        size = (HBA_UINT32)rsp.size();
        hba.SendRNIDV2Handler(h, port, dest, fcid, format, rsp.data(), &size);
        break;
    }
    case 16:
    case 17:
    case 18: {
        const int which = in.ConsumeIntegralInRange<int>(0, 2);
        HBA_HANDLE h = handle(in);
        HBA_WWN port = wwn(in), target = wwn(in);
        HBA_UINT64 lun = in.ConsumeIntegral<HBA_UINT64>();
        uint8_t b1 = in.ConsumeIntegral<uint8_t>(), b2 = in.ConsumeIntegral<uint8_t>();
        std::vector<uint8_t> rsp = buffer(in), sense = buffer(in);
        size = (HBA_UINT32)rsp.size();
        HBA_UINT32 senseSize = (HBA_UINT32)sense.size();
        if (which == 0)
            hba.ScsiInquiryV2Handler(h, port, target, lun, b1, b2, rsp.data(), &size, &status,
                                     sense.data(), &senseSize);
        else if (which == 1)
            hba.ScsiReportLUNsV2Handler(h, port, target, rsp.data(), &size, &status, sense.data(),
                                        &senseSize);
        else
            hba.ScsiReadCapacityV2Handler(h, port, target, lun, rsp.data(), &size, &status,
                                          sense.data(), &senseSize);
        break;
    }
    case 19: {
        const int which = in.ConsumeIntegralInRange<int>(0, 2);
        HBA_HANDLE h = handle(in);
        HBA_WWN target = wwn(in);
        HBA_UINT64 lun = in.ConsumeIntegral<HBA_UINT64>();
        uint8_t evpd = in.ConsumeIntegral<uint8_t>();
        HBA_UINT32 page = in.ConsumeIntegral<uint8_t>();
        std::vector<uint8_t> rsp = buffer(in), sense = buffer(in);
        if (which == 0)
            hba.ScsiInquiryHandler(h, target, lun, evpd, page, rsp.data(), (HBA_UINT32)rsp.size(),
                                   sense.data(), (HBA_UINT32)sense.size());
        else if (which == 1)
            hba.ReportLUNsHandler(h, target, rsp.data(), (HBA_UINT32)rsp.size(), sense.data(),
                                  (HBA_UINT32)sense.size());
        else
            hba.ReadCapacityHandler(h, target, lun, rsp.data(), (HBA_UINT32)rsp.size(),
                                    sense.data(), (HBA_UINT32)sense.size());
        break;
    }
    case 20: {
        HBA_HANDLE h = handle(in);
        HBA_WWN w = wwn(in);
        HBA_BIND_CAPABILITY flags = in.ConsumeIntegral<HBA_BIND_CAPABILITY>();
        hba.GetBindingCapabilityHandler(h, w, &flags);
        hba.GetBindingSupportHandler(h, w, &flags);
        hba.SetBindingSupportHandler(h, w, in.ConsumeIntegral<HBA_BIND_CAPABILITY>());
        break;
    }
    case 21: {
        HBA_HANDLE h = handle(in);
        HBA_WWN w = wwn(in);
        uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 16);
        auto b = counted<HBA_FCPBINDING2, HBA_FCPBINDINGENTRY2>(n);
        std::vector<uint8_t> fill = in.ConsumeBytes<uint8_t>(b.size());
        std::copy(fill.begin(), fill.end(), b.begin());
        auto *binding = reinterpret_cast<HBA_FCPBINDING2 *>(b.data());
        binding->NumberOfEntries = n;
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            hba.SetPersistentBindingV2Handler(h, w, binding);
            break;
        case 1:
            hba.GetPersistentBindingV2Handler(h, w, binding);
            break;
        case 2:
            hba.RemovePersistentBindingHandler(h, w, binding);
            break;
        default:
            hba.RemoveAllPersistentBindingsHandler(h, w);
            break;
        }
        break;
    }
    case 22: {
        HBA_HANDLE h = handle(in);
        HBA_WWN port = wwn(in), other = wwn(in);
        HBA_UINT32 a = in.ConsumeIntegral<HBA_UINT32>(), b = in.ConsumeIntegral<HBA_UINT32>();
        const int which = in.ConsumeIntegralInRange<int>(0, 4);
        HBA_WWN object = wwn(in);
        std::vector<uint8_t> rsp = buffer(in);
        size = (HBA_UINT32)rsp.size();
        if (which == 0)
            hba.SendRPLHandler(h, port, other, a, b, rsp.data(), &size);
        else if (which == 1)
            hba.SendRPSHandler(h, port, other, a, object, b, rsp.data(), &size);
        else if (which == 2)
            hba.SendSRLHandler(h, port, other, a, rsp.data(), &size);
        else if (which == 3)
            hba.SendLIRRHandler(h, port, other, (HBA_UINT8)a, (HBA_UINT8)b, rsp.data(), &size);
        else
            hba.SendRLSHandler(h, port, other, rsp.data(), &size);
        break;
    }
    case 23: {
        HBA_HANDLE h = handle(in);
        HBA_WWN w = wwn(in);
        HBA_FC4STATISTICS stats;
        hba.GetFC4StatisticsHandler(h, w, in.ConsumeIntegral<uint8_t>(), &stats);
        HBA_SCSIID id = record<HBA_SCSIID>(in);  // its device name need not end
        hba.GetFCPStatisticsHandler(h, &id, &stats);
        break;
    }
    case 24: {
        HBA_CALLBACKHANDLE cb = nullptr;
        HBA_HANDLE h = handle(in);
        HBA_WWN port = wwn(in), target = wwn(in);
        HBA_STATUS st = HBA_STATUS_ERROR;
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            st = hba.RegisterForAdapterAddEventsHandler(noAdapterEvent, nullptr, &cb);
            break;
        case 1:
            st = hba.RegisterForAdapterEventsHandler(noAdapterEvent, nullptr, h, &cb);
            break;
        case 2:
            st = hba.RegisterForAdapterPortEventsHandler(noPortEvent, nullptr, h, port, &cb);
            break;
        case 3:
            st = hba.RegisterForAdapterPortStatEventsHandler(noAdapterEvent, nullptr, h, port,
                                                             record<HBA_PORTSTATISTICS>(in),
                                                             in.ConsumeIntegral<HBA_UINT32>(), &cb);
            break;
        case 4:
            st = hba.RegisterForTargetEventsHandler(noTargetEvent, nullptr, h, port, target, &cb,
                                                    in.ConsumeIntegral<uint8_t>());
            break;
        default: {
            std::vector<uint8_t> rli = buffer(in);
            st = hba.RegisterForLinkEventsHandler(noLinkEvent, nullptr, rli.data(),
                                                  (HBA_UINT32)rli.size(), h, &cb);
            break;
        }
        }
        if (st == HBA_STATUS_OK)
            hba.RemoveCallbackHandler(cb);
        break;
    }
    case 25: {
        HBA_HANDLE h = handle(in);
        hba.RefreshInformationHandler(h);
        hba.ResetStatisticsHandler(h, in.ConsumeIntegral<HBA_UINT32>());
        break;
    }
    case 26: {
        WMXFC_ADAPTERATTRIBUTES oem;
        g_lib->oemAttributes(handle(in), &oem);
        break;
    }
    default: {
        HBA_LIBRARYATTRIBUTES attributes;
        hba.GetVendorLibraryAttributesHandler(&attributes);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvttest::dropStandardOutput();  // the access library prints some refusals there
    g_lib = new Library;
    g_lib->sim.reset(new qvtsim::SimRoot(qvttest::quietLabTopology()));
    if (!g_lib->shared.map(g_lib->sim->root()))
        abort();
    setenv("QVT_ROOT", g_lib->sim->root().c_str(), 1);
    setenv("QVT_PLATFORM", qvtsim::SimRoot::library(), 1);
    void *lib = dlopen(QVTHBAAPI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    auto reg = lib ? reinterpret_cast<HBARegisterLibraryV2Func>(dlsym(lib, "HBA_RegisterLibraryV2"))
                   : nullptr;
    g_lib->oemAttributes = lib ? reinterpret_cast<decltype(g_lib->oemAttributes)>(
                                     dlsym(lib, "WMXFC_GetAdapterAttributes2"))
                               : nullptr;
    if (!reg || !g_lib->oemAttributes || reg(&g_lib->hba) != HBA_STATUS_OK ||
        g_lib->hba.LoadLibraryHandler() != HBA_STATUS_OK)
        abort();

    HBA_ENTRYPOINTSV2 &hba = g_lib->hba;
    for (HBA_UINT32 i = 0; i < hba.GetNumberOfAdaptersHandler(); i++) {
        char name[256];
        if (hba.GetAdapterNameHandler(i, name) != HBA_STATUS_OK)
            continue;
        HBA_HANDLE h = hba.OpenAdapterHandler(name);
        HBA_ADAPTERATTRIBUTES adapter;
        if (h == 0 || hba.GetAdapterAttributesHandler(h, &adapter) != HBA_STATUS_OK)
            continue;
        g_lib->handles.push_back(h);
        g_lib->wwns.push_back(adapter.NodeWWN);
        for (HBA_UINT32 p = 0; p < adapter.NumberOfPorts; p++) {
            HBA_PORTATTRIBUTES port;
            if (hba.GetAdapterPortAttributesHandler(h, p, &port) != HBA_STATUS_OK)
                continue;
            g_lib->wwns.push_back(port.PortWWN);
            for (HBA_UINT32 d = 0; d < port.NumberofDiscoveredPorts; d++) {
                HBA_PORTATTRIBUTES remote;
                if (hba.GetDiscoveredPortAttributesHandler(h, p, d, &remote) == HBA_STATUS_OK)
                    g_lib->wwns.push_back(remote.PortWWN);
            }
        }
    }
    if (g_lib->handles.empty())
        abort();
    g_lib->files.reset(new qvttest::TreeSnapshot(g_lib->sim->root(),
                                                 {".qvtsim/shared", ".qvtsim/lock", ".qvtsim/nl"}));
    atexit([] {
        g_lib->hba.FreeLibraryHandler();
        g_lib->sim.reset();  // the root goes with it
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    for (int calls = 0; calls < 8 && in.remaining_bytes() > 0; calls++)
        oneCall(in);
    if (g_lib->files->changed()) {
        g_lib->files->restore();
        g_lib->shared.reset_all();
        g_lib->shared.bump_generation();
    }
    return 0;
}
