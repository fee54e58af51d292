// Host information: operating system, release, kernel, host name, machine and
// the server's maker and model. What changes only with the server or the
// distribution (maker and model from dmidecode, the distribution's version
// number and release lines) is collected once per library start; the kernel
// data and the host name are read afresh for every request.
//
// Release files are read under the platform root and dmidecode is run from
// it by absolute path with an argument vector; nothing goes through a shell.
#ifndef AGENT_LIB_AGTLIBHOST_H
#define AGENT_LIB_AGTLIBHOST_H

#include <string>

typedef struct _hostInfo_s {
    char osName[256];
    char osType[256];
    char osVersion[256];
    char osBaseRelease[256];
    char hostName[256];
    char osArch[16];
    char osPatch[32];
    char hostManufacturer[64];
    char hostModel[64];
    char osMajorVerson[16];
    bool isDone;
} hostInfo_t;

// Where the host's files live: "/" on a real host, a test or simulator tree
// otherwise. Paths below are joined to it.
struct AgtHostEnv {
    std::string root = "/";
    std::string path(const char *plain) const;
};

// The environment the library's entry points use (set by init_hba_lib).
AgtHostEnv &agtHostEnv();

// The host record collected at start.
extern hostInfo_t gHostInfo;

// Collects maker, model, distribution version and patch level into gHostInfo
// (zeroed first), then the release lines getOsName answers with. Commands
// that cannot run or print nothing leave their fields empty.
void getSystemDetails();

// Fills osType and osBaseRelease from the release files (first lines) as the
// last getSystemDetails read them (before any, as they are now); on SUSE
// appends ", SP<patch>" from gHostInfo. Logs and leaves osType empty when
// there is no release file, on every call.
void getOsName(hostInfo_t *info);

// Copies gHostInfo into *info and adds the kernel data, host name and release
// lines. Returns 0, or -1 for a null pointer (nothing written).
int hba_getHostInfo(hostInfo_t *info);

// The distribution version rules, on the text of the release file.
// Red Hat: letters, blanks and brackets dropped, "()" removed, "(" made a
// point and ")" dropped, on the first line ("6.5 (x)" -> "6.5").
std::string agtRedhatVersion(const std::string &releaseText);
// SUSE: the lines holding "=", without letters, "=", blanks and brackets,
// joined by points, first two fields ("VERSION = 11\nPATCHLEVEL = 3" -> "11.3").
std::string agtSuseVersion(const std::string &releaseText);

#endif
