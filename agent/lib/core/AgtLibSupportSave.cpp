/*
 * Makes two zip archives of support data by running an outside collector and the zip program in
 * scratch directories, then renaming the finished zip into place. The full archive is built under
 * the inventory read guard and ssMutex, and takes zipFileMutex as well once it starts gathering
 * files. The heartbeat archive takes zipFileMutex alone, so the two paths cannot lock in opposite
 * orders. The full build packs what lies in log/, the heartbeat archive included, and deletes that
 * one after its own rename has succeeded. Relative names such as log and conf depend on the
 * process's working directory.
 */
#include "AgtLibSupportSave.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "AgtLibCommon.h"
#include "AgtLibExec.h"
#include "AgtLibHost.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibResult.h"
#include "AgtLibUploadPath.h"

namespace {

// When both mutexes are needed, this one is taken first and zipFileMutex second; keep that order
// in new code.
std::recursive_mutex ssMutex;       // one support-data archive at a time
// The full build also holds it from listing log/ until the heartbeat zip is deleted, so a newer
// heartbeat archive cannot appear in between and be deleted without having been packed.
std::recursive_mutex zipFileMutex;  // the heartbeat-failure archive

const char *const kCollector = "/usr/bin/qvt_supportsave";
const char *const kZip = "/usr/bin/zip";
const char *const kHeartbeatZip = "log/heartbeat_failure.zip";
// In seconds, compared with the age of the zip's modification time; the log message divides it by
// 60 and so prints 5 minutes.
const int kHeartbeatMinAge = 300;

// A scratch directory from mkdtemp, removed with what it holds when it ends.
class ScratchDir {
public:
    explicit ScratchDir(const std::string &parent)
    {
        std::string tmpl = parent + "/.vltagt.XXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs a writable,
        // null-terminated copy. If it fails, m_path stays empty, ok() answers false and the
        // destructor has nothing to remove.
        std::vector<char> t(tmpl.begin(), tmpl.end());
        t.push_back('\0');
        if (mkdtemp(t.data()) != nullptr)
            m_path = t.data();
    }
    ~ScratchDir()
    {
        if (m_path.empty())
            return;
        // Only direct entries are unlinked, with no descent into subdirectories. The rmdir below
        // needs an empty directory, so code using this class should put plain files in it.
        if (DIR *d = opendir(m_path.c_str())) {
            while (dirent *e = readdir(d))
                if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                    unlink((m_path + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(m_path.c_str());
    }
    // A copy would hold the same path, and the first of the two to end would delete the directory
    // under the other.
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    bool ok() const { return !m_path.empty(); }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// The directory part of a path: "log/a.zip" gives "log", "a.zip" gives "." and "/a.zip" gives "/",
// so the result can always be opened as a directory.
std::string dirOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool isRegular(const std::string &path)
{
    struct stat st;
    // lstat does not follow a symbolic link, so a link is not regular here even when it points at
    // a regular file.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Regular files of directory `dir` (relative to the working directory)
// whose names start with `prefix`, as "dir/name" ("name" for "."), sorted.
void addMatches(const std::string &dir, const char *prefix, std::vector<std::string> *out)
{
    DIR *d = opendir(dir.c_str());
    // A directory that cannot be opened adds no names and is not an error.
    if (d == nullptr)
        return;
    std::vector<std::string> found;
    while (dirent *e = readdir(d)) {
        // An empty prefix compares zero characters and so matches every name. The dot test drops
        // "." and "..", and also the .vltagt scratch directories that may lie in log/ at the time.
        if (e->d_name[0] == '.' || strncmp(e->d_name, prefix, strlen(prefix)) != 0)
            continue;
        std::string p = dir == "." ? std::string(e->d_name) : dir + "/" + e->d_name;
        if (isRegular(p))
            found.push_back(p);
    }
    closedir(d);
    // readdir gives no useful order. Only this directory's names are sorted, so what the caller
    // already had in `out` keeps its place in front.
    std::sort(found.begin(), found.end());
    out->insert(out->end(), found.begin(), found.end());
}

// Runs the collector for `name` in `workDir`; true when it succeeded.
bool collect(const std::string &workDir, const char *name)
{
    const std::string collector = agtHostEnv().path(kCollector);
    int rc = agtRunQuiet(collector, {workDir, name});
    if (rc != 0) {
        // The status field shows the exit code where a wait status carries it: exit code 2 is
        // logged as status = 512, cmd_ret = 2. A negative result is logged as status -1.
        AGT_LOG(AGT_LOG_ERROR, "Command failed for [%s %s %s]. status = %d cmd_ret = %d",
                collector.c_str(), workDir.c_str(), name, rc < 0 ? -1 : rc << 8, rc);
        return false;
    }
    return true;
}

// zip -j -q archive file: true when it succeeded.
bool zipJunkPath(const std::string &archive, const std::string &file)
{
    // With -j the file is stored under its bare name, so the scratch directory's random name does
    // not end up in the archive.
    int rc = agtRunQuiet(kZip, {"-j", "-q", archive, file});
    if (rc != 0)
        AGT_LOG(AGT_LOG_ERROR, "Command failed for [%s -j -q %s %s]. status = %d cmd_ret = %d",
                kZip, archive.c_str(), file.c_str(), rc < 0 ? -1 : rc << 8, rc);
    return rc == 0;
}

// Removes `path`; true when it is gone (also when it never was).
bool removeFile(const char *path, int level, const char *format)
{
    if (unlink(path) == 0 || errno == ENOENT)
        return true;
    // errno is copied at once because the calls that follow may change it.
    int err = errno;
    AGT_LOG(level, format, path, err, strerror(err));
    return false;
}

// Runs in a fixed order: remove the old target, collect, zip the tarball, add the agent's files,
// rename, delete the heartbeat zip. Both scratch directories are removed on every return, so an
// early exit needs no cleanup of its own.
int buildSupportSave(const std::string &target)
{
    // Removing the old archive first means that a failure in a later build step cannot leave a
    // stale file that looks like the new result.
    if (!removeFile(target.c_str(), AGT_LOG_ERROR, "unlink failed for %s errno = %d: %s"))
        return AGT_LIB_OUTSIDE_FAILURE;
    // The archive is built in a directory beside the target and renamed into
    // place, so nobody ever sees a half-built archive at the path. The
    // collector works there too: the daemon's target lies in private/, which
    // its start empties, so a collection cut short by a kill leaves nothing
    // for good.
    ScratchDir build(dirOf(target));
    ScratchDir work(dirOf(target));
    if (!build.ok() || !work.ok())
        return AGT_LIB_OUTSIDE_FAILURE;
    const std::string archive = build.path() + "/supportsave.zip";
    // A failed collector does not end the build: the archive then does not exist yet, and the zip
    // -u further down creates it from the agent's files alone.
    if (collect(work.path(), "qvt_supportsave.tgz")) {
        const std::string tarball = work.path() + "/qvt_supportsave.tgz";
        if (!zipJunkPath(archive, tarball))
            return AGT_LIB_OUTSIDE_FAILURE;
        // The tarball is inside the archive by now; dropping it early frees its disk space before
        // the other files are packed.
        unlink(tarball.c_str());
    }
    std::lock_guard<std::recursive_mutex> zipLock(zipFileMutex);
    std::vector<std::string> files;
    // Both files are optional; one that is missing or is not a regular file is left out rather
    // than passed to zip.
    for (const char *conf : {"conf/tarsel.conf", "conf/log4j.properties"})
        if (isRegular(conf))
            files.push_back(conf);
    addMatches("log", "", &files);
    addMatches(".", "core", &files);
    // With -u, zip adds to the archive holding the tarball, or creates the archive when there is
    // none. Without -j here, names keep their directory, such as conf/tarsel.conf.
    std::vector<std::string> args = {"-u", "-q", archive};
    args.insert(args.end(), files.begin(), files.end());
    int rc = agtRunQuiet(kZip, args);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_ERROR, "Command failed for [%s -u -q %s ...]. status = %d cmd_ret = %d",
                kZip, archive.c_str(), rc < 0 ? -1 : rc << 8, rc);
        return AGT_LIB_OUTSIDE_FAILURE;
    }
    // The scratch directory was made beside the target, so both normally lie on one file system,
    // where rename replaces the name in a single step.
    if (rename(archive.c_str(), target.c_str()) != 0) {
        int err = errno;
        AGT_LOG(AGT_LOG_ERROR, "rename failed for %s errno = %d: %s", target.c_str(), err,
                strerror(err));
        return AGT_LIB_OUTSIDE_FAILURE;
    }
    // Deleted only now that its copy is in the finished archive; any earlier failure leaves it in
    // log/ for the next attempt.
    if (!removeFile(kHeartbeatZip, AGT_LOG_ERROR, "unlink failed for %s errno = %d: %s\n"))
        return AGT_LIB_OUTSIDE_FAILURE;
    return AGT_LIB_OK;
}

}  // namespace

int create_support_save_file(char *ssfile)
{
    try {
        AgtInventoryReadGuard started;  // a start sets the collector's root
        AGT_LOG(AGT_LOG_INFO, "Waiting for lock ssMutex....");
        std::lock_guard<std::recursive_mutex> lock(ssMutex);
        AGT_LOG(AGT_LOG_INFO, "Acquired the lock ssMutex.");
        if (ssfile == nullptr)
            return AGT_LIB_INVALID_INPUT_ERROR;
        return buildSupportSave(ssfile);
    } catch (...) {
        // Allocation and locking can throw; the exception is turned into a result code so that it
        // does not leave a function with C linkage.
        return AGT_LIB_OUTSIDE_FAILURE;
    }
}

int create_ss_after_heartbeat_failure()
{
    try {
        AGT_LOG(AGT_LOG_INFO, "Waiting for lock zipFileMutex....");
        std::lock_guard<std::recursive_mutex> lock(zipFileMutex);
        AGT_LOG(AGT_LOG_INFO, "Acquired the lock zipFileMutex.");
        struct stat st;
        // A zip last written 100 seconds ago is kept and the call answers OK; at exactly 300
        // seconds it is rebuilt. A modification time in the future gives a negative age and also
        // counts as recent. When the file cannot be examined, the build goes ahead.
        if (agtGetFileStat(kHeartbeatZip, &st) &&
            static_cast<long long>(time(nullptr)) - static_cast<long long>(st.st_mtime) <
                kHeartbeatMinAge) {
            AGT_LOG(AGT_LOG_INFO, "Last Support save taken in less than %d minutes ago.",
                    kHeartbeatMinAge / 60);
            return AGT_LIB_OK;
        }
        AGT_LOG(AGT_LOG_DEBUG, "create_ss_after_heartbeat_failure() entering..");
        int result = AGT_LIB_OK;
        if (!removeFile(kHeartbeatZip, AGT_LOG_DEBUG, "unlink failed for %s errno = %d: %s")) {
            result = AGT_LIB_OUTSIDE_FAILURE;
        } else {
            AGT_LOG(AGT_LOG_DEBUG, "Heart Beat Failure supportsave ZipFile Name.....%s\n",
                    kHeartbeatZip);
            // The collector works in private/, emptied at the daemon's start.
            ScratchDir work(kAgtPrivateDir);
            // Built inside log/ so that the rename below stays within that directory's file
            // system. Its name starts with a dot, which addMatches skips.
            ScratchDir build("log");
            if (!work.ok() || !build.ok()) {
                result = AGT_LIB_OUTSIDE_FAILURE;
            } else if (collect(work.path(), "hbfail_qvt_supportsave.tgz")) {
                // Reached only when the collector succeeded. When it fails, the result stays OK
                // and no zip exists, since the old one was removed above; the next call therefore
                // tries again instead of being held back by the age test.
                const std::string archive = build.path() + "/heartbeat_failure.zip";
                if (!zipJunkPath(archive, work.path() + "/hbfail_qvt_supportsave.tgz") ||
                    rename(archive.c_str(), kHeartbeatZip) != 0)
                    result = AGT_LIB_OUTSIDE_FAILURE;
            }
        }
        AGT_LOG(AGT_LOG_DEBUG, "create_ss_after_heartbeat_failure() returning..");
        return result;
    } catch (...) {
        return AGT_LIB_OUTSIDE_FAILURE;
    }
}
