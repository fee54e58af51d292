// A stand-in for the common HBA API library: it loads libqvthbaapi.so with
// dlopen (RTLD_NOW | RTLD_LOCAL) on a fresh simulated root, as a SNIA or an
// OEM client would, and reaches its functions through the registered tables
// or by name.
#ifndef TESTS_SNIA_FIXTURE_H
#define TESTS_SNIA_FIXTURE_H

#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>
#include <hbaapi.h>
#include <json/json.h>
#include <vendorhbaapi.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "SimFunction.h"
#include "qvt_ids.h"
#include "qvtsim_testing.h"
#include "sim_control.h"
#include "sim_events.h"

namespace snia_test {

// The vendor function of every version-2 slot, in slot order (slots 0-23
// are the version-1 table).
inline const std::vector<std::string> &slot_functions()
{
    static const std::vector<std::string> names = {
        "QVT_GetVersion",
        "QVT_LoadLibrary",
        "QVT_FreeLibrary",
        "QVT_GetNumberOfAdapters",
        "QVT_GetAdapterName",
        "QVT_OpenAdapter",
        "QVT_CloseAdapter",
        "QVT_GetAdapterAttributes",
        "QVT_GetAdapterPortAttributes",
        "QVT_GetPortStatistics",
        "QVT_GetDiscoveredPortAttributes",
        "QVT_GetPortAttributesByWWN",
        "QVT_HBA_SendCTPassThru",
        "QVT_RefreshInformation",
        "QVT_HBA_ResetStatistics",
        "QVT_HBA_GetFcpTargetMapping",
        "QVT_HBA_GetFcpPersistentBinding",
        "QVT_HBA_GetEventBuffer",
        "QVT_HBA_SetRNIDMgmtInfo",
        "QVT_HBA_GetRNIDMgmtInfo",
        "QVT_HBA_SendRNID",
        "QVT_HBA_SendScsiInquiry",
        "QVT_HBA_SendReportLUNs",
        "QVT_HBA_SendReadCapacity",
        "QVT_OpenAdapterByWWN",
        "QVT_HBA_GetFcpTargetMappingV2",
        "QVT_HBA_SendCTPassThruV2",
        "QVT_RefreshAdapterConfiguration",
        "QVT_HBA_GetBindingCapability",
        "QVT_HBA_GetBindingSupport",
        "QVT_HBA_SetBindingSupport",
        "QVT_HBA_SetPersistentBindingV2",
        "QVT_HBA_GetPersistentBindingV2",
        "QVT_HBA_RemovePersistentBinding",
        "QVT_HBA_RemoveAllPersistentBindings",
        "QVT_HBA_SendRNIDV2",
        "QVT_HBA_SendScsiInquiryV2",
        "QVT_HBA_SendReportLUNsV2",
        "QVT_HBA_SendReadCapacityV2",
        "QVT_HBA_GetVendorLibraryAttributes",
        "QVT_RemoveCallback",
        "QVT_RegisterForAdapterAddEvents",
        "QVT_RegisterForAdapterEvents",
        "QVT_RegisterForAdapterPortEvents",
        "QVT_RegisterForAdapterPortStatEvents",
        "QVT_RegisterForTargetEvents",
        "QVT_RegisterForLinkEvents",
        "QVT_HBA_SendRPL",
        "QVT_HBA_SendRPS",
        "QVT_HBA_SendSRL",
        "QVT_HBA_SendLIRR",
        "QVT_HBA_GetFC4Statistics",
        "QVT_HBA_GetFCPStatistics",
        "QVT_HBA_SendRLS",
    };
    return names;
}

// The default simulator topology plus three adapters: one whose driver
// reports no name, one whose port 0 has only an Ethernet function, and one
// in PCI domain 1 at device 3, function 2.
inline std::string lab_topology()
{
    Json::Value topo;
    std::ifstream in(QVT_DEFAULT_TOPOLOGY);
    in >> topo;
    const char *extra = R"([
      {"serial": "QVS0303", "name": "", "pci": "0000:0a:00.0", "manufacturer": "Qv",
       "model": "QV-7161",
       "functions": [{"pci": "0000:0a:00.1", "type": "fc", "port": 0, "host": 7, "node": "chr",
                      "pwwn": "20:00:0a:7e:51:00:03:00", "nwwn": "10:00:0a:7e:51:00:03:00"}]},
      {"serial": "QVS0404", "name": "eth-first", "pci": "0000:0b:00.0",
       "functions": [{"pci": "0000:0b:00.0", "type": "eth", "port": 0},
                     {"pci": "0000:0b:00.1", "type": "fcoe", "port": 1, "host": 8,
                      "pwwn": "20:00:0a:7e:51:00:04:01", "nwwn": "10:00:0a:7e:51:00:04:01"}]},
      {"serial": "QVS0505", "name": "domain-one", "pci": "0001:0c:00.0",
       "functions": [{"pci": "0001:0c:03.2", "type": "fc", "port": 0, "host": 9, "node": "bsg",
                      "device_id": "0x0B22", "ssid": "0x0202", "ssvid": "0x3B7B",
                      "pwwn": "20:00:0a:7e:51:00:05:00", "nwwn": "10:00:0a:7e:51:00:05:00"}]}
    ])";
    Json::Value more;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string err;
    if (!reader->parse(extra, extra + strlen(extra), &more, &err))
        ADD_FAILURE() << err;
    for (const Json::Value &ad : more)
        topo["adapters"].append(ad);
    return Json::writeString(Json::StreamWriterBuilder(), topo);
}

