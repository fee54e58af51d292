// libdqvtj.so exports its entry points under plain names and nothing of the
// adapter access library or of its own internals.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(Exports, EntryPointsOnly)
{
    void *lib = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name : {"init_hba_lib",
                             "init_for_agent",
                             "register_for_events",
                             "registerLogMsgCb",
                             "registerEventProcessingCb",
                             "updateStopAgentServerFn",
                             "free_hba_lib",
                             "get_agt_version",
                             "getHost",
                             "getServerTime",
                             "getGlobalInfo",
                             "getHbaByWwn",
                             "getHbaByMac",
                             "getAdvAdapterData",
                             "getAdapterPciFnData",
                             "adapter_getPciFunctionsInfo",
                             "getAllAdaptersIndexString",
                             "getFcPhyPortIndicesByAdapter",
                             "getEthPhyPortIndicesByAdapter",
                             "getAdapterId",
                             "getAdapterIdByPort",
                             "unregister_for_events",
                             "getPortByWwn"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    for (const char *name :
         {"qvtl_status_to_string", "qvtl_aen_init", "getSystemDetails", "_Z16getSystemDetailsv",
          "_Z15hba_getHostInfoP12_hostInfo_s", "qvtl_adapter_scan", "qvtl_cee_get_attr",
          "qvtl_pcifn_cfg_get", "get_adapter_id", "_Z14get_adapter_idPKc",
          "_Z13init_for_qvtl13qvt_aen_app_e",
          "_Z20updateErrorDetailsRK13HbaAgentErrorRN4Json5ValueE"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    auto version = reinterpret_cast<char *(*)()>(dlsym(lib, "get_agt_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version()[0], '\0');
    dlclose(lib);
}

}  // namespace
