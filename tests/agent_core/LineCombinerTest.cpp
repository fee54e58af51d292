// One writer for the lines of many threads: nothing lost, nothing twice, each
// thread's lines in its order, an idle writer taken at once by the caller,
// and no caller kept writing for the others without end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "LineCombiner.h"

namespace {

struct Line {
    int thread;
    int number;
};

// What the writer saw: the lines in the order written, and who wrote them.
struct Written {
    std::mutex mutex;  // only to read the figures from the test's thread
    std::vector<Line> lines;
    std::map<std::thread::id, int> byWriter;
    std::atomic<int> inside{0};
    bool overlapped = false;

    void add(const Line &line)
    {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
            ++byWriter[std::this_thread::get_id()];
        }
        inside.fetch_sub(1);
    }
};

TEST(LineCombiner, AnIdleWriterIsTakenByTheCallerBeforeItReturns)
{
    Written written;
    LineCombiner<Line> combiner([&](Line &line) { written.add(line); });
    for (int i = 0; i < 3; ++i) {
        combiner.submit({0, i});
        ASSERT_EQ(written.lines.size(), size_t(i + 1));  // written in the call itself
    }
    EXPECT_EQ(written.byWriter.count(std::this_thread::get_id()), 1u);
    EXPECT_EQ(combiner.pending(), 0u);
}

// Many threads, a slow writer, and a small room: every line written once, one
// writer at a time, each thread's lines in order; the writer's role passes on.
TEST(LineCombiner, ManyThreadsLoseNothingAndKeepTheirOrder)
{
    constexpr int kThreads = 8, kLines = 400;
    Written written;
    std::atomic<size_t> mostWaiting{0};
    LineCombiner<Line> *self = nullptr;
    LineCombiner<Line> combiner(
        [&](Line &line) {
            size_t now = self->pending();
            size_t seen = mostWaiting.load();
            while (now > seen && !mostWaiting.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            written.add(line);
        },
        /*maxPending=*/16, /*holderTurn=*/8);
    self = &combiner;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                combiner.submit({t, i});
        });
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_FALSE(written.overlapped);
    ASSERT_EQ(written.lines.size(), size_t(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const Line &line : written.lines) {
        ASSERT_EQ(line.number, next[line.thread]) << "thread " << line.thread;
        ++next[line.thread];
    }
    EXPECT_EQ(combiner.pending(), 0u);
    // The room holds maxPending lines and one more for each thread.
    EXPECT_LE(mostWaiting.load(), size_t(16 + kThreads));
    // With a slow writer the role is handed on: more than one thread wrote.
    EXPECT_GT(written.byWriter.size(), 1u);
}

// Lines handed in while the writer works are written by that writer: their
// own threads return without writing.
TEST(LineCombiner, ABusyWriterWritesTheLinesHandedToIt)
{
    Written written;
    std::atomic<bool> release{false};
    std::atomic<bool> writing{false};
    LineCombiner<Line> combiner([&](Line &line) {
        if (line.thread == 0) {
            writing = true;
            while (!release)
                std::this_thread::yield();
        }
        written.add(line);
    });
    std::thread writer([&] { combiner.submit({0, 0}); });
    while (!writing)
        std::this_thread::yield();
    std::thread::id other;
    std::thread quick([&] {
        other = std::this_thread::get_id();
        combiner.submit({1, 0});
        combiner.submit({1, 1});
    });
    quick.join();  // returns while the first line is still being written
    EXPECT_EQ(written.lines.size(), 0u);
    release = true;
    writer.join();
    ASSERT_EQ(written.lines.size(), 3u);
    EXPECT_EQ(written.lines[1].thread, 1);
    EXPECT_EQ(written.lines[2].number, 1);
    EXPECT_EQ(written.byWriter.count(other), 0u);
}

}  // namespace
