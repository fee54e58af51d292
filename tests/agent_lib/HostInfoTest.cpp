// Host information over made-up release files and a stand-in dmidecode.
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "AgtLibHost.h"
#include "HbaHost.h"
#include "LogCapture.h"
#include "TempRoot.h"

namespace {

// Checks the host description that getHost returns, by pointing the library at a temporary root
// filled with chosen release files and a shell script that answers as dmidecode. The fixture
// redirects agtHostEnv().root, and its collect() runs getSystemDetails before getHost, so release
// data is read afresh before it is reported. Expected kernel values come from uname on the running
// machine, so no result depends on one particular host. The last two tests need no root: they pass
// text straight to the version rules and check the server time.
const char kDmidecode[] = "#!/bin/sh\n"
                          "case \"$2\" in\n"
                          "  system-manufacturer) echo 'Zentrix Systems'; echo 'second line' ;;\n"
                          "  system-product-name) echo 'ZX-4400 G7' ;;\n"
                          "esac\n";

// The host environment and gHostInfo outlive a single test, so each test sets its own root and
// must clear both afterwards. Otherwise later tests would see its release data.
class HostInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty root would send the library to the real file system, so the test stops here
        // before redirecting anything.
        ASSERT_FALSE(root.root().empty());
        agtHostEnv().root = root.root();
        uname(&un);
    }
    void TearDown() override
    {
        agtHostEnv().root = "/";
        memset(&gHostInfo, 0, sizeof gHostInfo);
    }
    // Acts as a fresh start followed by one request. Call getHost alone to get a further request
    // within the same start.
    Json::Value collect()
    {
        getSystemDetails();
        return getHost(Json::Value());
    }
    qvttest::TempRoot root{"agtlib."};
    struct utsname un;
};

// A null osType means the kernel's system name is expected instead of a release line.
struct ReleaseCase {
    const char *name;
    const char *oracle;  // null: no such file
    const char *redhat;
    const char *suse;
    const char *osType;  // before ", <machine>"
    const char *osBaseRelease;
    const char *major;
    const char *patch;
};

// Where the minor number comes from depends on the family: "release 4 (Nahant Update 7)" gives
// "4.7" and patch "7", while VERSION = 11 with PATCHLEVEL = 2 gives "11.2" and adds ", SP2" to the
// name. With both Oracle and Red Hat files present, the first supplies osType and the second
// osBaseRelease.
const ReleaseCase kReleases[] = {
    {"redhat", nullptr, "Red Hat Enterprise Linux Server release 6.5 (Santiago)\n", nullptr,
     "Red Hat Enterprise Linux Server release 6.5 (Santiago)",
     "Red Hat Enterprise Linux Server release 6.5 (Santiago)", "6.5", "5"},
    {"redhat_update", nullptr, "Red Hat Enterprise Linux AS release 4 (Nahant Update 7)\n", nullptr,
     "Red Hat Enterprise Linux AS release 4 (Nahant Update 7)",
     "Red Hat Enterprise Linux AS release 4 (Nahant Update 7)", "4.7", "7"},
    {"suse", nullptr, nullptr,
     "SUSE Linux Enterprise Server 11 (x86_64)\nVERSION = 11\nPATCHLEVEL = 2\n",
     "SUSE Linux Enterprise Server 11 (x86_64), SP2",
     "SUSE Linux Enterprise Server 11 (x86_64), SP2", "11.2", "2"},
    {"oracle", "Oracle Linux Server release 6.4\n",
     "Red Hat Enterprise Linux Server release 6.4 (Santiago)\n", nullptr,
     "Oracle Linux Server release 6.4", "Red Hat Enterprise Linux Server release 6.4 (Santiago)",
     "6.4", "4"},
    {"no_final_newline", nullptr, "Red Hat Enterprise Linux Server release 7.9 (Maipo)", nullptr,
     "Red Hat Enterprise Linux Server release 7.9 (Maipo)",
     "Red Hat Enterprise Linux Server release 7.9 (Maipo)", "7.9", "9"},
    {"no_release_file", nullptr, nullptr, nullptr, nullptr, "", "", ""},
};

