// The bound on what uploads keep in the private directory: the files kept
// there together, with the uploads under way, stay within a total set by the
// configuration ("UploadSpace", in MiB).
#ifndef AGENT_SRC_HTTP_AGENTUPLOADSPACE_H
#define AGENT_SRC_HTTP_AGENTUPLOADSPACE_H

#include <cstdint>
#include <string>

// Sets the total in MiB (the server configuration's, SERVER_DEFAULT_UPLOAD_SPACE
// until then); called once at start, before any request is served.
void uploadSpaceSetLimit(uint32_t mebibytes);
// The total in MiB.
uint32_t uploadSpaceLimit();

// The room one upload holds while its body arrives; released by its
// destructor at the latest.
class UploadSpaceClaim {
public:
    UploadSpaceClaim() = default;
    ~UploadSpaceClaim() { release(); }
    UploadSpaceClaim(const UploadSpaceClaim &) = delete;
    UploadSpaceClaim &operator=(const UploadSpaceClaim &) = delete;

    // Claims length bytes for an upload that will become dir/name. The files
    // kept in dir count with their sizes (every regular file whose name does
    // not begin with ".", so the support-data archive too, since an upload
    // may bear its name), except a file of the same name that no other
    // upload under way is about to replace: the new body takes its place.
    // The claims of the uploads under way count as well. False, claiming
    // nothing, when the sum would pass the total. At most one claim at a time.
    bool take(const std::string &dir, const std::string &name, uint64_t length);

    // Gives the room back; call it once the file is in place (it then counts
    // by its size) or has been given up. Does nothing when nothing is held.
    void release();

private:
    std::string m_name;
    uint64_t m_bytes = 0;
    bool m_held = false;
};

#endif
