// The readers-writer lock the simulator's state and caches are read under.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "sim_reader_gate.h"

namespace {

// Readers, some taking their read twice, never see a writer's change half
// made, and writers never wait forever: two values a writer moves one
// after the other always read equal.
TEST(ReaderGate, ReadersNeverSeeAHalfMadeWrite)
{
    qvtsim::ReaderGate gate;
    volatile long first = 0, second = 0;
    std::atomic<bool> done{false};
    std::atomic<long> torn{0}, reads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; t++)
        threads.emplace_back([&, t] {
            while (!done.load()) {
                std::shared_lock<qvtsim::ReaderGate> outer(gate);
                long a = first;
                if (t % 2) {
                    std::shared_lock<qvtsim::ReaderGate> inner(gate);  // a read held already
                    std::this_thread::yield();
                }
                if (second != a)
                    torn++;
                reads++;
            }
        });
    for (int w = 0; w < 2000; w++) {
        std::unique_lock<qvtsim::ReaderGate> writer(gate);
        first = first + 1;
        std::this_thread::yield();
        second = second + 1;
    }
    while (reads.load() < 1000)
        std::this_thread::yield();
    done = true;
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, 2000);
}

}  // namespace
