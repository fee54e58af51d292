// Discovery over simulated roots: the PCI function map, adapters, ports,
// IOC identities, lookups and rescans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"
#include "qvtsim_testing.h"
#include "sim_topologies.h"

using qvtsim::SimRoot;

namespace {

// The text is built in a stack buffer and returned as a std::string, so callers hold their own
// copy. A WWN such as 20:00:0a:7e:51:00:01:00 takes 23 characters plus the terminator, well within
// the 32 bytes.
std::string wwn_text(wwn_t w)
{
    char s[32];
    qvtl_wwn_to_text(w, s);
    return s;
}

std::string mac_text(const mac_t &m)
{
    char s[32];
    qvtl_mac_to_text(m, s);
    return s;
}

class Discovery : public ::testing::Test {
protected:
    // Scan results are kept by the library rather than by the test, so they are dropped after each
    // test, even one that an ASSERT left early. A SimRoot local to the test body is already
    // destroyed when this runs.
    void TearDown() override { qvtl_adapter_free(); }
};

// The default topology: identities exactly as the topology gives them.
TEST_F(Discovery, DefaultTopologyIdentities)
{
    SimRoot sim;
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 2);

    // One row per PCI function. Rows of adapter 2 share a port number because an FCoE and an
    // Ethernet function sit on the same port. A null pwwn means the all-zero WWN is expected,
    // whereas a null mac or eth_name means that field is not compared.
    struct Expect {
        int adapter, port;
        const char *pci, *type, *devpath, *pwwn, *mac, *eth_name, *port_name;
    } expect[] = {
        {1, 0, "0000:04:00.0", "fc", "/dev/bsg/fc_host3", "20:00:0a:7e:51:00:01:00", nullptr,
         nullptr, "fc-1-port-0"},
        {1, 1, "0000:04:00.1", "fc", "/dev/qvt", "20:00:0a:7e:51:00:01:01", nullptr, nullptr,
         "fc-1-port-1"},
        {2, 0, "0000:05:00.0", "fcoe", "/dev/fc_host5", "20:00:0a:7e:51:00:02:00",
         "0a:7e:51:00:02:10", nullptr, "cna-1-fcoe-0"},
        {2, 0, "0000:05:00.2", "eth", "/dev/rzn", nullptr, "0a:7e:51:00:02:20", "qvteth0",
         "cna-1-eth-0"},
        {2, 1, "0000:05:00.1", "fcoe", "/dev/qvt", "20:00:0a:7e:51:00:02:01", "0a:7e:51:00:02:11",
         nullptr, "cna-1-fcoe-1"},
        {2, 1, "0000:05:00.3", "eth", "/dev/rzn", nullptr, "0a:7e:51:00:02:21", "qvteth1",
         "cna-1-eth-1"},
    };
    // Adapter indexes start at 1, unlike the port indexes, which start at 0.
    qvtl_adapter_t *a1 = qvtl_adapter_get_by_idx(1), *a2 = qvtl_adapter_get_by_idx(2);
    ASSERT_TRUE(a1 && a2);
    EXPECT_STREQ(a1->serial_num, "QVS0000101");
    EXPECT_STREQ(a1->name, "lab-fc-1");
    EXPECT_STREQ(a1->adapter_type, "HBA");
    EXPECT_STREQ(a1->model_descr, "QV-7162 16Gb dual port FC host bus adapter");
    EXPECT_EQ(a1->trunk_capable, QVT_TRUE);
    EXPECT_STREQ(a2->serial_num, "QVS0000202");
    EXPECT_STREQ(a2->adapter_type, "CNA");
    EXPECT_EQ(a2->cna_capable, QVT_TRUE);
    EXPECT_EQ(a1->port_count, 2);
    EXPECT_EQ(a2->port_count, 2);

