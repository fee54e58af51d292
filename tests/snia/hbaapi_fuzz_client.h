// The HBA API library as a client calls it, for the fuzz targets: loaded once
// over simulated adapters (the lab topology) through a platform library the
// target names (the simulator's, or one stacked on it), then called with the
// record and buffer arguments a client hands over taken from the input:
// request frames, buffer and record sizes, entry counts of mapping, binding
// and event records, SCSI ids, RNID management records, handles, port
// indexes and WWNs.
//
// Every buffer is allocated exactly as large as the call is told, so a write
// or read past it is caught, and records are filled with a pattern first.
// Beyond that each call keeps the promises a client relies on: sizes and
// counts it reports stay within the room the client gave, texts end within
// their fields, handles name adapters. A broken promise stops the program.
#ifndef TESTS_SNIA_HBAAPI_FUZZ_CLIENT_H
#define TESTS_SNIA_HBAAPI_FUZZ_CLIENT_H

#include <dlfcn.h>
#include <stdlib.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../common/FuzzPromise.h"
#include "../common/LabTopology.h"
#include "../common/TreeSnapshot.h"
#include "qvt_hbaapi.h"
#include "qvtsim_testing.h"
#include "sim_shared.h"
#include "wmxfc_hbaapi.h"

namespace qvttest {

// One object serves many inputs: the library stays loaded and the learned handles and WWNs stay
// fixed, while calls() puts the simulated root back after a batch that changed it. The private
// helpers fall into three groups: those that draw arguments from the input, those that build
// storage, and those that check promises.
class HbaApiFuzzClient {
public:
    // Lays out the root, loads the library with `platform` as its platform
    // library and learns the adapters' handles and WWNs. Aborts when any of
    // it fails.
    explicit HbaApiFuzzClient(const char *platform) : sim_(quietLabTopology())
    {
        // Mapped up front because calls() later resets the shared area through this same object.
        if (!shared_.map(sim_.root()))
            abort();
        // Both variables are set before dlopen, so the library sees them whether it reads them
        // while loading or in LoadLibraryHandler. The final 1 replaces a value inherited from the
        // environment.
        setenv("QVT_ROOT", sim_.root().c_str(), 1);
        setenv("QVT_PLATFORM", platform, 1);
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a run. RTLD_LOCAL
        // keeps the library's symbols out of the global scope, so its entry points are fetched
        // with dlsym.
        void *lib = dlopen(QVTHBAAPI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        auto reg =
            lib ? reinterpret_cast<HBARegisterLibraryV2Func>(dlsym(lib, "HBA_RegisterLibraryV2"))
                : nullptr;
        // This function is not part of the registered table, so it is looked up by name. The
        // decltype keeps its signature stated in one place, at the member.
        oemAttributes_ = lib ? reinterpret_cast<decltype(oemAttributes_)>(
                                   dlsym(lib, "WMXFC_GetAdapterAttributes2"))
                             : nullptr;
        // The order of the conditions matters: reg() fills hba_, and only then can
        // LoadLibraryHandler be called through it.
        if (!reg || !oemAttributes_ || reg(&hba_) != HBA_STATUS_OK ||
            hba_.LoadLibraryHandler() != HBA_STATUS_OK)
            abort();
        learnAdapters();
        // handle() takes a remainder by the size of this list, so an empty one would divide by
        // zero.
        if (handles_.empty())
            abort();
        // The snapshot comes last, so whatever loading and learning changed under the root belongs
        // to the state that calls() returns to.
        files_.reset(
            new TreeSnapshot(sim_.root(), {".qvtsim/shared", ".qvtsim/lock", ".qvtsim/nl"}));
    }

    // Frees the library before the root goes.
    ~HbaApiFuzzClient() { hba_.FreeLibraryHandler(); }

    // A copy would free the same loaded library a second time in its destructor.
    HbaApiFuzzClient(const HbaApiFuzzClient &) = delete;
    HbaApiFuzzClient &operator=(const HbaApiFuzzClient &) = delete;

    // Up to `most` calls taken from the input, then the root put back when
    // they changed it.
    void calls(FuzzedDataProvider &in, int most)
    {
        // An exhausted provider returns the lowest value of each range, so without the second
        // condition the remaining rounds would all be case 0 with index 0. A call that runs out of
        // input halfway still finishes, on such minimum values.
        for (int n = 0; n < most && in.remaining_bytes() > 0; n++)
            oneCall(in);
        // The files are put back first, then the shared area is reset, and the generation moves
        // last, when both are in their starting state again.
        if (files_->changed()) {
            files_->restore();
            shared_.reset_all();
            shared_.bump_generation();
        }
    }

private:
    // N is deduced from the field's declared size, so a caller cannot pass a wrong length, and
    // memchr stops at the field's end where strlen would run on into the next member.
    template <size_t N>
    static void text(const char (&field)[N], const char *promise)
    {
        if (!memchr(field, '\0', N))
            brokenPromise(promise);
    }

    // A record as the client hands it over: filled with a pattern, so that a
    // field the library leaves unterminated shows.
    template <class T>
    static T patterned()
    {
        T r;
        // The pattern byte is not zero, so text() can find a terminator only where the library
        // wrote one.
        memset(static_cast<void *>(&r), 0xA5, sizeof r);
        return r;
    }

    // A reported length within the room the client gave.
    static void within(HBA_UINT32 reported, size_t room, const char *promise)
    {
        // Filling the buffer completely is allowed: 4096 reported for a room of 4096 passes, 4097
        // does not.
        if (reported > room)
            brokenPromise(promise);
    }

    // A template because the standard record and the OEM one are different types that share these
    // member names.
    template <class A>
    static void adapterTexts(const A &a)
    {
        const char *p = "adapter attribute texts end within their fields";
        text(a.Manufacturer, p);
        text(a.SerialNumber, p);
        text(a.Model, p);
        text(a.ModelDescription, p);
        text(a.NodeSymbolicName, p);
        text(a.HardwareVersion, p);
        text(a.DriverVersion, p);
        text(a.OptionROMVersion, p);
        text(a.FirmwareVersion, p);
        text(a.DriverName, p);
        // A count the library forgot to write would still hold the pattern, 0xA5A5A5A5, and fails
        // here as well.
        if (a.NumberOfPorts > 0xFF)
            brokenPromise("an adapter's port count is the driver's 8-bit count");
    }

    static void portTexts(const HBA_PORTATTRIBUTES &port)
    {
        text(port.PortSymbolicName, "port symbolic name ends within its field");
        text(port.OSDeviceName, "OS device name ends within its field");
        // Exactly 512 passes. As with the adapter's port count, an unwritten field holds
        // 0xA5A5A5A5 and is caught.
        if (port.NumberofDiscoveredPorts > 512)
            brokenPromise("discovered ports within the 512 a port lists");
    }

    // The mapping's count and entries for a client's room of `room` entries.
    // A driver's status passes through unchanged, so "more data" may also
    // come from the driver with the count untouched.
    template <class Mapping>
    static void mappingKept(HBA_STATUS st, const Mapping *m, uint32_t room)
    {
        // With other statuses the record carries no promise, so neither its count nor its entries
        // are looked at.
        if (st != HBA_STATUS_OK && st != HBA_STATUS_ERROR_MORE_DATA)
            return;
        // With a room of 10, success with 11 entries is a broken promise, "more data" with 300 is
        // accepted, and 513 is refused whatever the status. A count left untouched equals the room
        // and passes.
        if ((st == HBA_STATUS_OK && m->NumberOfEntries > room) ||
            m->NumberOfEntries > std::max<uint32_t>(room, 512))
            brokenPromise("a mapping fits its room or says it needs more");
        // After "more data" the count may exceed the storage, so the loop stops at the smaller
        // number: room 10 and count 300 read ten entries. Entries the library did not fill are
        // still zero from counted() and pass as empty texts.
        for (uint32_t i = 0; i < std::min(room, m->NumberOfEntries); i++)
            text(m->entry[i].ScsiId.OSDeviceName, "mapped device name ends within its field");
    }

    // A handle of an opened adapter, mostly; sometimes any number.
    HBA_HANDLE handle(FuzzedDataProvider &in)
    {
        // 240 of the 256 byte values pick a learned handle, so most calls get past the adapter
        // lookup. With four handles, for example, a pick of 6 gives index 2. The other 16 values
        // draw a fresh number.
        uint8_t pick = in.ConsumeIntegral<uint8_t>();
        if (pick < 240)
            return handles_[pick % handles_.size()];
        return in.ConsumeIntegral<HBA_HANDLE>();
    }

    // A WWN of the adapters, mostly; sometimes any eight bytes.
    HBA_WWN wwn(FuzzedDataProvider &in)
    {
        // Seven picks in eight take a learned WWN. The empty check guards the remainder against a
        // zero size and falls through to raw bytes.
        uint8_t pick = in.ConsumeIntegral<uint8_t>();
        if (pick < 224 && !wwns_.empty())
            return wwns_[pick % wwns_.size()];
        HBA_WWN w;
        for (uint8_t &b : w.wwn)
            b = in.ConsumeIntegral<uint8_t>();
        return w;
    }

    // A buffer of a size the input chooses (at most 4096 bytes), filled from it.
    static std::vector<uint8_t> buffer(FuzzedDataProvider &in)
    {
        // The size is drawn before the content. ConsumeBytes returns fewer bytes when the input
        // runs short, and the rest of the vector stays zero: size 100 with 30 bytes left gives 30
        // input bytes and 70 zeros. The length the library is told is thus always the length
        // allocated.
        std::vector<uint8_t> b(in.ConsumeIntegralInRange<size_t>(0, 4096));
        std::vector<uint8_t> fill = in.ConsumeBytes<uint8_t>(b.size());
        std::copy(fill.begin(), fill.end(), b.begin());
        return b;
    }

    // Storage for a record `Rec` whose last member is an array of `Entry`,
    // with room for exactly `count` entries (the record declares one).
    template <class Rec, class Entry>
    static std::vector<uint8_t> counted(uint32_t count)
    {
        // The declared entry is taken off before the counted ones are added, so three entries need
        // sizeof(Rec) plus two more entries. For zero the sum is smaller than the record itself,
        // and the next line raises it to sizeof(Rec), since the callers access the storage through
        // a Rec pointer.
        size_t bytes = sizeof(Rec) - sizeof(Entry) + sizeof(Entry) * count;
        return std::vector<uint8_t>(bytes < sizeof(Rec) ? sizeof(Rec) : bytes, 0);
    }

    template <class T>
    static T record(FuzzedDataProvider &in)
    {
        T r;
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sizeof r);
        // Input that ran short is padded with zeros, so the memcpy has a full record to read.
        // Texts inside the record may lack a terminator.
        bytes.resize(sizeof r);
        memcpy(&r, bytes.data(), sizeof r);
        return r;
    }

