// A simulated default topology for the adapter and port operation tests:
// adapter 1 is the dual-port FC HBA (port 0 on a bsg node, port 1 on the FC
// character device), adapter 2 the converged adapter.
#ifndef QVTL_OPS_FIXTURE_H
#define QVTL_OPS_FIXTURE_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qvtl_discovery.h"
#include "qvtl_port_ioc.h"
#include "qvtsim_testing.h"

class OpsSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.activate();
        ASSERT_EQ(qvtl_adapter_scan(), 2);
        fc0 = qvtl_adapter_get_ioc_by_str("0000:04:00.0");
        fc1 = qvtl_adapter_get_ioc_by_str("0000:04:00.1");
        fcoe0 = qvtl_adapter_get_ioc_by_str("0000:05:00.0");
        eth0 = qvtl_adapter_get_ioc_by_str("0000:05:00.2");
        ASSERT_TRUE(fc0 && fc1 && fcoe0 && eth0);
        sim.clear_journal();
    }
    void TearDown() override { qvtl_adapter_free(); }

    // Commands of `code` the simulated drivers received, in order.
    std::vector<qvtsim::JournalEntry> sent(uint32_t code) const
    {
        std::vector<qvtsim::JournalEntry> out;
        for (const auto &e : sim.journal())
            if (e.code == code)
                out.push_back(e);
        return out;
    }

    static uint32_t u32_at(const std::vector<uint8_t> &p, size_t off)
    {
        uint32_t v = 0;
        if (off + 4 <= p.size())
            memcpy(&v, &p[off], 4);
        return v;
    }
    static uint16_t u16_at(const std::vector<uint8_t> &p, size_t off)
    {
        uint16_t v = 0;
        if (off + 2 <= p.size())
            memcpy(&v, &p[off], 2);
        return v;
    }

    std::string read_host_file(const std::string &platform_path) const
    {
        std::string out;
        FILE *f = fopen(sim.path(platform_path).c_str(), "rb");
        if (!f)
            return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        fclose(f);
        return out;
    }
    std::string conf() const { return read_host_file("/etc/qvt.conf"); }

    // Changes the simulator's state of the function at PCI address `pci`.
    void on_function(const std::string &pci, const std::function<void(Json::Value &)> &change) const
    {
        ASSERT_TRUE(qvtsim::update_state(sim.root(), [&](Json::Value &s) {
            for (Json::Value &fn : s["functions"])
                if (fn["pci"].asString() == pci)
                    change(fn);
            return true;
        }));
    }
    Json::Value state() const
    {
        Json::Value out;
        qvtsim::update_state(sim.root(), [&](Json::Value &s) {
            out = s;
            return false;
        });
        return out;
    }

    qvtsim::SimRoot sim;
    qvtl_t *fc0 = nullptr, *fc1 = nullptr, *fcoe0 = nullptr, *eth0 = nullptr;
};

#endif
