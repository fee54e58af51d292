// SCSI devices in sysfs: the generic node of a LUN and the operating
// system's device name of a SCSI address.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "qvtl_platform.h"
#include "qvtl_scsi.h"

namespace {

const char *const kScsiDevices = "/sys/class/scsi_device";

// The callers' name slots are 64 bytes.
const size_t kOsNameBytes = 64;

std::string device_dir(int host, int bus, int target, int lun)
{
    char d[96];
    snprintf(d, sizeof d, "%s/%d:%d:%d:%d/device", kScsiDevices, host, bus, target, lun);
    return d;
}

bool put_path(char *out, size_t len, const std::string &path)
{
    if (path.size() >= len)
        return false;
    memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// The first entry of directory `dir` for which `take` gives a path, or ""
// (`*opened` tells whether the directory could be read).
template <typename Take>
std::string first_entry(const std::string &dir, bool *opened, Take take)
{
    void *d = qvtl_pf_opendir(dir.c_str());
    *opened = d != nullptr;
    if (!d)
        return "";
    std::string found;
    qvt_platform_dirent_t ent;
    while (found.empty() && qvtl_pf_readdir(d, &ent) == 1) {
        ent.name[sizeof ent.name - 1] = '\0';
        found = take(std::string(ent.name));
    }
    qvtl_pf_closedir(d);
    return found;
}

// The generic node of one SCSI device: "/dev/sgN" from its scsi_generic
// directory, else from an older "scsi_generic:sgN" entry of the device.
// QVT_STATUS_FAILED when it has none.
qvt_status_t qvtl_check_sg_node_presence(int host, int bus, int target, int lun, char *path,
                                         size_t len)
{
    std::string dev = device_dir(host, bus, target, lun);
    bool opened = false;
    std::string node = first_entry(dev + "/scsi_generic", &opened, [](const std::string &name) {
        return name.find("sg") != std::string::npos ? "/dev/" + name : std::string();
    });
    if (!opened)
        node = first_entry(dev, &opened, [](const std::string &name) {
            return name.find("scsi_generic:sg") != std::string::npos
                       ? "/dev/" + name.substr(name.find(':') + 1)
                       : std::string();
        });
    if (node.empty() || !put_path(path, len, node))
        return QVT_STATUS_FAILED;
    return QVT_STATUS_OK;
}

// The LUN of a device entry named exactly "<prefix><1-5 digits>", else -1.
int lun_of_entry(const std::string &name, const std::string &prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(digits);
}

}  // namespace

qvt_status_t qvtl_get_rport_lun_sg(int host, int bus, int target, int lun, bool any_lun_node,
                                   char *path, size_t len)
{
    if (!path || len == 0)
        return QVT_STATUS_EINVAL;
    char own[96];
    snprintf(own, sizeof own, "%s/%d:%d:%d:%d", kScsiDevices, host, bus, target, lun);
    struct stat sb;
    if (qvtl_pf_stat(own, &sb) == 0 &&
        qvtl_check_sg_node_presence(host, bus, target, lun, path, len) == QVT_STATUS_OK)
        return QVT_STATUS_OK;
    if (!any_lun_node)
        return QVT_STATUS_FAILED;
    // Another LUN of the same target, named exactly host:bus:target:LUN (a
    // name merely containing it may be another host's, 13 for 3).
    char prefix[48];
    snprintf(prefix, sizeof prefix, "%d:%d:%d:", host, bus, target);
    bool opened = false;
    std::string found = first_entry(kScsiDevices, &opened, [&](const std::string &name) {
        int other = lun_of_entry(name, prefix);
        char node[300];
        if (other < 0 ||
            qvtl_check_sg_node_presence(host, bus, target, other, node, sizeof node) != 0)
            return std::string();
        return std::string(node);
    });
    if (found.empty() || !put_path(path, len, found))
        return QVT_STATUS_FAILED;
    return QVT_STATUS_OK;
}

qvt_status_t qvtl_get_osname(uint32_t host, uint32_t bus, uint32_t target, uint32_t lun,
                             char **name, uint32_t *count)
{
    if (!name || !*name || !count)
        return QVT_STATUS_EINVAL;
    *count = 1;
    std::string dev = device_dir((int)host, (int)bus, (int)target, (int)lun) + "/";
    bool opened = false;
    std::string entry = first_entry(dev, &opened, [](const std::string &n) {
        return n.compare(0, 5, "block") == 0 || n.compare(0, 4, "tape") == 0 ? n : std::string();
    });
    if (entry.empty())
        return QVT_STATUS_FAILED;
    std::string sub = dev + (entry.compare(0, 5, "block") == 0 ? "block/" : "tape/");
    std::string shown = entry.substr(0, 32);
    std::string os;
    size_t colon = shown.find(':');
    if (colon != std::string::npos && colon + 1 < shown.size()) {
        // "block:sdb": the text between the first ':' and the next one.
        std::string text = shown.substr(colon + 1);
        os = "/dev/" + text.substr(0, text.find(':'));
    } else {
        char target_text[128];
        ssize_t n = qvtl_pf_readlink((dev + entry).c_str(), target_text, sizeof target_text);
        if (n >= 0) {
            if ((size_t)n >= sizeof target_text) {
                n = sizeof target_text - 1;
                printf("The symbolic link length exceeds the maximum\n");
            }
            target_text[n] = '\0';
            const char *last = strrchr(target_text, '/');
            os = std::string("/dev") + (last ? last : "/") + (last ? "" : target_text);
        } else {
            os = first_entry(sub, &opened, [](const std::string &n) {
                return n.substr(0, 32).find('s') != std::string::npos ? "/dev/" + n : std::string();
            });
            if (os.empty())
                return QVT_STATUS_FAILED;
        }
    }
    snprintf(*name, kOsNameBytes, "%s", os.c_str());
    return QVT_STATUS_OK;
}