    for (const Expect &e : expect) {
        // Names the PCI function in any failure below, since all rows run through the same
        // assertions.
        SCOPED_TRACE(e.pci);
        qvtl_t *h = qvtl_adapter_get_ioc_by_str(e.pci);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->ad_id, e.adapter);
        EXPECT_EQ(h->port_num, e.port);
        EXPECT_STREQ(h->devpath, e.devpath);
        EXPECT_STREQ(h->port_name, e.port_name);
        // Any type text other than "fc" and "fcoe" selects the Ethernet type, so a new kind of row
        // needs its own branch here.
        qvt_ioc_type_t type = !strcmp(e.type, "fc")     ? QVT_IOC_TYPE_FC
                              : !strcmp(e.type, "fcoe") ? QVT_IOC_TYPE_FCoE
                                                        : QVT_IOC_TYPE_LL;
        EXPECT_EQ(h->ioc_type, type);
        EXPECT_EQ(wwn_text(h->pwwn), e.pwwn ? e.pwwn : "00:00:00:00:00:00:00:00");
        if (e.mac) {
            EXPECT_EQ(mac_text(h->mac), e.mac);
        }
        if (e.eth_name) {
            EXPECT_STREQ(h->eth_name, e.eth_name);
        }
        EXPECT_EQ(h->vendor_id, 0x3B7A);
    }
}

// Two FC and two Ethernet functions of one card, port ids 0, 1, 0, 1.
TEST_F(Discovery, OneCardFcoeAndEthernetMakeOneAdapterWithTwoPorts)
{
    // The last arguments of add_fn are the port id and, for FC functions, the host number.
    // Ethernet functions are added without a host.
    Json::Value a = simtopo::adapter("SER1", "0000:04:00.0");
    simtopo::add_fn(a, "0000:04:00.0", "fcoe", 0, 3);
    simtopo::add_fn(a, "0000:04:00.1", "fcoe", 1, 4);
    simtopo::add_fn(a, "0000:04:00.2", "eth", 0);
    simtopo::add_fn(a, "0000:04:00.3", "eth", 1);
    SimRoot sim(simtopo::topology({a}));
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 1);
    qvtl_adapter_t *ad = qvtl_adapter_get_by_idx(1);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->port_count, 2);
    for (int p = 0; p < 2; p++) {
        qvtl_port_t *port = qvtl_adapter_get_port(ad, p);
        ASSERT_NE(port, nullptr);
        // Both kinds of IOC on a port draw on one index sequence: index 0 is the FCoE function and
        // index 1 the Ethernet one. That is why asking for an FC IOC at index 1 gives null even
        // though the port holds two IOCs.
        EXPECT_EQ(qvtl_port_get_ioc_count(port), 2);
        ASSERT_NE(qvtl_port_get_fcioc(port, 0), nullptr);
        EXPECT_EQ(qvtl_port_get_fcioc(port, 0)->ioc_type, QVT_IOC_TYPE_FCoE);
        ASSERT_NE(qvtl_port_get_ethioc(port, 1), nullptr);
        EXPECT_EQ(qvtl_port_get_ethioc(port, 1)->ioc_type, QVT_IOC_TYPE_LL);
        EXPECT_EQ(qvtl_port_get_fcioc(port, 1), nullptr);
    }
    EXPECT_EQ(qvtl_adapter_get_port(ad, 2), nullptr);  // port_idx == port_count
}

// Adapters are numbered in the FC driver's directory order.
TEST_F(Discovery, AdapterNumberingFollowsDriverDirectoryOrder)
{
    // Builds a dual-port FC card that takes two consecutive host numbers. The cards below use
    // hosts 3 and 4, and 7 and 8, so they don't collide.
    auto make = [](const char *serial, const char *bus, int host) {
        Json::Value a = simtopo::adapter(serial, std::string("0000:") + bus + ":00.0");
        simtopo::add_fn(a, std::string("0000:") + bus + ":00.0", "fc", 0, host);
        simtopo::add_fn(a, std::string("0000:") + bus + ":00.1", "fc", 1, host + 1);
        return a;
    };
    struct Case {
        bool reversed;
        const char *first, *second;
    } cases[] = {{false, "SER04", "SER05"}, {true, "SER05", "SER04"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reversed);
        // Serials, buses and hosts are the same in both cases and only the order in the topology
        // changes. Numbering by PCI address or by host number would therefore fail the reversed
        // case.
        Json::Value a4 = make("SER04", "04", 3), a5 = make("SER05", "05", 7);
        SimRoot sim(c.reversed ? simtopo::topology({a5, a4}) : simtopo::topology({a4, a5}));
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        EXPECT_STREQ(qvtl_adapter_get_by_idx(1)->serial_num, c.first);
        EXPECT_STREQ(qvtl_adapter_get_by_idx(2)->serial_num, c.second);
        // Each case has its own SimRoot, so the results are dropped before that root goes away and
        // the next case scans. TearDown then frees once more, with nothing scanned since.
        qvtl_adapter_free();
    }
}

