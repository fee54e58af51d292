// The configuration file through its loader: any bytes load without harm,
// and the file settles after two rewrites: a value cut to its field's width
// may end in a blank or quote that the next read trims, but what the second
// sync writes loads back to the same text.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "qvtl_config.h"

namespace {

std::string g_path;  // the file the loader reads and the sync rewrites

void writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, data, size) != (ssize_t)size || close(fd) != 0)
        abort();
}

std::string readFile(const std::string &path)
{
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        abort();
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, (size_t)n);
    close(fd);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_path = qvttest::fuzzScratchDir("qvtconf-") + "/qvt.conf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writeFile(g_path, data, size);
    for (int rewrite = 0; rewrite < 2; rewrite++)
        if (qvtl_config_load(g_path.c_str()) != QVT_STATUS_OK ||
            qvtl_config_sync(g_path.c_str()) != QVT_STATUS_OK)
            abort();
    const std::string written = readFile(g_path);
    if (qvtl_config_load(g_path.c_str()) != QVT_STATUS_OK)
        abort();
    const std::string again = qvtl_config_render();
    qvtl_config_unload();
    if (again != written)
        abort();  // what the store writes must read back to the same text
    return 0;
}