inline HBA_WWN wwn(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                   uint8_t b6, uint8_t b7)
{
    return HBA_WWN{{b0, b1, b2, b3, b4, b5, b6, b7}};
}

// Port WWNs of the lab topology.
const HBA_WWN kFc1Port0 = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 1, 0);
const HBA_WWN kFc1Node1 = wwn(0x10, 0, 0x0a, 0x7e, 0x51, 0, 1, 1);
const HBA_WWN kCna1Port0 = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0, 2, 0);
const HBA_WWN kUnknown = wwn(0x20, 0, 0x0a, 0x7e, 0x51, 0x99, 0x99, 0x99);

// The library on a fresh simulated root. The root outlives the library.
class Library {
public:
    explicit Library(const std::string &topology) : sim_(topology)
    {
        setenv("QVT_ROOT", sim_.root().c_str(), 1);
        setenv("QVT_PLATFORM", qvtsim::SimRoot::library(), 1);
        handle_ = dlopen(QVTHBAAPI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle_, nullptr) << dlerror();
    }
    ~Library()
    {
        if (handle_)
            dlclose(handle_);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // An exported function by name; null when the library lacks it.
    template <typename F>
    F sym(const char *name) const
    {
        return handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
    }
    // Fills a table through HBA_RegisterLibraryV2; false when that fails.
    bool register_v2(HBA_ENTRYPOINTSV2 *table) const
    {
        auto reg = sym<HBARegisterLibraryV2Func>("HBA_RegisterLibraryV2");
        return reg && reg(table) == HBA_STATUS_OK;
    }

    const qvtsim::SimRoot &sim() const { return sim_; }
    // Changes the simulator's state of the function at PCI address `pci`.
    void on_function(const std::string &pci, const std::function<void(Json::Value &)> &change) const
    {
        ASSERT_TRUE(qvttest::change_sim_function(sim_.root(), pci, change));
    }

private:
    qvtsim::SimRoot sim_;
    void *handle_ = nullptr;
};

// The driver's entry of event `event` of class `category` for the function
// at `pci`, as the simulator builds it.
inline qvt_aen_entry_t event_entry(const Library &lib, const std::string &pci, uint32_t category,
                                   int event)
{
    qvt_aen_entry_t e{};
    std::string err;
    bool built = false;
    qvtsim::update_state(lib.sim().root(), [&](Json::Value &s) {
        built = qvtsim::build_event(s, pci, category, event, {}, e, err);
        return false;
    });
    EXPECT_TRUE(built) << err;
    return e;
}

// Sends that event to the processes that listen; true when one took it.
inline bool send_driver_event(const Library &lib, const std::string &pci, uint32_t category,
                              int event)
{
    const qvt_aen_entry_t e = event_entry(lib, pci, category, event);
    return qvtsim::send_event(lib.sim().root(), qvtsim::event_message(e, QVT_NL_VENDOR_ID)) > 0;
}

// A SNIA client: the version-2 table registered and the library loaded on
// the lab topology; freed at the end.
class SniaClient : public ::testing::Test {
protected:
    void SetUp() override { load(lab_topology()); }
    void load(const std::string &topology)
    {
        lib = std::make_unique<Library>(topology);
        memset(&hba, 0, sizeof hba);
        ASSERT_TRUE(lib->register_v2(&hba));
        ASSERT_EQ(hba.LoadLibraryHandler(), HBA_STATUS_OK);
        loaded = true;
    }
    void TearDown() override
    {
        if (loaded)
            hba.FreeLibraryHandler();
        lib.reset();
    }
    std::unique_ptr<Library> lib;
    HBA_ENTRYPOINTSV2 hba;
    bool loaded = false;
};

}  // namespace snia_test

#endif
