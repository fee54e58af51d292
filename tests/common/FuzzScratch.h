// What the fuzz targets share: a scratch folder for the files they hand the
// code under test, and quiet standard output.
#ifndef QVT_TEST_FUZZ_SCRATCH_H
#define QVT_TEST_FUZZ_SCRATCH_H

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace qvttest {

// A fresh folder /dev/shm/<prefix>XXXXXX (in memory, so the files written
// and flushed for every input cost little), or under /tmp without
// /dev/shm; removed with everything in it when the program ends. Aborts
// when it cannot be made.
inline std::string fuzzScratchDir(const char *prefix)
{
    static std::string made;
    std::string dir =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") + prefix + "XXXXXX";
    if (!made.empty() || !mkdtemp(&dir[0]))
        abort();  // one folder per program
    made = dir;
    atexit([] {
        nftw(
            made.c_str(),
            [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    });
    return dir;
}

// Sends standard output to /dev/null: what the code under test prints there
// is not looked at, and libFuzzer reports on standard error.
inline void dropStandardOutput()
{
    fflush(stdout);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
        abort();
    close(null);
}

}  // namespace qvttest

#endif
