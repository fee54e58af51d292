// The bound on what uploads keep in the private directory: the files kept
// there together, with the uploads under way, stay within a total of disk
// space set by the configuration ("UploadSpace", in MiB) and a number of
// files ("UploadFiles"). Space is counted in what the files take on disk, in
// whole blocks of the directory's file system, so that every file, an empty
// one too, takes at least one block.
//
// The count is a running tally, not a listing per upload: taken from the
// directory once at start, then moved as uploads are placed and removed. The
// support-data archive, which the agent library writes there on its own, is
// looked at on every claim instead.
#ifndef AGENT_SRC_HTTP_AGENTUPLOADSPACE_H
#define AGENT_SRC_HTTP_AGENTUPLOADSPACE_H

#include <sys/stat.h>

#include <cstdint>
#include <string>

// Sets the total in MiB and the number of files (the server configuration's,
// SERVER_DEFAULT_UPLOAD_SPACE and SERVER_DEFAULT_UPLOAD_FILES until then);
// called once at start, before any request is served.
void uploadSpaceSetLimits(uint32_t mebibytes, uint32_t files);
// The total in MiB.
uint32_t uploadSpaceLimit();
// The number of files.
uint32_t uploadFilesLimit();

// Takes the tally of dir, which uploads are placed in from now on: its block
// size and the regular files in it whose names do not begin with "." (the
// support-data archive aside). Call it once at start, after leftovers are
// removed and before any upload is under way. A directory that cannot be read
// holds nothing: uploads then fail when they create their files.
void uploadSpaceCount(const std::string &dir);

// Why a claim was refused, or that it was not.
enum class UploadRoom {
    Granted,
    NoSpace,  // the disk space would pass its total
    NoFiles   // the number of files would pass its bound
};

// The room one upload holds while its body arrives; released once its file
// is placed or given up, by its destructor at the latest.
class UploadSpaceClaim {
public:
    UploadSpaceClaim() = default;
    ~UploadSpaceClaim() { release(); }
    UploadSpaceClaim(const UploadSpaceClaim &) = delete;
    UploadSpaceClaim &operator=(const UploadSpaceClaim &) = delete;

    // Claims one file of length bytes, rounded up to whole blocks, for an
    // upload that will become the file name in the tallied directory. The
    // files kept there count, except a file of the same name that no other
    // upload under way is about to replace: the new body takes its place (a
    // file that two uploads replace counts for the second: either may be the
    // one that stays). The claims of the uploads under way count as well.
    // Claims nothing and says which bound would be passed when one would. At
    // most one claim at a time.
    UploadRoom take(const std::string &name, uint64_t length);

    // The upload's file is now in place under its name, status being what
    // stat says of it: it counts by its blocks from now on, in place of any
    // file it replaced, and the claim is released. Call it under the lock
    // that placing and removing uploads take, so that the tally moves in the
    // order the files do.
    void placed(const struct stat &status);

    // Gives the room back when the upload was given up. Does nothing when
    // nothing is held.
    void release();

private:
    std::string m_name;
    uint64_t m_bytes = 0;
    bool m_held = false;
};

// The file kept under name was removed from the tallied directory: its room
// is free again.
void uploadSpaceRemoved(const std::string &name);

#endif
