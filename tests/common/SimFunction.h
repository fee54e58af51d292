// Changes to the state of one simulated PCI function, for the fixtures that
// drive the library over the simulator.
#ifndef QVT_TEST_SIM_FUNCTION_H
#define QVT_TEST_SIM_FUNCTION_H

#include <json/json.h>

#include <functional>
#include <string>

#include "sim_control.h"

namespace qvttest {

// Applies `change` to the state of the function at PCI address `pci` in the
// simulator under `root`; false (state left as it was) when the state cannot
// be read or written.
inline bool change_sim_function(const std::string &root, const std::string &pci,
                                const std::function<void(Json::Value &)> &change)
{
    return qvtsim::update_state(root, [&](Json::Value &state) {
        for (Json::Value &fn : state["functions"])
            if (fn["pci"].asString() == pci)
                change(fn);
        return true;
    });
}

}  // namespace qvttest

#endif
