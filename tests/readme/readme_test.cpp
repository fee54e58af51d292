// The examples of README.md, taken from the README itself, run as a user
// pastes them after `bash scripts/run.sh`: in one shell, in order, in a
// scratch checkout (the source's folders linked in, build/ holding links to
// the built tree's folders and a run tree of its own), with the agent started
// by scripts/run-agent.sh on a free port. Each example must end with status
// 0 and print the output the README shows after it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReadmeExamples.h"
#include "RunProgram.h"
#include "TempRoot.h"

namespace fs = std::filesystem;

namespace {

using qvttest::output_matches;
using qvttest::readme_examples;

TEST(ReadmeExamples, BlocksAndTheirShownOutput)
{
    const std::string md = "Intro\n"
                           "```sh\n"
                           "echo one\n"
                           "```\n"
                           "\n"
                           "```text\n"
                           "one\n"
                           "```\n"
                           "- item:\n"
                           "  ```sh\n"
                           "  echo two\n"
                           "    indented\n"
                           "  ```\n"
                           "words between\n"
                           "```text\n"
                           "not an output\n"
                           "```\n"
                           "```bash\n"
                           "not run\n"
                           "```\n";
    std::vector<qvttest::ReadmeExample> ex = readme_examples(md);
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_EQ(ex[0].line, 2);
    EXPECT_EQ(ex[0].script, "echo one\n");
    EXPECT_TRUE(ex[0].has_output);
    EXPECT_EQ(ex[0].output, "one\n");
    EXPECT_EQ(ex[1].script, "echo two\n  indented\n");
    EXPECT_FALSE(ex[1].has_output);
}

TEST(ReadmeExamples, ShownOutputMatches)
{
    struct Case {
        const char *shown, *actual;
        bool match;
    } cases[] = {
        {"a\nb\n", "a\nb\n", true},
        {"a\nb\n", "a\nc\n", false},
        {"a\n", "a\nb\n", false},                   // every line counts
        {"a\nb\n", "a\n", false},                   // and every shown one
        {"a  b\t c\n", "a\tb c  \n\n", true},       // blanks, ends, last blank lines
        {"  x\n", "x\n", false},                    // indentation counts
        {"a\n...\nz\n", "a\nb\nc\nz\n", true},      // any lines
        {"a\n...\nz\n", "a\nz\n", true},            // none included
        {"a\n...\nz\n", "a\nb\n", false},           // the last line still counts
        {"id ... end\n", "id 42 and end\n", true},  // any text in a line
        {"id ... end\n", "id 42 and more\n", false},
        {"...x...y\n", "axbyc\n", false},
        {"...x...y...\n", "axbyc\n", true},
        {"...\n", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(output_matches(c.shown, c.actual), c.match) << "shown:\n"
                                                              << c.shown << "actual:\n"
                                                              << c.actual;
}

int free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof addr;
    int port = -1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch checkout: the source's entries and the built tree's folders
// linked in, so the examples' relative paths (build/..., scripts/..., sim/...)
// resolve, while build/agent-run and what the examples write under build/
// stay in the scratch folder.
class ReadmeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string build = QVT_BUILD_DIR;
        for (const fs::directory_entry &e : fs::directory_iterator(QVT_SOURCE_DIR)) {
            std::string name = e.path().filename();
            if (name == ".git" || name.compare(0, 5, "build") == 0)
                continue;
            fs::create_symlink(e.path(), work_.path(name));
        }
        ASSERT_TRUE(work_.mkdirs("build"));
        for (const fs::directory_entry &e : fs::directory_iterator(build)) {
            std::string name = e.path().filename();
            if (name == "agent-run" || name == "hba.conf")  // the user's, or written below
                continue;
            fs::create_symlink(e.path(), work_.path("build/" + name));
        }
    }

    void TearDown() override
    {
        // Stop the agent the examples left running from this tree; nothing
        // of it is kept, so it need not stop gracefully.
        std::string tree = work_.path("build/agent-run");
        std::string text = read_file(tree + "/log/vltagent.pid");
        pid_t pid = (pid_t)atoi(text.c_str());
        std::error_code ec;
        if (pid > 0 && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) ==
                           fs::path(tree + "/bin/vltagent")) {
            kill(pid, SIGKILL);
            for (int i = 0; i < 100 && fs::exists("/proc/" + std::to_string(pid) + "/exe"); i++)
                usleep(10 * 1000);
        }
    }

