// The platform seam on the real system: the root is applied by the table,
// while the library keeps seeing plain paths.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <sys/file.h>

#include "qvtl_config.h"
#include "qvtl_context.h"
#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtl_status.h"
#include "TempRoot.h"
#include "qvtsim_testing.h"

namespace {

// Points the library at a temporary root and compares what it does through plain paths with what
// the system calls find under that root. The selected root is process-wide state, so TearDown puts
// the default back before another test runs. The tests without this fixture make their own
// selection and must undo it themselves.
class SystemRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.mkdirs("/etc"));
        ASSERT_EQ(qvtl_platform_select(root.c_str(), nullptr), 0);
    }
    void TearDown() override { qvtl_platform_select(nullptr, nullptr); }
    // Must stay declared before root, which is initialised from it; members are constructed in
    // declaration order.
    qvttest::TempRoot tmp{"qvtl-root-"};
    const std::string root = tmp.root();
};

TEST_F(SystemRoot, PathsStayPlainInsideTheLibrary)
{
    EXPECT_EQ(std::string(qvtl_pf_root()), root);
    int fd = qvtl_pf_open("/etc/probe", O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(qvtl_pf_write(fd, "x", 1), 1);
    EXPECT_EQ(qvtl_pf_close(fd), 0);
    struct stat st;
    // The system's own stat needs the full path, while the library's stat below finds the same
    // file by its plain name.
    EXPECT_EQ(stat((root + "/etc/probe").c_str(), &st), 0);
    EXPECT_EQ(qvtl_pf_stat("/etc/probe", &st), 0);

    // A writable array, because mkstemp replaces the X characters in place.
    char tmpl[] = "/etc/probe.XXXXXX";
    fd = qvtl_pf_mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    qvtl_pf_close(fd);
    // Compares the 11 characters before the random suffix. If the root were left in the name, the
    // rename and unlink below would have it applied twice.
    EXPECT_EQ(strncmp(tmpl, "/etc/probe.", 11), 0);  // handed back plain
    EXPECT_EQ(stat((root + tmpl).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(qvtl_pf_rename(tmpl, "/etc/renamed"), 0);
    EXPECT_EQ(qvtl_pf_unlink("/etc/renamed"), 0);
    EXPECT_NE(stat((root + "/etc/renamed").c_str(), &st), 0);

    // Failures come back as -1 with errno, like the system calls.
    errno = 0;
    EXPECT_EQ(qvtl_pf_open("/no/such/file", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    // Nothing is mounted under a staged root.
    EXPECT_EQ(qvtl_pf_mount_debugfs(), 0);
}

// Loading succeeds although the fresh /etc holds no configuration file; the sync then creates it,
// readable and writable by its owner alone.
TEST_F(SystemRoot, ConfigurationStoreUnderTheRoot)
{
    ASSERT_EQ(qvtl_config_load(qvtl_get_cfg_path()), QVT_STATUS_OK);
    qvtl_config_ioc_add(qvtl_wwn_convert("20:00:00:11:22:33:44:55"));
    ASSERT_EQ(qvtl_config_sync(qvtl_get_cfg_path()), QVT_STATUS_OK);
    struct stat st;
    ASSERT_EQ(stat((root + "/etc/qvt.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Rewriting a linked file keeps its owner and its owner's bits only; the
// link keeps pointing at it.
TEST_F(SystemRoot, RewriteThroughALinkKeepsOwnerAndDropsGroupAndOtherBits)
{
    std::string target = root + "/etc/qvt.real";
    // The relative target resolves beside the link. An absolute one would make the kernel look in
    // the real /etc, outside the temporary root.
    ASSERT_EQ(symlink("qvt.real", (root + "/etc/qvt.conf").c_str()), 0);
    // The expected mode is the old one masked with 0700: 0644 becomes 0600, while 0700 keeps its
    // execute bit.
    struct Case {
        mode_t before, after;
    } cases[] = {{0644, 0600}, {0700, 0700}, {0600, 0600}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // The mode given to open is cut by the umask and ignored once the file exists, as in the
        // later passes, so it is set explicitly.
        ASSERT_EQ(fchmod(fd, c.before), 0);
        bool as_root = geteuid() == 0;
        // Giving a file to another user needs root privileges, so ownership is checked just in
        // that case.
        if (as_root) {
            ASSERT_EQ(fchown(fd, 4321, 4322), 0);
        }
        close(fd);
        ASSERT_EQ(qvtl_config_load(qvtl_get_cfg_path()), QVT_STATUS_OK);
        // The serial differs in each pass because the mode is printed in decimal: SER420, SER448,
        // SER384.
        qvtl_config_ad_add(("SER" + std::to_string(c.before)).c_str());
        qvtl_config_set_data(QVTL_CFG_AD_NAME, 0, "n");
        ASSERT_EQ(qvtl_config_sync(qvtl_get_cfg_path()), QVT_STATUS_OK);
        struct stat st;
        // lstat looks at the link itself, so a sync that replaced it with a regular file would
        // fail here.
        ASSERT_EQ(lstat((root + "/etc/qvt.conf").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // The 07777 mask also covers the set-id and sticky bits, so none may appear.
        EXPECT_EQ(st.st_mode & 07777, c.after);
        if (as_root) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
    }
}

TEST_F(SystemRoot, NoDriversUnderAnEmptyRoot)
{
    // Cleared first, so the status read afterwards must come from this scan. The scan returns 0
    // adapters and gives the reason through the last error.
    qvtl_set_last_error(QVT_STATUS_OK);
    EXPECT_EQ(qvtl_adapter_scan(), 0);
    EXPECT_EQ(qvtl_get_last_error(), QVT_STATUS_NO_DRIVER);
    qvtl_adapter_free();
}

// The one reset returns every part of the library's state to its first use.
TEST(Context, ResetReturnsTheLibraryToItsFirstUse)
{
    qvtsim::SimRoot sim;
    sim.activate();
    // Picks an application id other than the default, so that the check after the reset can tell
    // the two apart.
    qvtl_libinit(qvt_aen_app_test);
    ASSERT_EQ(qvtl_adapter_scan(), 2);
    ASSERT_EQ(qvtl_config_load(qvtl_get_cfg_path()), QVT_STATUS_OK);
    // Never synced, so the configuration transaction is still open when the reset comes.
    qvtl_config_ioc_add(qvtl_wwn_convert("20:00:00:11:22:33:44:55"));

    qvtl_context_reset();
    EXPECT_EQ(qvtl_adapter_get_count(), 0);
    EXPECT_EQ(qvtl_ioc_get_list(), nullptr);
    EXPECT_EQ(qvtl_config_ioc_get_num(), 0);
    EXPECT_EQ(qvtl_get_app_id(), qvt_aen_app_pmx);
    // Mirrors the library's default root, QVT_ROOT if set and not empty, otherwise "/", so the
    // test passes in either environment.
    const char *env_root = secure_getenv("QVT_ROOT");
    EXPECT_STREQ(qvtl_pf_root(), env_root && *env_root ? env_root : "/");
    // The file lock went with the abandoned transaction.
    int fd = open(sim.path("/etc/qvt.conf").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // flock conflicts between separate opens even within one process, so a lock still held by the
    // library would make this non-blocking attempt fail.
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

// After a failed load the calls do not fall back to the system: even opening an ordinary absolute
// path returns -1 with errno set.
TEST(PlatformLibrary, UnloadableLibraryFailsEveryCall)
{
    EXPECT_EQ(qvtl_platform_select("/", "/nonexistent/libplatform.so"), -1);
    errno = 0;
    EXPECT_EQ(qvtl_pf_open("/etc/hostname", O_RDONLY), -1);
    EXPECT_NE(errno, 0);
    char name[65];
    EXPECT_EQ(qvtl_pf_gethostname(name, sizeof name), -1);
    // Ends the failed selection; otherwise later tests in this process would inherit it.
    EXPECT_EQ(qvtl_platform_select(nullptr, nullptr), 0);
}

}  // namespace