// Offers 131 functions, 130 FC and one Ethernet, to a map that stops at 128.
TEST_F(Discovery, MapHoldsAtMost128Functions)
{
    Json::Value a = simtopo::adapter("BIG", "0000:10:00.0");
    for (int i = 0; i < 130; i++) {
        char pci[16];
        // Eight functions go to each device number, in hex: i = 129 gives 0000:10:10.1, as 129 / 8
        // is 16 and the remainder is 1. That is 12 characters plus the terminator, within the 16
        // bytes.
        snprintf(pci, sizeof pci, "0000:10:%02x.%x", i / 8, i % 8);
        simtopo::add_fn(a, pci, "fc", (unsigned)(i % 2), 100 + i);
    }
    simtopo::add_fn(a, "0000:20:00.0", "eth", 0);
    SimRoot sim(simtopo::topology({a}));
    sim.activate();
    EXPECT_EQ(qvtl_ioc_scan(), 128);
    EXPECT_EQ(qvtl_pci_map_count(), 128);
    // FC functions enter the map ahead of Ethernet ones, so the surplus FC functions alone exhaust
    // it.
    for (qvtl_t *h = qvtl_ioc_get_list(); h; h = h->next)
        EXPECT_NE(h->ioc_type, QVT_IOC_TYPE_LL);  // no room left for Ethernet
    qvtl_ioc_free();
}

TEST_F(Discovery, FcFunctionWithoutHostIsSkipped)
{
    Json::Value a = simtopo::adapter("SER1", "0000:04:00.0");
    // A host number of -1 describes an FC function that has no host.
    simtopo::add_fn(a, "0000:04:00.0", "fc", 0, -1);
    simtopo::add_fn(a, "0000:04:00.1", "fc", 1, 9);
    SimRoot sim(simtopo::topology({a}));
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 1);
    // The skipped function leaves no gap: the function with port id 1 becomes map entry 0 and is
    // opened with index 0, and index 1 is past the end.
    ASSERT_EQ(qvtl_pci_map_count(), 1);
    EXPECT_STREQ(qvtl_pci_map_entry(0)->pci_name, "0000:04:00.1");
    EXPECT_EQ(qvtl_pci_map_entry(0)->host_num, 9);
    qvtl_t *h = qvtl_adapter_open_ioc(0);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->ioc_hwpath, "0000:04:00.1");
    EXPECT_EQ(qvtl_adapter_open_ioc(1), nullptr);
}

TEST_F(Discovery, NoDriverAndRescanAfterDriversGone)
{
    SimRoot sim;
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 2);
    ASSERT_TRUE(qvtsim::set_driver_absent(sim.root(), "qvt", true));
    ASSERT_TRUE(qvtsim::set_driver_absent(sim.root(), "rzn", true));
    // Clears the error first, so that NO_DRIVER below can only come from the second scan.
    qvtl_set_last_error(QVT_STATUS_OK);
    EXPECT_EQ(qvtl_adapter_scan(), 0);
    EXPECT_EQ(qvtl_adapter_get_count(), 0);
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_DRIVER);
    // A scan that finds nothing also discards the adapters of the previous scan, so pointers
    // obtained before it must not be used.
    EXPECT_EQ(qvtl_adapter_get_by_idx(1), nullptr);
}

TEST_F(Discovery, OnlyEthernetDriverMissing)
{
    SimRoot sim;
    ASSERT_TRUE(qvtsim::set_driver_absent(sim.root(), "rzn", true));
    sim.activate();
    // One missing driver doesn't fail the scan. Both adapters are still found through their four
    // FC functions, yet the last error reports NO_DRIVER, so a caller must look at the count as
    // well as the error.
    EXPECT_EQ(qvtl_adapter_scan(), 2);
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_DRIVER);
    EXPECT_EQ(qvtl_ioc_get_num(), 4);
}

