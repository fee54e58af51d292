// The access log rotated by size while several connections are answered at once: every line
// whole in one file, none lost across a rotation, and the files within their size and count.
#include "test_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const uint64 kFileSize = 2000;
const uint32 kFiles = 12;
const int kClients = 4;

class AccessLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIMETypeInit();
        ASSERT_TRUE(docs.write("hello.txt", "hello\n"));
    }

    // Each of `count` clients sends `each` requests of its own, all at once, to a server that
    // opens the log as it stands; the log is read once the server has stopped.
    void serve(const std::string &tag, int each, int count = kClients)
    {
        RunningServer server(docs.root());
        server.server().accesslog.filesize = kFileSize;
        server.server().accesslog.files = kFiles;
        ASSERT_TRUE(LogOpen(&server.server(), logs.path("access.log").c_str()));
        server.start();
        std::vector<std::thread> clients;
        for (int c = 0; c < count; c++) {
            clients.emplace_back([&, c] {
                for (int n = 0; n < each; n++)
                    Exchange(server.port(), "GET /hello.txt?" + tag + "-" + std::to_string(c) +
                                                "-" + std::to_string(n) + " HTTP/1.0\r\n\r\n");
            });
        }
        for (std::thread &client : clients)
            client.join();
    }

    // The request tag of each line of the log, oldest first, checking that every line is whole
    // and every file within its size; *files is the number of files.
    std::vector<std::string> tags(size_t *files)
    {
        static const std::regex kLine(
            R"(127\.0\.0\.1 -  - \[[^\]]+\] "GET /hello\.txt\?([a-z]+-\d+-\d+) HTTP/1\.0" 200 \d+)");
        std::vector<std::string> found;
        *files = 0;
        for (int n = int(kFiles); n >= 0; n--) {
            std::string name = n == 0 ? "access.log" : "access.log." + std::to_string(n);
            struct stat status;
            if (stat(logs.path(name).c_str(), &status) != 0)
                continue;
            ++*files;
            EXPECT_LT(n, int(kFiles)) << "one file too many";
            EXPECT_LE(uint64(status.st_size), kFileSize) << name;
            std::string text = logs.read(name);
            EXPECT_TRUE(text.empty() || text.back() == '\n') << name;
            for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
                 at = end + 1) {
                std::smatch match;
                std::string line = text.substr(at, end - at);
                EXPECT_TRUE(std::regex_match(line, match, kLine)) << name << ": " << line;
                if (!match.empty())
                    found.push_back(match[1]);
            }
        }
        EXPECT_NE(access(logs.path("access.log.new").c_str(), F_OK), 0);
        return found;
    }

    qvttest::TempRoot docs;
    qvttest::TempRoot logs;
};

TEST_F(AccessLog, RotatesWithEveryLineWholeAndWithinItsBound)
{
    // About 70 bytes a line: 80 lines fill some four files, all kept.
    serve("first", 20);
    size_t files = 0;
    std::vector<std::string> first = tags(&files);
    EXPECT_GE(files, 3u);
    std::set<std::string> unique(first.begin(), first.end());
    EXPECT_EQ(first.size(), unique.size()) << "a line written twice";
    EXPECT_EQ(unique.size(), size_t(kClients * 20)) << "a line lost";

    // More than all files hold, then one more line: the oldest files go, the count and sizes
    // stay bounded, and the newest line is there.
    serve("second", 80);
    serve("last", 1, 1);
    std::vector<std::string> kept = tags(&files);
    EXPECT_EQ(files, kFiles);
    EXPECT_GT(kept.size(), size_t(kFiles * kFileSize / 120));
    for (const std::string &tag : kept)
        EXPECT_NE(tag.rfind("first-", 0), 0u) << tag;
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), "last-0-0");
}

}  // namespace