TEST_F(HostInfoTest, ReleaseFilesOfEachFamily)
{
    ASSERT_TRUE(root.write("/usr/sbin/dmidecode", kDmidecode, 0755));
    for (const ReleaseCase &c : kReleases) {
        SCOPED_TRACE(c.name);
        // Files of the previous case would otherwise still be found. The dmidecode script lies
        // outside /etc and stays for the whole loop.
        std::filesystem::remove_all(root.root() + "/etc");
        if (c.oracle) {
            ASSERT_TRUE(root.write("/etc/oracle-release", c.oracle));
        }
        if (c.redhat) {
            ASSERT_TRUE(root.write("/etc/redhat-release", c.redhat));
        }
        if (c.suse) {
            ASSERT_TRUE(root.write("/etc/SuSE-release", c.suse));
        }

        Json::Value host = collect();
        std::string osType = c.osType ? c.osType : un.sysname;
        EXPECT_EQ(host["osType"].asString(), osType + ", " + un.machine);
        EXPECT_EQ(host["osBaseRelease"].asString(), c.osBaseRelease);
        EXPECT_EQ(host["osMajorVersion"].asString(), c.major);
        EXPECT_EQ(host["osPatchLevel"].asString(), c.patch);
        // The script prints two lines for the manufacturer; just the first may reach the answer.
        EXPECT_EQ(host["hostManufacturer"].asString(), "Zentrix Systems");
        EXPECT_EQ(host["hostModel"].asString(), "ZX-4400 G7");
        EXPECT_EQ(host["hostName"].asString(), un.nodename);
        EXPECT_EQ(host["osName"].asString(), un.sysname);
        EXPECT_EQ(host["osVersion"].asString(), un.release);
        EXPECT_EQ(host["osArchitecture"].asString(), un.machine);
        EXPECT_EQ(host["agentVersion"].asString(), QVTJ_AGENT_VERSION);
        EXPECT_EQ(host["agentRelease"].asString(), get_agt_version());
        // The twelve members compared above are the whole answer, so a new member needs its own
        // check and a higher count.
        EXPECT_EQ(host.size(), 12u);
    }
}

TEST_F(HostInfoTest, MissingDmidecodeLeavesMakerAndModelEmpty)
{
    ASSERT_TRUE(
        root.write("/etc/redhat-release", "Red Hat Enterprise Linux release 8.2 (Ootpa)\n"));
    Json::Value host = collect();
    EXPECT_EQ(host["hostManufacturer"].asString(), "");
    EXPECT_EQ(host["hostModel"].asString(), "");
    EXPECT_EQ(host["osMajorVersion"].asString(), "8.2");
}

// The release lines are read once per start, like the version number; the
// host name and kernel data, and the line about a missing release file, come
// with every request.
TEST_F(HostInfoTest, ReleaseLinesOncePerStartTheRestPerRequest)
{
    ASSERT_TRUE(
        root.write("/etc/redhat-release", "Red Hat Enterprise Linux release 8.2 (Ootpa)\n"));
    Json::Value first = collect();
    ASSERT_TRUE(root.write("/etc/redhat-release", "Red Hat Enterprise Linux release 9.1 (Plow)\n"));
    // No getSystemDetails runs in between, so the rewritten file must not show yet: the answer
    // still says 8.2.
    Json::Value again = getHost(Json::Value());
    EXPECT_EQ(again["osType"], first["osType"]);
    EXPECT_EQ(again["osBaseRelease"], first["osBaseRelease"]);
    EXPECT_EQ(again["hostName"].asString(), un.nodename);
    EXPECT_EQ(collect()["osType"].asString(),
              std::string("Red Hat Enterprise Linux release 9.1 (Plow), ") + un.machine);

    std::filesystem::remove_all(root.root() + "/etc");
    // This start happens before the log capture exists, so the two messages counted below can come
    // only from the two requests.
    collect();
    LogCapture log;
    getHost(Json::Value());
    getHost(Json::Value());
    EXPECT_EQ(log.count(4, "Unable to find the relase file"), 2u);
}

// Release text is data: whatever it holds, nothing of it is run.
TEST_F(HostInfoTest, ReleaseTextIsNeverRun)
{
    // The command names an absolute path inside the temporary root, so a shell expanding this text
    // would leave a file there to be found.
    ASSERT_TRUE(root.write("/etc/redhat-release",
                           "release 9.1 $(touch " + root.root() + "/pwned); `id`\n"));
    Json::Value host = collect();
    EXPECT_FALSE(std::filesystem::exists(root.root() + "/pwned"));
    EXPECT_EQ(host["osMajorVersion"].asString().substr(0, 5), "9.1$.");
}

TEST(HostVersionRules, Table)
{
    struct {
        const char *text;
        const char *redhat;
    } redhat[] = {
        {"CentOS release 5.8 (Final)\n", "5.8"},
        {"Fedora release 20 ()\n", "20"},
        {"", ""},
    };
    for (auto &c : redhat)
        EXPECT_EQ(agtRedhatVersion(c.text), c.redhat) << c.text;

    // The dot follows VERSION even when PATCHLEVEL is absent, hence "12.", with or without a final
    // newline. Text without either setting gives an empty version.
    struct {
        const char *text;
        const char *suse;
    } suse[] = {
        {"SUSE Linux Enterprise Server 11\nVERSION = 11\nPATCHLEVEL = 3\n", "11.3"},
        {"VERSION = 12\n", "12."},
        {"VERSION = 12", "12."},
        {"no settings here\n", ""},
    };
    for (auto &c : suse)
        EXPECT_EQ(agtSuseVersion(c.text), c.suse) << c.text;
}

TEST(ServerTime, IsABareNumber)
{
    Json::Value t = getServerTime(Json::Value());
    ASSERT_TRUE(t.isUInt64());
    // The two clock readings are taken one after the other, so a few seconds of difference are
    // allowed.
    EXPECT_NEAR(static_cast<double>(t.asUInt64()), static_cast<double>(time(nullptr)), 5.0);
}

}  // namespace