TEST_F(Discovery, LookupsByTextWwnMacAndInstance)
{
    SimRoot sim;
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 2);
    EXPECT_EQ(qvtl_adapter_get_by_str("QVS0000202"), qvtl_adapter_get_by_idx(2));
    EXPECT_EQ(qvtl_adapter_get_by_str("lab-fc-1"), qvtl_adapter_get_by_idx(1));
    EXPECT_EQ(qvtl_adapter_get_by_str("0000:05:00.0"), qvtl_adapter_get_by_idx(2));
    // The PCI address must match in full; leaving off the function number doesn't select the
    // adapter.
    EXPECT_EQ(qvtl_adapter_get_by_str("0000:05:00"), nullptr);

    qvtl_t *fcoe = qvtl_adapter_get_ioc_by_str("0000:05:00.0");
    ASSERT_NE(fcoe, nullptr);
    // The lookups are compared by pointer: every key has to lead to the same handle, not just to
    // an equal one.
    EXPECT_EQ(qvtl_adapter_get_ioc_by_wwn(fcoe->pwwn), fcoe);
    EXPECT_EQ(qvtl_adapter_get_ioc_by_wwn(fcoe->nwwn), fcoe);
    EXPECT_EQ(qvtl_adapter_get_ioc_by_mac(fcoe->mac), fcoe);
    qvtl_t *eth = qvtl_adapter_get_ioc_by_str("0000:05:00.3");
    ASSERT_NE(eth, nullptr);
    EXPECT_EQ(qvtl_adapter_get_ioc_by_mac(eth->mac), eth);
    EXPECT_EQ(qvtl_adapter_get_ioc_by_wwn(0), nullptr);  // Ethernet copies carry no WWN
    EXPECT_EQ(qvtl_adapter_get_first_ioc(qvtl_adapter_get_by_idx(2)), fcoe);
    EXPECT_EQ(qvtl_adapter_get_ioc_by_inst(3)->port_num, 1);
}

// The function number plays no part in the comparison, while a different bus or a different domain
// is enough to separate two paths.
TEST_F(Discovery, SameAdapterTestComparesDomainAndBus)
{
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"0000:04:00.0", "0000:04:00.3", true},
        {"0000:04:00.0", "0000:05:00.0", false},
        {"0001:04:00.0", "0000:04:00.0", false},
        {"", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtl_compare_ad_hwpath(c.a, c.b), c.same) << c.a << " " << c.b;
}

// Registering the IOCs writes one slot per port WWN and MAC.
TEST_F(Discovery, ScanRegistersIocsInTheConfigurationStore)
{
    SimRoot sim;
    sim.activate();
    ASSERT_EQ(qvtl_adapter_scan(), 2);
    std::string text;
    FILE *f = fopen(sim.path("/etc/qvt.conf").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    text.assign(buf, n);
    // Slot names join the driver name and the instance number. FC functions are stored by port
    // WWN, so qvt3 is 0000:05:00.1, and Ethernet functions by MAC, so rzn1 is 0000:05:00.3.
    EXPECT_NE(text.find("qvt0-port-wwn = \"20:00:0a:7e:51:00:01:00\";\n"), std::string::npos);
    EXPECT_NE(text.find("qvt3-port-wwn = \"20:00:0a:7e:51:00:02:01\";\n"), std::string::npos);
    EXPECT_NE(text.find("rzn1-port-mac = \"0a:7e:51:00:02:21\";\n"), std::string::npos);
    // A second scan finds them registered and adds nothing.
    ASSERT_EQ(qvtl_adapter_scan(), 2);
    // The file is opened again by its path, so the check sees whatever the second scan left there,
    // even if the file was replaced. Comparing the whole text also exposes duplicated or reordered
    // slots.
    f = fopen(sim.path("/etc/qvt.conf").c_str(), "r");
    ASSERT_NE(f, nullptr);
    n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    EXPECT_EQ(std::string(buf, n), text);
}

}  // namespace
