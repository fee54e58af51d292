// Waiting for what another thread brings about, with a bound against a hang.
#ifndef QVT_TEST_EVENTUALLY_H
#define QVT_TEST_EVENTUALLY_H

#include <chrono>
#include <functional>
#include <thread>

namespace qvttest {

// Polls `done` until it holds, for 10 s at most; its last answer.
inline bool eventually(const std::function<bool()> &done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

}  // namespace qvttest

#endif
