// The agent library started over a simulated platform root.
#ifndef TESTS_AGENT_LIB_SIMFIXTURE_H
#define TESTS_AGENT_LIB_SIMFIXTURE_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// By its path, so that every program including this header finds it.
#include "../common/JsonParams.h"
#include "AgtLibInit.h"
#include "qvtsim_testing.h"

// The lab topology: the default one plus the adapters every kind of
// description needs (mezzanine, disabled, OEM VPD forms, trunking).
inline Json::Value labTopology()
{
    std::ifstream in(QVT_LAB_TOPOLOGY);
    Json::Value t;
    in >> t;
    return t;
}

inline std::string text(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

// The request object of one member, as the entry points take it.
inline Json::Value request(const char *key, const Json::Value &value)
{
    return qvttest::object({{key, value}});
}

class AgentSim : public ::testing::Test {
protected:
    // Starts the library over `topology` (the lab one when null).
    void start(const Json::Value &topology = Json::Value())
    {
        root =
            std::make_unique<qvtsim::SimRoot>(text(topology.isNull() ? labTopology() : topology));
        root->activate();
        startResult = init_hba_lib(request("appId", 1));
    }
    void SetUp() override { start(); }
    void TearDown() override
    {
        free_hba_lib();
        root.reset();
    }
    std::unique_ptr<qvtsim::SimRoot> root;
    Json::Value startResult;
};

#endif
