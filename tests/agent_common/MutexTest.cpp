// Recursive locking, IsMutexInUse seen from the owner and from another
// thread, and ScopedLock releasing on every way out of its scope.
#include "Mutex.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

// Asks from a second thread, so that the owner's recursive try-lock does not
// hide the state.
bool inUseSeenFromOtherThread(RecursiveMutex &m)
{
    return std::async(std::launch::async, [&m] { return m.IsMutexInUse(); }).get();
}

bool lockableFromOtherThread(RecursiveMutex &m)
{
    return std::async(std::launch::async,
                      [&m] {
                          if (m.IsMutexInUse())
                              return false;
                          return m.lock() == 0 && m.unlock() == 0;
                      })
        .get();
}

TEST(Mutex, RecursiveLockNeedsOneUnlockPerLock)
{
    RecursiveMutex m;
    EXPECT_FALSE(m.IsMutexInUse());
    EXPECT_FALSE(inUseSeenFromOtherThread(m));

    ASSERT_EQ(m.lock(), 0);
    ASSERT_EQ(m.lock(), 0);
    EXPECT_FALSE(m.IsMutexInUse()) << "the owner is not kept out by its own lock";
    EXPECT_TRUE(inUseSeenFromOtherThread(m));

    ASSERT_EQ(m.unlock(), 0);
    EXPECT_TRUE(inUseSeenFromOtherThread(m)) << "one unlock of two locks still holds it";

    ASSERT_EQ(m.unlock(), 0);
    EXPECT_FALSE(inUseSeenFromOtherThread(m));
    EXPECT_TRUE(lockableFromOtherThread(m));
}

TEST(Mutex, UnlockByNonOwnerIsRefused)
{
    RecursiveMutex m;
    ASSERT_EQ(m.lock(), 0);
    int rc = std::async(std::launch::async, [&m] { return m.unlock(); }).get();
    EXPECT_NE(rc, 0);
    EXPECT_TRUE(inUseSeenFromOtherThread(m));
    EXPECT_EQ(m.unlock(), 0);
}

TEST(Mutex, ScopedLockReleasesOnExceptionAndNests)
{
    RecursiveMutex m;
    try {
        ScopedLock outer(m);
        {
            ScopedLock inner(m);  // a nested taker on the same thread does not block
            EXPECT_TRUE(inUseSeenFromOtherThread(m));
        }
        EXPECT_TRUE(inUseSeenFromOtherThread(m));
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(inUseSeenFromOtherThread(m));
    EXPECT_TRUE(lockableFromOtherThread(m));
}

}  // namespace
