/*
 * Decides whether a path names a regular file lying directly in the private directory, by
 * comparing resolved directories and then examining the file itself.
 */
#include "AgtLibUploadPath.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

const char kAgtPrivateDir[] = "private";

namespace {

// The resolved absolute form of `dir`, or "" when it does not resolve.
std::string resolved(const std::string &dir)
{
    // Given a null buffer, realpath allocates the result, which is freed once copied.
    char *r = realpath(dir.c_str(), nullptr);
    if (r == nullptr)
        return std::string();
    std::string out(r);
    free(r);
    return out;
}

}  // namespace

bool agtIsUploadedFile(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    try {
        const std::string p(path);
        size_t slash = p.rfind('/');
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
        std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
        // These names mean a directory, not an entry in one.
        if (base.empty() || base == "." || base == "..")
            return false;
        std::string privateDir = resolved(kAgtPrivateDir);
        // Comparing resolved forms accepts relative and absolute spellings alike, while a
        // subdirectory of private/ does not match.
        if (privateDir.empty() || resolved(dir) != privateDir)
            return false;
        struct stat st;
        return lstat(path, &st) == 0 && S_ISREG(st.st_mode);
    } catch (...) {
        return false;
    }
}
