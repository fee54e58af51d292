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
#include "SimFunction.h"
#include "qvtsim_testing.h"

using qvtsim::u16_at;
using qvtsim::u32_at;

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

    std::string conf() const { return sim.read("/etc/qvt.conf"); }

    // Changes the simulator's state of the function at PCI address `pci`.
    void on_function(const std::string &pci, const std::function<void(Json::Value &)> &change) const
    {
        ASSERT_TRUE(qvttest::change_sim_function(sim.root(), pci, change));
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
