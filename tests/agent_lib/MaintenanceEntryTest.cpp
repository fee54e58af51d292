// The agent library's maintenance entry points over the simulator: uploads
// taken only from private/, one update per adapter, the settings' refusals,
// the heartbeat-failure archive's age rule and the installer-log reading.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "AgtLibSupportSave.h"
#include "BootPackageFixture.h"
#include "HbaAdapter.h"
#include "HbaAdapterSettings.h"
#include "HbaDriverUpdate.h"
#include "HbaFlashUpdate.h"
#include "SimFixture.h"
#include "../common/TempRoot.h"
#include "qvt_flash_records.h"
#include "qvtl_bootupdt.h"
#include "qvtl_status.h"

namespace {

// Runs the library's maintenance calls from a scratch working directory and judges them by status,
// message text, the files they leave and the simulator's journal. The calls use relative paths
// such as log/, so the fixture enters the directory before each simulator test and leaves it
// afterwards. Flash tests also count journalled partition writes, which shows whether a refused
// upgrade reached the adapter. The installer-log and driver-update tests at the end need no
// simulator and call their functions directly.
const char *const kFcAdapter = "10:00:0A:7E:51:00:01:00";

// The library over the lab topology, run from a scratch working directory
// laid out as the daemon's (private/, log/, conf/).
class MaintenanceSim : public AgentSim {
protected:
    void SetUp() override
    {
        AgentSim::SetUp();
        // The old directory is saved before the chdir below, because TearDown has no other way
        // back.
        ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
        ASSERT_TRUE(work.mkdirs("private") && work.mkdirs("log") &&
                    work.write("conf/tarsel.conf", "ServerRoot /x\n"));
        ASSERT_EQ(chdir(work.root().c_str()), 0);
    }
    void TearDown() override
    {
        // The process steps out before the member work is destroyed along with the fixture, so the
        // next test does not start in this test's directory.
        EXPECT_EQ(chdir(oldCwd), 0);
        AgentSim::TearDown();
    }
    int flashWrites() const
    {
        int n = 0;
        // One is added per journalled partition write since the last clear_journal(), so 0 means
        // that no part of an image was sent.
        for (const auto &e : root->journal())
            n += e.code == QVT_IOCMD_FLASH_UPDATE_PART;
        return n;
    }
    int upgrade(const std::string &file, int flag, std::string *text)
    {
        // The preset text lets a test tell a call that wrote no message from one that did.
        char buf[128] = "untouched";
        // The upgrade call takes writable character pointers, so the constant address and the file
        // name are copied into strings of their own first.
        std::string index = kFcAdapter;
        std::string path = file;
        int rc = hba_flashUpgrade(&index[0], &path[0], 0, flag, buf, sizeof buf);
        *text = buf;
        return rc;
    }
    qvttest::TempRoot work{"qvt-agent-work-"};
    char oldCwd[PATH_MAX];
};

TEST_F(MaintenanceSim, FlashUpgradeTakesOnlyUploadsInPrivate)
{
    // The same valid package goes to three places, so a refusal below can only come from where the
    // file lies and not from its content.
    const std::string pkg = qvttest::flatPackage(
        "Version=3.0.0.0\nCARDTYPE=7162\nFIRMWARE=fw.bin\n", {{"fw.bin", "FIRMWARE"}});
    ASSERT_TRUE(work.write("private/pkg.tar", pkg) && work.write("pkg.tar", pkg) &&
                work.write("private/sub/pkg.tar", pkg));
    ASSERT_EQ(symlink(work.path("private/pkg.tar").c_str(), work.path("private/link.tar").c_str()),
              0);
    root->clear_journal();
    // The message has the form of adapter address, " ; ", status text and one trailing blank;
    // success further down uses the same form.
    const std::string refused =
        std::string(kFcAdapter) + " ; " + qvtl_status_to_string(QVT_STATUS_EFOPEN) + " ";
    std::string text;
    // The refused names are a file beside private/, a link inside it even though its target would
    // be accepted, a file one folder deeper, a path that climbs out with "..", a missing file, the
    // folder itself and a system file.
    for (const std::string &foreign :
         {work.path("pkg.tar"), work.path("private/link.tar"), work.path("private/sub/pkg.tar"),
          work.path("private/../pkg.tar"), work.path("private/missing.tar"), work.path("private"),
          std::string("/etc/passwd")}) {
        EXPECT_EQ(upgrade(foreign, 0, &text), QVT_STATUS_EFOPEN) << foreign;
        EXPECT_EQ(text, refused) << foreign;
    }
    EXPECT_EQ(upgrade(work.path("pkg.tar"), 1, &text), QVT_STATUS_EFOPEN);
    EXPECT_EQ(flashWrites(), 0);

    // A flag of 2 is turned down before any message is written, even though the file itself is
    // acceptable.
    EXPECT_EQ(upgrade(work.path("private/pkg.tar"), 2, &text), -1);
    EXPECT_EQ(text, "untouched");
    {
        // The claim is made from a handle with nothing but ad_id set, yet the upgrade of
        // kFcAdapter finds its adapter busy: claims go by adapter id, not by handle. Both flag
        // values respect it.
        qvtl_t sameAdapter{};
        sameAdapter.ad_id = 1;
        QvtlUpdateClaim running(&sameAdapter);
        ASSERT_TRUE(running.held());
        EXPECT_EQ(upgrade(work.path("private/pkg.tar"), 0, &text), QVT_STATUS_DEVBUSY);
        EXPECT_EQ(upgrade(work.path("private/pkg.tar"), 1, &text), QVT_STATUS_DEVBUSY);
        EXPECT_EQ(flashWrites(), 0);
    }
    // The claim ended with the block above, so the upgrade now runs. The path is relative this
    // time, which works because the fixture made the scratch directory the current one.
    EXPECT_EQ(upgrade("private/pkg.tar", 0, &text), QVT_STATUS_OK);
    EXPECT_EQ(text, std::string(kFcAdapter) + " ; " + qvtl_status_to_string(QVT_STATUS_OK) + " ");
    EXPECT_GT(flashWrites(), 0);

    std::string unknown = "10:00:0A:7E:51:99:99:99", file = "private/pkg.tar";
    char buf[128] = "";
    // An unknown adapter has its own code, -3, and a plain sentence in place of the address and
    // status form.
    EXPECT_EQ(hba_flashUpgrade(&unknown[0], &file[0], 0, 0, buf, sizeof buf), -3);
    EXPECT_EQ(std::string(buf), "Unable to find the Adapter " + unknown);

    // The request carries the adapter but no file, which is enough for the JSON entry to answer
    // -1.
    Json::Value missing = adapterUpdateFlash(request("indexStr", kFcAdapter));
    EXPECT_EQ(missing["status"].asInt(), -1);
    EXPECT_EQ(missing["message"].asString(), "Missing either Index or file");
}

TEST_F(MaintenanceSim, SettingsRefuseWhatTheyCannotDo)
{
    Json::Value alias(Json::objectValue);
    alias["wwn"] = kFcAdapter;
    // A double quote is refused through the JSON entry and a semicolon through the direct call, so
    // the character check covers both ways in.
    alias["alias"] = "a\"b";
    EXPECT_EQ(setAdapterAlias(alias)["error"]["code"].asInt(), 1002);
    EXPECT_NE(hba_setAdapterAlias(kFcAdapter, "a;b"), 0);
    EXPECT_EQ(hba_setAdapterAlias(kFcAdapter, "fine-name"), 0);

    // No "enableState": refused, the adapter stays enabled.
    Json::Value state = setAdapterState(request("indexStr", kFcAdapter));
    EXPECT_EQ(state["error"]["code"].asInt(), 1003);
    EXPECT_EQ(state["error"]["message"].asString(), "Set status failed for Adapter.");
    EXPECT_TRUE(getFlashInfo(request("indexStr", kFcAdapter))["flashStatus"].isBool());
    Json::Value hbaReq = request("wwn", kFcAdapter);
    EXPECT_TRUE(getHbaByWwn(hbaReq)["hbaData"]["hbaStatus"].asBool());

    std::string errText;
    // An empty or null address is answered with -1 by each of these setters.
    EXPECT_EQ(hba_setAdapterMode("", "HBA", errText), -1);
    EXPECT_EQ(hba_setAdapterState(nullptr, true, errText), -1);
    EXPECT_EQ(hba_setFcTrunkingState(nullptr, true, errText), -1);
}

TEST_F(MaintenanceSim, HeartbeatArchiveAtMostEveryFiveMinutes)
{
    ASSERT_EQ(create_ss_after_heartbeat_failure(), 0);
    struct stat first;
    ASSERT_EQ(stat("log/heartbeat_failure.zip", &first), 0);
    ASSERT_EQ(create_ss_after_heartbeat_failure(), 0);
    struct stat second;
    ASSERT_EQ(stat("log/heartbeat_failure.zip", &second), 0);
    // The second call reports 0 as well but keeps the first archive; the equal inode number shows
    // that the file was not replaced.
    EXPECT_EQ(first.st_ino, second.st_ino);

    // An old archive is replaced; a failing collector leaves none.
    struct utimbuf old = {time(nullptr) - 400, time(nullptr) - 400};
    ASSERT_EQ(utime("log/heartbeat_failure.zip", &old), 0);
    // While this marker file exists the simulated collector fails. The call still returns 0, so
    // the missing archive is the only sign of the failure.
    std::string marker = root->root() + "/.qvtsim/supportsave.fail";
    ASSERT_EQ(system(("touch '" + marker + "'").c_str()), 0);
    EXPECT_EQ(create_ss_after_heartbeat_failure(), 0);
    EXPECT_NE(access("log/heartbeat_failure.zip", F_OK), 0);
    unlink(marker.c_str());

    // The support archive takes the heartbeat archive in and removes it; a
    // blank in the target's name stays part of it.
    ASSERT_EQ(create_ss_after_heartbeat_failure(), 0);
    std::string target = work.path("private/support save.zip");
    EXPECT_EQ(create_support_save_file(&target[0]), 0);
    EXPECT_EQ(access(target.c_str(), F_OK), 0);
    EXPECT_NE(access("log/heartbeat_failure.zip", F_OK), 0);
    std::string listing = work.path("list.txt");
    // The -Z1 option prints one bare member name per line, so the searches below include the line
    // break to match the end of a name. Single quotes keep the blank in the target within one
    // shell argument.
    ASSERT_EQ(system(("/usr/bin/unzip -Z1 '" + target + "' > '" + listing + "'").c_str()), 0);
    std::string names = work.read("list.txt");
    EXPECT_NE(names.find("log/heartbeat_failure.zip\n"), std::string::npos) << names;
    EXPECT_NE(names.find("qvt_supportsave.tgz\n"), std::string::npos) << names;
    EXPECT_EQ(create_support_save_file(nullptr), -1);
}

// The collector works in a scratch folder inside private/, which the daemon
// empties at its start, so a collection cut short by a kill leaves nothing
// behind for good; the folder is gone once the archive is built.
TEST_F(MaintenanceSim, CollectorsWorkInsidePrivate)
{
    const std::string record = work.path("collector-dirs.txt");
    const std::string collector = root->root() + "/usr/bin/qvt_supportsave";
    // A stand-in that notes its folder and leaves an empty tarball there.
    std::ofstream(collector, std::ios::trunc)
        << "#!/bin/sh\necho \"$1\" >> '" << record << "'\n: > \"$1/$2\"\n";
    ASSERT_EQ(chmod(collector.c_str(), 0755), 0);

    std::string target = work.path("private/supportsave.zip");
    ASSERT_EQ(create_support_save_file(&target[0]), 0);
    ASSERT_EQ(create_ss_after_heartbeat_failure(), 0);
    EXPECT_EQ(access("log/heartbeat_failure.zip", F_OK), 0);

    char privateDir[PATH_MAX];
    // Both sides are resolved with realpath, so a relative path or a link in the temporary
    // directory's own path cannot make equal folders look different.
    ASSERT_NE(realpath("private", privateDir), nullptr);
    std::istringstream dirs(work.read("collector-dirs.txt"));
    int collections = 0;
    for (std::string dir; std::getline(dirs, dir); collections++) {
        size_t slash = dir.rfind('/');
        ASSERT_NE(slash, std::string::npos) << dir;
        char parent[PATH_MAX];
        // Only the parent is resolved, since the collector's folder itself should no longer exist
        // by now and realpath would fail on it.
        ASSERT_NE(realpath(dir.substr(0, slash).c_str(), parent), nullptr) << dir;
        EXPECT_STREQ(parent, privateDir) << dir;
        EXPECT_EQ(dir.compare(slash + 1, 8, ".vltagt."), 0) << dir;
        EXPECT_NE(access(dir.c_str(), F_OK), 0) << dir << " is left behind";
    }
    EXPECT_EQ(collections, 2);
}

TEST(InstallerLog, FieldRule)
{
    qvttest::TempRoot dir{"qvt-installer-"};
    // The rows fix these rules: the last status line wins and keeps its line break; a value of 200
    // characters is cut to 127, which also drops the break; "yes" counts in any case and with text
    // after it, but not after a blank; a status line without a colon is returned whole.
    const struct {
        std::string log;
        std::string qvt;
        bool reboot;
    } cases[] = {
        {"QVT_DRIVER_INSTALL_STATUS:ok\nQVT_DRIVER_INSTALL_STATUS:later\n", "later\n", false},
        {"QVT_DRIVER_INSTALL_STATUS:" + std::string(200, 'x') + "\n", std::string(127, 'x'), false},
        {"Reboot_required:yEs please\n", "Success", true},
        {"Reboot_required: YES\n", "Success", false},
        {"QVT_DRIVER_INSTALL_STATUS\n", "QVT_DRIVER_INSTALL_STATUS\n", false},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(dir.write("install.log", c.log));
        AgtDriverInstallStatus s = agtReadInstallStatus(dir.path("install.log"));
        EXPECT_EQ(s.qvt, c.qvt) << c.log;
        EXPECT_EQ(s.rebootRequired, c.reboot) << c.log;
        EXPECT_EQ(s.rzn, "");
    }
    // A log that cannot be found reads the same as one without a status line: "Success".
    AgtDriverInstallStatus none = agtReadInstallStatus(dir.path("absent.log"));
    EXPECT_EQ(none.qvt, "Success");
}

TEST(DriverUpdate, NullPackageLeavesTheLibraryAlone)
{
    char buf[64] = "untouched";
    // A null path is turned down before the buffer is touched, while a path outside the upload
    // folder gives the same -1 but explains itself in the buffer.
    EXPECT_EQ(agtUpdateDriver(nullptr, buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "untouched");
    std::string outside = "/etc/hostname";
    EXPECT_EQ(agtUpdateDriver(&outside[0], buf, sizeof buf), -1);
    EXPECT_NE(std::string(buf).find("not an uploaded file"), std::string::npos);
}

}  // namespace