    // Case 24 registers these empty callbacks, one for each callback signature, so that an event
    // arriving while registered has a real function to call.
    static void noAdapterEvent(void *, HBA_WWN, HBA_UINT32) {}
    static void noPortEvent(void *, HBA_WWN, HBA_UINT32, HBA_UINT32) {}
    static void noTargetEvent(void *, HBA_WWN, HBA_WWN, HBA_UINT32) {}
    static void noLinkEvent(void *, HBA_WWN, HBA_UINT32, void *, HBA_UINT32) {}

    // Walks index to name to handle, then the adapter's ports and the remote ports each has
    // discovered. An adapter without a name is skipped, so a position in handles_ is not an
    // adapter index.
    void learnAdapters()
    {
        for (HBA_UINT32 i = 0; i < hba_.GetNumberOfAdaptersHandler(); i++) {
            char name[256];
            if (hba_.GetAdapterNameHandler(i, name) != HBA_STATUS_OK)
                continue;
            HBA_HANDLE h = hba_.OpenAdapterHandler(name);
            HBA_ADAPTERATTRIBUTES adapter;
            // The attributes must have been read before the handle is kept, because NumberOfPorts
            // bounds the loop below and the record is not initialised beforehand.
            if (h == 0 || hba_.GetAdapterAttributesHandler(h, &adapter) != HBA_STATUS_OK)
                continue;
            handles_.push_back(h);
            wwns_.push_back(adapter.NodeWWN);
            for (HBA_UINT32 p = 0; p < adapter.NumberOfPorts; p++) {
                HBA_PORTATTRIBUTES port;
                // One unreadable port does not end the loop, so later ports of the same adapter
                // are still learned.
                if (hba_.GetAdapterPortAttributesHandler(h, p, &port) != HBA_STATUS_OK)
                    continue;
                wwns_.push_back(port.PortWWN);
                // Remote WWNs are collected too, so that wwn() can supply targets that exist and
                // not only local ports.
                for (HBA_UINT32 d = 0; d < port.NumberofDiscoveredPorts; d++) {
                    HBA_PORTATTRIBUTES remote;
                    if (hba_.GetDiscoveredPortAttributesHandler(h, p, d, &remote) == HBA_STATUS_OK)
                        wwns_.push_back(remote.PortWWN);
                }
            }
        }
    }