    // Starts the agent as the run command does; fills port_ and pass_.
    void start_agent()
    {
        std::string out;
        int status = -1;
        for (int attempt = 0; attempt < 3 && status != 0; attempt++) {
            port_ = free_port();  // another program may take it before the agent does
            qvttest::RunOptions opt;
            opt.env = {"AGENT_PORT=" + std::to_string(port_)};
            opt.cwd = work_.root();
            opt.merge_stderr = true;
            status =
                qvttest::run_program({"/bin/bash", "scripts/run-agent.sh", "build"}, opt, &out);
        }
        ASSERT_EQ(status, 0) << out;
        const std::string mark = "password of the user admin (shown this once): ";
        size_t at = out.find(mark);
        ASSERT_NE(at, std::string::npos) << out;
        pass_ = out.substr(at + mark.size(), out.find('\n', at) - at - mark.size());
    }

    qvttest::TempRoot work_{"qvt-readme-"};
    int port_ = -1;
    std::string pass_;
};

TEST_F(ReadmeRun, EveryExampleRunsAndPrintsWhatTheReadmeShows)
{
    std::vector<qvttest::ReadmeExample> examples =
        readme_examples(read_file(std::string(QVT_SOURCE_DIR) + "/README.md"));
    ASSERT_GE(examples.size(), 4u) << "README.md has lost its examples";
    ASSERT_NO_FATAL_FAILURE(start_agent());

    // Without a private mount namespace (a container may refuse it) the
    // examples that need one cannot run here.
    std::string probe;
    bool namespaces =
        qvttest::run_program({"/usr/bin/unshare", "--mount", "--map-root-user", "/bin/true"}, {},
                             &probe) == 0;

    // One shell runs them all in order, as a user pastes them; a marker line
    // before and after each separates their outputs.
    std::string script =
        "exec 2>&1\npass='" + pass_ + "'\nexport AGENT_PORT=" + std::to_string(port_) + "\n";
    const std::string begin = "@@readme-example-begin@@", end = "@@readme-example-end ";
    for (const qvttest::ReadmeExample &ex : examples) {
        bool skip = !namespaces && ex.script.find("unshare ") != std::string::npos;
        script += "printf '\\n%s\\n' '" + begin + "'\n";
        script += skip ? std::string("echo skipped\n") : ex.script;
        script += "printf '\\n%s%d@@\\n' '" + end + "' \"$?\"\n";
    }
    ASSERT_TRUE(work_.write("readme-examples.sh", script));
    qvttest::RunOptions opt;
    opt.cwd = work_.root();
    opt.merge_stderr = true;
    std::string out;
    ASSERT_EQ(qvttest::run_program({"/bin/bash", work_.path("readme-examples.sh")}, opt, &out), 0)
        << out;

    size_t at = 0;
    for (const qvttest::ReadmeExample &ex : examples) {
        size_t from = out.find(begin + "\n", at);
        ASSERT_NE(from, std::string::npos) << "README.md line " << ex.line << " did not run:\n"
                                           << out;
        from += begin.size() + 1;
        size_t to = out.find(end, from);
        ASSERT_NE(to, std::string::npos) << "README.md line " << ex.line << " did not end:\n"
                                         << out.substr(from);
        std::string printed = out.substr(from, to - from);
        int status = atoi(out.c_str() + to + end.size());
        at = to + end.size();
        if (!namespaces && ex.script.find("unshare ") != std::string::npos) {
            std::cout << "README.md line " << ex.line
                      << ": not run, no private mount namespace here\n";
            continue;
        }
        EXPECT_EQ(status, 0) << "README.md line " << ex.line << ":\n"
                             << ex.script << "printed:\n"
                             << printed;
        if (ex.has_output) {
            EXPECT_TRUE(output_matches(ex.output, printed)) << "README.md line " << ex.line << ":\n"
                                                            << ex.script << "printed:\n"
                                                            << printed << "the README shows:\n"
                                                            << ex.output;
        }
    }
}

}  // namespace
