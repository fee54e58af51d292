// The Basic-credential check with its memory of values that passed: it must
// answer exactly as the uncached check over the password file as it is now.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CredentialManager.h"
#include "MethodRegistration.h"
#include "VerifiedCredentials.h"

// The daemon's stop-server callback, which the core's method registration names.
void agentStopServer() {}

namespace {

class CredentialCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/credential-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/agent.passwd";
        CredentialManager::resetCache();
    }
    void TearDown() override
    {
        CredentialManager::resetCache();
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    static std::string header(const std::string &user, const std::string &password,
                              const char *scheme = "Basic")
    {
        return std::string(scheme) + " " + CredentialManager::base64Encode(user + ":" + password);
    }
    // The user the header authenticates, or "" when it does not.
    std::string check(const std::string &value)
    {
        std::string name;
        return CredentialManager(path_).authenticateBasic(value, &name) ? name : std::string();
    }
    // Rewrites the file in place (same inode) with the text, and a modification time of its
    // own, so that the change is seen however coarse the file system's clock.
    void rewriteInPlace(const std::string &text, long second)
    {
        std::ofstream(path_, std::ios::trunc) << text;
        struct timespec times[2] = {{second, 0}, {second, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(CredentialCache, RepeatedValuesAnswerAsTheFileSays)
{
    ASSERT_TRUE(CredentialManager(path_).update("admin", "first-secret"));
    ASSERT_TRUE(CredentialManager(path_).update("oper", "other-secret"));
    const std::string admin = header("admin", "first-secret");
    struct Case {
        std::string value;
        const char *user;  // "" when refused
    } cases[] = {
        {admin, "admin"},
        {admin, "admin"},  // remembered: same answer
        {header("admin", "first-secret", "basic"), "admin"},
        {header("oper", "other-secret"), "oper"},
        {header("admin", "other-secret"), ""},
        {header("admin", "wrong"), ""},
        {header("admin", "wrong"), ""},  // a failure stays a failure
        {header("nobody", "first-secret"), ""},
        {header("admin", ""), ""},
        {"Bearer " + CredentialManager::base64Encode("admin:first-secret"), ""},
        {"Basic", ""},
        {"Basic " + CredentialManager::base64Encode("no colon"), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check(c.value), c.user) << c.value;
}

TEST_F(CredentialCache, ChangesOfTheFileDropWhatWasRemembered)
{
    ASSERT_TRUE(CredentialManager(path_).update("admin", "first-secret"));
    const std::string before = header("admin", "first-secret");
    ASSERT_EQ(check(before), "admin");

    // A password change through the agent (a new file renamed into place).
    ASSERT_TRUE(CredentialManager(path_).update("admin", "second-secret"));
    EXPECT_EQ(check(before), "");
    EXPECT_EQ(check(header("admin", "second-secret")), "admin");

    // Edits behind the agent's back, in place: a plain entry of the same length.
    rewriteInPlace("admin:plainsecretA\n", 1000000000);
    ASSERT_EQ(check(header("admin", "plainsecretA")), "admin");
    rewriteInPlace("admin:plainsecretB\n", 1000000001);
    EXPECT_EQ(check(header("admin", "plainsecretA")), "");
    EXPECT_EQ(check(header("admin", "plainsecretB")), "admin");

    // The user removed, then the file removed.
    rewriteInPlace("oper:plainsecretB\n", 1000000002);
    EXPECT_EQ(check(header("admin", "plainsecretB")), "");
    ASSERT_EQ(check(header("oper", "plainsecretB")), "oper");
    ASSERT_EQ(unlink(path_.c_str()), 0);
    EXPECT_EQ(check(header("oper", "plainsecretB")), "");
}

// Takes every descriptor the process may open, under a lowered soft limit,
// until it goes.
class DescriptorsExhausted {
public:
    DescriptorsExhausted()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &low);
        int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (first < 0)
            return;
        taken_.push_back(first);
        for (int fd; (fd = dup(first)) >= 0;)
            taken_.push_back(fd);
    }
    ~DescriptorsExhausted()
    {
        for (int fd : taken_)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    struct rlimit saved_;
    std::vector<int> taken_;
};

// A password change whose new file cannot be read for a while (no descriptor
// left, a read that fails after the open): the users known before still log
// in, with their old passwords, and the new file is taken as soon as it can
// be read, without another change to it.
TEST_F(CredentialCache, AFailedReadKeepsTheKnownUsersUntilTheFileCanBeRead)
{
    struct Case {
        const char *name;
        // Runs the checks while the changed file cannot be read.
        std::function<void(const std::function<void()> &)> unreadable;
    } cases[] = {
        {"no descriptor left",
         [](const std::function<void()> &checks) {
             DescriptorsExhausted exhausted;
             checks();
         }},
        {"read error after the open",
         [this](const std::function<void()> &checks) {
             const std::string aside = path_ + ".aside";
             ASSERT_EQ(rename(path_.c_str(), aside.c_str()), 0);
             ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
             checks();
             ASSERT_EQ(rmdir(path_.c_str()), 0);
             ASSERT_EQ(rename(aside.c_str(), path_.c_str()), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CredentialManager::resetCache();
        ASSERT_TRUE(CredentialManager(path_).update("admin", "first-secret"));
        ASSERT_TRUE(CredentialManager(path_).update("oper", "oper-secret"));
        ASSERT_EQ(check(header("admin", "first-secret")), "admin");

        ASSERT_TRUE(CredentialManager(path_).update("admin", "second-secret"));
        c.unreadable([&] {
            for (int attempt = 0; attempt < 3; ++attempt) {
                EXPECT_EQ(check(header("admin", "first-secret")), "admin");
                EXPECT_EQ(check(header("oper", "oper-secret")), "oper");  // not remembered
                EXPECT_EQ(check(header("admin", "second-secret")), "");
            }
        });
        EXPECT_EQ(check(header("admin", "second-secret")), "admin");
        EXPECT_EQ(check(header("admin", "first-secret")), "");
        EXPECT_EQ(check(header("oper", "oper-secret")), "oper");
    }
}

TEST(VerifiedCredentials, KeepsAtMostItsSlotsAndForgetsTheOldest)
{
    VerifiedCredentials verified;
    const size_t total = VerifiedCredentials::kSlots + 3;
    for (size_t i = 0; i < total; ++i)
        verified.remember("Basic value-" + std::to_string(i), "user" + std::to_string(i));
    EXPECT_EQ(verified.size(), VerifiedCredentials::kSlots);
    std::string name;
    for (size_t i = 0; i < total; ++i) {
        bool kept = i >= total - VerifiedCredentials::kSlots;
        EXPECT_EQ(verified.find("Basic value-" + std::to_string(i), &name), kept) << i;
        if (kept) {
            EXPECT_EQ(name, "user" + std::to_string(i));
        }
    }
    EXPECT_FALSE(verified.find("Basic value-1 ", &name));  // the whole value is the key
    verified.clear();
    EXPECT_EQ(verified.size(), 0u);
    EXPECT_FALSE(verified.find("Basic value-" + std::to_string(total - 1), &name));
}

// Requests make their digests at once, outside the credential lock: each
// thread gets the digest of its own value, the same one every time.
TEST(CredentialDigest, ThreadsAtOnceGetEachValuesOwnDigest)
{
    const CredentialDigest a("Basic YWRtaW46Zmlyc3Q="), b("Basic YWRtaW46Zmlyc3Q=");
    const CredentialDigest other("Basic YWRtaW46Zmlyc3Q");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(memcmp(a.bytes(), b.bytes(), CredentialDigest::kSize), 0);
    EXPECT_NE(memcmp(a.bytes(), other.bytes(), CredentialDigest::kSize), 0);

    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            const CredentialDigest &expected = t % 2 ? a : other;
            const std::string value = t % 2 ? "Basic YWRtaW46Zmlyc3Q=" : "Basic YWRtaW46Zmlyc3Q";
            for (int i = 0; i < 200; ++i) {
                const CredentialDigest mine(value);
                if (!mine.ok() ||
                    memcmp(mine.bytes(), expected.bytes(), CredentialDigest::kSize) != 0)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

}  // namespace