    void oneCall(FuzzedDataProvider &in)
    {
        HBA_ENTRYPOINTSV2 &hba = hba_;
        // Shared by several cases. Each case that passes size sets it to its own buffer's length
        // first; status is only a place for the library to write.
        HBA_UINT32 size;
        HBA_UINT8 status;
        // The range includes both ends: 28 choices, with 27 landing in the default branch. A new
        // case needs a higher upper bound as well, or it is never reached.
        switch (in.ConsumeIntegralInRange<int>(0, 27)) {
        case 0: {
            char name[256];
            memset(name, 0xA5, sizeof name);
            if (hba.GetAdapterNameHandler(in.ConsumeIntegralInRange<HBA_UINT32>(0, 16), name) ==
                HBA_STATUS_OK)
                text(name, "an adapter name ends within the client's 256 bytes");
            break;
        }
        case 1: {
            HBA_HANDLE opened = 0;
            if (hba.OpenAdapterByWWNHandler(&opened, wwn(in)) == HBA_STATUS_OK) {
                // Handles count from 1, so one equal to the number of adapters is still valid
                // while 0 is not.
                if (opened == 0 || opened > hba.GetNumberOfAdaptersHandler())
                    brokenPromise("an opened handle names an adapter");
                hba.CloseAdapterHandler(opened);
            }
            break;
        }
        case 2: {
            HBA_ADAPTERATTRIBUTES adapter = patterned<HBA_ADAPTERATTRIBUTES>();
            if (hba.GetAdapterAttributesHandler(handle(in), &adapter) == HBA_STATUS_OK)
                adapterTexts(adapter);
            break;
        }
        case 3: {
            HBA_PORTATTRIBUTES port = patterned<HBA_PORTATTRIBUTES>();
            // The handle is drawn in its own statement because C++ leaves the order of evaluating
            // call arguments open; two draws inside one call could read the same input differently
            // under another compiler.
            HBA_HANDLE h = handle(in);
            if (hba.GetAdapterPortAttributesHandler(h, in.ConsumeIntegral<HBA_UINT32>(), &port) ==
                HBA_STATUS_OK)
                portTexts(port);
            break;
        }
        case 4: {
            // Statistics are plain numbers with no promise checked on them, so this case only
            // exercises the lookup and the writes into the record.
            HBA_PORTSTATISTICS stats;
            HBA_HANDLE h = handle(in);
            hba.GetPortStatisticsHandler(h, in.ConsumeIntegral<HBA_UINT32>(), &stats);
            break;
        }
        case 5: {
            HBA_PORTATTRIBUTES port = patterned<HBA_PORTATTRIBUTES>();
            HBA_HANDLE h = handle(in);
            // A small port range, unlike the full 32 bits in case 3, lets more calls get past the
            // port lookup and reach the discovered-port index.
            HBA_UINT32 p = in.ConsumeIntegralInRange<HBA_UINT32>(0, 3);
            if (hba.GetDiscoveredPortAttributesHandler(h, p, in.ConsumeIntegral<HBA_UINT32>(),
                                                       &port) == HBA_STATUS_OK)
                portTexts(port);
            break;
        }
        case 6: {
            HBA_PORTATTRIBUTES port = patterned<HBA_PORTATTRIBUTES>();
            HBA_HANDLE h = handle(in);
            if (hba.GetPortAttributesByWWNHandler(h, wwn(in), &port) == HBA_STATUS_OK)
                portTexts(port);
            break;
        }
        case 7: {
            HBA_HANDLE h = handle(in);
            // Declarators are initialised from left to right, so the request always takes its
            // input before the response. The sizes go in by value here, so there is no reported
            // length to check afterwards.
            std::vector<uint8_t> req = buffer(in), rsp = buffer(in);
            hba.SendCTPassThruHandler(h, req.data(), (HBA_UINT32)req.size(), rsp.data(),
                                      (HBA_UINT32)rsp.size());
            break;
        }
        case 8: {
            HBA_HANDLE h = handle(in);
            HBA_WWN w = wwn(in);
            std::vector<uint8_t> req = buffer(in), rsp = buffer(in);
            // The size goes in as the room and comes back as the reply length, so the check
            // compares it with rsp.size(). It runs whatever the status, so a refused call may not
            // raise the size either.
            size = (HBA_UINT32)rsp.size();
            hba.SendCTPassThruV2Handler(h, w, req.data(), (HBA_UINT32)req.size(), rsp.data(),
                                        &size);
            within(size, rsp.size(), "a CT reply length within the client's buffer");
            break;
        }
        case 9: {
            HBA_HANDLE h = handle(in);
            uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 64);
            auto m = counted<HBA_FCPTARGETMAPPING, HBA_FCPSCSIENTRY>(n);
            auto *mapping = reinterpret_cast<HBA_FCPTARGETMAPPING *>(m.data());
            // The count tells the library how much room there is. It is overwritten by the call,
            // which is why n is passed to mappingKept separately.
            mapping->NumberOfEntries = n;
            mappingKept(hba.GetFcpTargetMappingHandler(h, mapping), mapping, n);
            break;
        }
        case 10: {
            HBA_HANDLE h = handle(in);
            HBA_WWN w = wwn(in);
            uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 64);
            // The V2 entry is a different type, so the storage is computed from it; the same
            // mappingKept template checks both versions.
            auto m = counted<HBA_FCPTARGETMAPPINGV2, HBA_FCPSCSIENTRYV2>(n);
            auto *mapping = reinterpret_cast<HBA_FCPTARGETMAPPINGV2 *>(m.data());
            mapping->NumberOfEntries = n;
            mappingKept(hba.GetFcpTargetMappingV2Handler(h, w, mapping), mapping, n);
            break;
        }
        case 11: {
            HBA_HANDLE h = handle(in);
            uint32_t n = in.ConsumeIntegralInRange<uint32_t>(0, 64);
            auto b = counted<HBA_FCPBINDING, HBA_FCPBINDINGENTRY>(n);
            // Neither status nor count is checked for bindings; the storage sized for n entries is
            // what exposes a write beyond them.
            reinterpret_cast<HBA_FCPBINDING *>(b.data())->NumberOfEntries = n;
            hba.GetFcpPersistentBindingHandler(h, reinterpret_cast<HBA_FCPBINDING *>(b.data()));
            break;
        }
        case 12: {
            HBA_HANDLE h = handle(in);
            // The room is kept apart because the handler overwrites n. At least one element is
            // allocated so that a room of 0 still comes with a valid pointer, and then n has to
            // stay 0.
            const HBA_UINT32 room = in.ConsumeIntegralInRange<HBA_UINT32>(0, 64);
            HBA_UINT32 n = room;
            std::vector<HBA_EVENTINFO> events(n ? n : 1);
            HBA_STATUS st = hba.GetEventBufferHandler(h, events.data(), &n);
            if (n > room || (st == HBA_STATUS_OK && n > 64))
                brokenPromise("an event count within the client's room and one fetch");
            break;
        }
        case 13: {
            HBA_HANDLE h = handle(in);
            HBA_MGMTINFO info = record<HBA_MGMTINFO>(in);
            // The get follows the set on the same handle, so a record of arbitrary bytes that was
            // accepted is read back at once.
            hba.SetRNIDMgmtInfoHandler(h, &info);
            hba.GetRNIDMgmtInfoHandler(h, &info);
            break;
        }
        case 14: {
            HBA_HANDLE h = handle(in);
            HBA_WWN w = wwn(in);
            // 0 and 1 are the enumeration's two values, node and port name, so the cast yields no
            // other.
            HBA_WWNTYPE type = (HBA_WWNTYPE)in.ConsumeIntegralInRange<int>(0, 1);
            std::vector<uint8_t> rsp = buffer(in);
            size = (HBA_UINT32)rsp.size();
            hba.SendRNIDHandler(h, w, type, rsp.data(), &size);
            within(size, rsp.size(), "an RNID reply length within the client's buffer");
            break;
        }
        case 15: {
            HBA_HANDLE h = handle(in);
            HBA_WWN port = wwn(in), dest = wwn(in);
            HBA_UINT32 fcid = in.ConsumeIntegral<HBA_UINT32>();
            // Drawn as one byte and widened, so the format stays between 0 and 255.
            HBA_UINT32 format = in.ConsumeIntegral<uint8_t>();
            std::vector<uint8_t> rsp = buffer(in);
            size = (HBA_UINT32)rsp.size();
            hba.SendRNIDV2Handler(h, port, dest, fcid, format, rsp.data(), &size);
            within(size, rsp.size(), "an RNID reply length within the client's buffer");
            break;
        }
        case 16:
        case 17:
        case 18: {
            // The three labels give this body three of the 28 choices, and this second draw picks
            // the command. All arguments are drawn whichever command follows, even those it does
            // not take, so changing only this value leaves the rest of the input with the same
            // meaning.
            const int which = in.ConsumeIntegralInRange<int>(0, 2);
            HBA_HANDLE h = handle(in);
            HBA_WWN port = wwn(in), target = wwn(in);
            HBA_UINT64 lun = in.ConsumeIntegral<HBA_UINT64>();
            uint8_t b1 = in.ConsumeIntegral<uint8_t>(), b2 = in.ConsumeIntegral<uint8_t>();
            std::vector<uint8_t> rsp = buffer(in), sense = buffer(in);
            size = (HBA_UINT32)rsp.size();
            // The sense buffer has its own room and its own reported length, checked apart from
            // the data length.
            HBA_UINT32 senseSize = (HBA_UINT32)sense.size();
            if (which == 0)
                hba.ScsiInquiryV2Handler(h, port, target, lun, b1, b2, rsp.data(), &size, &status,
                                         sense.data(), &senseSize);
            else if (which == 1)
                hba.ScsiReportLUNsV2Handler(h, port, target, rsp.data(), &size, &status,
                                            sense.data(), &senseSize);
            else
                hba.ScsiReadCapacityV2Handler(h, port, target, lun, rsp.data(), &size, &status,
                                              sense.data(), &senseSize);
            within(size, rsp.size(), "a SCSI reply length within the client's buffer");
            within(senseSize, sense.size(), "a sense length within the client's buffer");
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
            // These older calls take their sizes by value and report no length back, so the
            // exactly sized buffers are the only check.
            if (which == 0)
                hba.ScsiInquiryHandler(h, target, lun, evpd, page, rsp.data(),
                                       (HBA_UINT32)rsp.size(), sense.data(),
                                       (HBA_UINT32)sense.size());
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
            // The value to set is drawn anew and not taken from the getters above, so it may hold
            // bits they did not report.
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
            // The count must be written after the fill. The input bytes cover the whole record,
            // and a count taken from them could claim entries beyond the n that were allocated.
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
            // Both numbers are drawn once and used in whichever request is chosen. The LIRR call
            // takes only their low bytes, so 0x1234 is passed as 0x34.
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
            within(size, rsp.size(), "an ELS reply length within the client's buffer");
            break;
        }
        case 23: {
            HBA_HANDLE h = handle(in);
            HBA_WWN w = wwn(in);
            HBA_FC4STATISTICS stats;
            // The FC-4 type can be any byte, so unsupported types are tried as well. The record is
            // reused for the next call, as its content is not read.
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
                st = hba.RegisterForAdapterPortStatEventsHandler(
                    noAdapterEvent, nullptr, h, port, record<HBA_PORTSTATISTICS>(in),
                    in.ConsumeIntegral<HBA_UINT32>(), &cb);
                break;
            case 4:
                st = hba.RegisterForTargetEventsHandler(noTargetEvent, nullptr, h, port, target,
                                                        &cb, in.ConsumeIntegral<uint8_t>());
                break;
            default: {
                // The link event registration takes a record of raw bytes, so its content and
                // length both come from the input, down to an empty buffer.
                std::vector<uint8_t> rli = buffer(in);
                st = hba.RegisterForLinkEventsHandler(noLinkEvent, nullptr, rli.data(),
                                                      (HBA_UINT32)rli.size(), h, &cb);
                break;
            }
            }
            // A successful registration is removed in the same call, so callbacks do not pile up
            // over the inputs. After a failure there is no handle to remove.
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
            // Calls the OEM function found in the constructor and holds its record to the same
            // text and port count promises as the standard one.
            WMXFC_ADAPTERATTRIBUTES oem = patterned<WMXFC_ADAPTERATTRIBUTES>();
            if (oemAttributes_(handle(in), &oem) == HBA_STATUS_OK)
                adapterTexts(oem);
            break;
        }
        default: {
            HBA_LIBRARYATTRIBUTES attributes = patterned<HBA_LIBRARYATTRIBUTES>();
            // This call takes no handle and returns a version number, not a status, so the texts
            // are checked every time.
            hba.GetVendorLibraryAttributesHandler(&attributes);
            text(attributes.LibPath, "library texts end within their fields");
            text(attributes.VName, "library texts end within their fields");
            text(attributes.VVersion, "library texts end within their fields");
            break;
        }
        }
    }

    // Members are built in this order and destroyed in reverse, so the root exists before anything
    // that refers to it and goes last, after the destructor's body has freed the library.
    qvtsim::SimRoot sim_;
    // Held by pointer because the snapshot can only be taken at the end of the constructor, once
    // the library is loaded and the adapters are learned.
    std::unique_ptr<TreeSnapshot> files_;
    qvtsim::SharedArea shared_;
    HBA_ENTRYPOINTSV2 hba_ = {};
    // The constructor does not keep the dlopen handle and nothing closes it, so this pointer stays
    // usable for the life of the object.
    HBA_STATUS (*oemAttributes_)(HBA_HANDLE, WMXFC_ADAPTERATTRIBUTES *) = nullptr;
    std::vector<HBA_HANDLE> handles_;
    // Duplicates are kept: a remote port seen from two local ports is listed twice and is picked
    // that much more often.
    std::vector<HBA_WWN> wwns_;  // the ports', nodes' and remote ports' WWNs
};

}  // namespace qvttest

#endif
