// Boot-code packages loaded from a file as an update loads them: the package
// check (headers, digest member, the nested archive passed through its
// scratch file) and the reading of members and control file; and the
// option-ROM walk over the same bytes.
//
// The first byte picks the package: 0 the input's bytes as they are; 1 a
// nested package around them (inner archive and its correct digest), so the
// digest check passes and the inner archive is read; 2 a flat package whose
// control file is the input up to its first NUL byte (then its correct
// digest member, then the input after that NUL as further members). Loading a
// nested package must give what reading its inner archive directly gives.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../common/FuzzScratch.h"
#include "BootPackageFixture.h"
#include "qvtl_bootpkg.h"
#include "qvtl_optrom.h"

namespace {

std::string g_dir;      // scratch folder: the package file, and TMPDIR of the nested pass
std::string g_package;  // the package file

void writeFile(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wbe");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
        abort();
}

bool sameImages(const qvtl_boot_package &a, const qvtl_boot_package &b)
{
    if (a.images.size() != b.images.size() || a.cards.size() != b.cards.size())
        return false;
    for (size_t i = 0; i < a.images.size(); i++)
        if (a.images[i].iname != b.images[i].iname || a.images[i].ibuf != b.images[i].ibuf)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = qvttest::fuzzScratchDir("qvtpkg-fuzz-");
    g_package = g_dir + "/package.tar";
    setenv("TMPDIR", g_dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::string package;
    switch (data[0] % 3) {
    case 0:
        package = rest;
        break;
    case 1:
        package = qvttest::tarArchive(
            {{"image.tar", rest}, {"image.md5", "<hash>" + qvttest::md5Hex(rest)}});
        break;
    default: {
        const std::string control = rest.substr(0, rest.find('\0'));
        const std::string members = rest.substr(std::min(rest.size(), control.size() + 1));
        package = qvttest::tarArchive({{"boot.txt", control},
                                       {"boot.md5", "md5 <hash>" + qvttest::md5Hex(control)}},
                                      false) +
                  members;
        break;
    }
    }
    writeFile(g_package, package);
    qvtl_boot_package loaded;
    const qvt_status_t st = qvtl_boot_load_package(g_package.c_str(), &loaded);
    unlink(g_package.c_str());
    if (rmdir(g_dir.c_str()) != 0 || mkdir(g_dir.c_str(), 0700) != 0)
        abort();  // the nested pass left its scratch folder behind

    if (data[0] % 3 == 1) {
        std::vector<uint8_t> inner(rest.begin(), rest.end());
        qvtl_boot_package direct;
        if (qvtl_populate_flash_data(inner, &direct) != st || !sameImages(direct, loaded))
            abort();  // the scratch file's pass changed what the archive holds
    }

    std::vector<uint8_t> rom(package.begin(), package.end());
    qvtl_optrom_version ver;
    qvtl_optrom_version_reset(&ver);
    qvtl_update_device_id_chksum(rom.data(), rom.size(), 0x0B21, QVT_TRUE, &ver);
    return 0;
}
