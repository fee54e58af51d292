// The number of descriptors the calling process has open, for tests that
// check that something gives back what it opened.
#ifndef QVT_TEST_OPEN_DESCRIPTORS_H
#define QVT_TEST_OPEN_DESCRIPTORS_H

#include <dirent.h>

namespace qvttest {

// The entries of /proc/self/fd, less ".", ".." and the listing's own
// descriptor; -1 when they cannot be listed.
inline int open_descriptors()
{
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (readdir(d))
        n++;
    closedir(d);
    return n - 3;
}

}  // namespace qvttest

#endif
