/*
 * Gathers what is known about the host into the fixed-size text fields of a hostInfo_t.
 * getSystemDetails runs dmidecode and reads the release files, leaving its results in gHostInfo
 * and in the cached release lines. hba_getHostInfo later copies that record and adds what uname
 * says and, through getOsName, the release lines. File and program paths are joined to
 * agtHostEnv().root, so the root must be set before the collection runs.
 */
#include "AgtLibHost.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AgtLibResult.h"
#include "AgtLibExec.h"
#include "AgtLibLog.h"
#include "FixedText.h"

hostInfo_t gHostInfo;

namespace {

// The whole file, or false when it cannot be opened for reading.
bool readFile(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    // An empty file sets only the failure state of ss, so it still gives true, with an empty text.
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

bool fileReadable(const std::string &path)
{
    std::ifstream in(path);
    return static_cast<bool>(in);
}

// First line of a file (final newline removed), at most maxLen characters.
bool readFirstLine(const std::string &path, size_t maxLen, std::string *line)
{
    std::string text;
    if (!readFile(path, &text))
        return false;
    *line = text.substr(0, text.find('\n')).substr(0, maxLen);
    return true;
}

std::string firstLine(const std::string &text)
{
    // Without a newline find gives npos, and substr then takes the whole text.
    return text.substr(0, text.find('\n'));
}

std::string dmidecode(const char *keyword, size_t maxLen)
{
    std::string line;
    // The result can be ignored because a failed start leaves the line empty, which is also the
    // answer wanted here.
    agtRunFirstLine(agtHostEnv().path("/usr/sbin/dmidecode"), {"-s", keyword}, maxLen, &line);
    return line;
}

}  // namespace

std::string AgtHostEnv::path(const char *plain) const
{
    std::string base = root;
    // The plain path brings its own leading slash: root "/" shrinks to nothing and gives "/etc/x",
    // while "/tmp/t/" gives "/tmp/t/etc/x".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + plain;
}

AgtHostEnv &agtHostEnv()
{
    static AgtHostEnv *env = new AgtHostEnv();  // calls may still read it at exit
    return *env;
}

std::string agtRedhatVersion(const std::string &releaseText)
{
    std::string kept;
    for (char c : firstLine(releaseText)) {
        bool drop =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '[' || c == ']';
        if (!drop)
            kept.push_back(c);
    }
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        // A release name in parentheses has lost its letters by now: "release 6.5 (Name)" is down
        // to "6.5()" and ends as "6.5". Digits inside survive behind a point, so "7(2)" becomes
        // "7.2".
        if (kept[i] == '(' && i + 1 < kept.size() && kept[i + 1] == ')') {
            ++i;  // an empty pair of parentheses goes away
            continue;
        }
        if (kept[i] == '(')
            out.push_back('.');
        else if (kept[i] != ')')
            out.push_back(kept[i]);
    }
    return out;
}

std::string agtSuseVersion(const std::string &releaseText)
{
    std::string joined;
    std::istringstream in(releaseText);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find('=') == std::string::npos)
            continue;
        for (char c : line) {
            bool drop = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '=' || c == ' ' ||
                        c == '[' || c == ']';
            if (!drop)
                joined.push_back(c);
        }
        // Each kept line ends in a point, so versions 11 and 3 on two lines join to "11.3." and
        // the cut at the second point leaves "11.3". A single line keeps its point, as in "11.".
        joined.push_back('.');
    }
    // The first two point-separated fields, with the point between them.
    size_t first = joined.find('.');
    // Reached only when no line held "=", so the text returned is empty.
    if (first == std::string::npos)
        return joined;
    size_t second = joined.find('.', first + 1);
    return second == std::string::npos ? joined : joined.substr(0, second);
}

namespace {

// What getOsName gives from the release files.
struct ReleaseLines {
    bool found = false;    // there is a release file
    bool baseSet = false;  // osBaseRelease has a line
    char osType[sizeof hostInfo_t::osType] = {};
    char osBaseRelease[sizeof hostInfo_t::osBaseRelease] = {};
};

// The release lines of the last library start; they change only with the
// distribution, so they are read once per start, as its version number is.
ReleaseLines gReleaseLines;
// Tells a start that found no release file from no start at all; only the latter makes getOsName
// read the files itself.
bool gReleaseLinesRead = false;

// The release lines as the files hold them now; on SUSE the service pack
// comes from gHostInfo.
ReleaseLines readReleaseLines()
{
    const AgtHostEnv &env = agtHostEnv();
    const std::string oracle = env.path("/etc/oracle-release");
    const std::string redhat = env.path("/etc/redhat-release");
    const std::string suse = env.path("/etc/SuSE-release");

    std::string releaseFile;
    std::string baseFile;
    bool isSuse = false;
    // The Oracle file is tried first because a host may have the Red Hat one too; then the type
    // comes from the former and the base release from the latter.
    if (fileReadable(oracle)) {
        releaseFile = oracle;
        if (fileReadable(redhat))
            baseFile = redhat;
    } else if (fileReadable(redhat)) {
        releaseFile = redhat;
    } else if (fileReadable(suse)) {
        releaseFile = suse;
        isSuse = true;
    }

    ReleaseLines r;
    std::string line;
    if (!baseFile.empty() && readFirstLine(baseFile, sizeof r.osBaseRelease - 1, &line)) {
        agtCopyText(r.osBaseRelease, line);
        r.baseSet = true;
    }
    // No base file can have been chosen either, so both texts are still empty here.
    if (releaseFile.empty())
        return r;
    r.found = true;
    if (readFirstLine(releaseFile, sizeof r.osType - 1, &line))
        agtCopyText(r.osType, line);

    // Needs osPatch from the current start. Patch "3" appends ", SP3"; the limit of 7 leaves three
    // characters for the patch itself.
    if (isSuse && gHostInfo.osPatch[0] != '\0') {
        // The service-pack text is 7 characters at most.
        std::string sp = (std::string(", SP") + gHostInfo.osPatch).substr(0, 7);
        strncat(r.osType, sp.c_str(), sizeof r.osType - strlen(r.osType) - 1);
    }
    // Without a separate base file the base release repeats the type, so this must follow the
    // service-pack suffix.
    if (baseFile.empty()) {
        agtCopyText(r.osBaseRelease, r.osType);
        r.baseSet = true;
    }
    return r;
}

}  // namespace

void getSystemDetails()
{
    // The zeroing also covers a repeated start: a field whose source is gone now ends up empty
    // instead of keeping its old text.
    memset(&gHostInfo, 0, sizeof gHostInfo);
    AGT_LOG(AGT_LOG_DEBUG, "getSystemDetails  BEGIN");

    // One less than the field, leaving room for the ending null.
    const size_t makerMax = sizeof gHostInfo.hostManufacturer - 1;
    agtCopyText(gHostInfo.hostManufacturer, dmidecode("system-manufacturer", makerMax));
    agtCopyText(gHostInfo.hostModel,
                dmidecode("system-product-name", sizeof gHostInfo.hostModel - 1));

    const AgtHostEnv &env = agtHostEnv();
    std::string text;
    if (readFile(env.path("/etc/redhat-release"), &text))
        agtCopyText(gHostInfo.osMajorVerson, agtRedhatVersion(text));
    else if (readFile(env.path("/etc/SuSE-release"), &text))
        agtCopyText(gHostInfo.osMajorVerson, agtSuseVersion(text));

    // The patch level is everything behind the first point: "11.3" gives "3". Without a point
    // osPatch stays empty from the zeroing above.
    const char *point = strchr(gHostInfo.osMajorVerson, '.');
    if (point != nullptr)
        agtCopyText(gHostInfo.osPatch, point + 1);

    // Comes after osPatch is set, because readReleaseLines takes the SUSE service pack from there.
    gReleaseLines = readReleaseLines();
    gReleaseLinesRead = true;
    AGT_LOG(AGT_LOG_DEBUG, "getSystemDetails  END");
}

void getOsName(hostInfo_t *info)
{
    ReleaseLines fresh;
    if (!gReleaseLinesRead)
        fresh = readReleaseLines();  // before the first start
    // Lines read before the first start are used for this call and not stored, so the next such
    // call reads the files again.
    const ReleaseLines &r = gReleaseLinesRead ? gReleaseLines : fresh;
    // Otherwise the caller's osBaseRelease stays as it was, unlike osType, which is cleared in
    // either case.
    if (r.baseSet)
        agtCopyField(info->osBaseRelease, r.osBaseRelease);
    memset(info->osType, 0, sizeof info->osType);
    if (!r.found) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find the relase file");
        return;
    }
    agtCopyField(info->osType, r.osType);
}

int hba_getHostInfo(hostInfo_t *info)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_getHostInfo BEGIN");
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "hostInfo_t parameter is invalid");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    *info = gHostInfo;

    struct utsname un;
    // If uname fails, the system, release and machine texts copied below are empty strings rather
    // than stray bytes.
    memset(&un, 0, sizeof un);
    std::string hostName;
    int rc = uname(&un);
    if (rc != 0) {
        printf("Error: uname. ret = %d\n", rc);
        hostName = "localhost";
    } else {
        hostName = un.nodename;
    }
    agtCopyText(info->osName, un.sysname);

    // Must run before the check for an empty osType: with no release file the kernel's system name
    // stands in.
    getOsName(info);
    if (info->osType[0] == '\0')
        agtCopyText(info->osType, un.sysname);
    std::string machine = std::string(", ") + un.machine;
    // "Linux" on an x86_64 machine becomes "Linux, x86_64". The suffix goes into the caller's
    // copy, so the cached lines do not grow from request to request; the limit cuts it when the
    // field is nearly full.
    strncat(info->osType, machine.c_str(), sizeof info->osType - strlen(info->osType) - 1);

    // getSystemDetails leaves osArch empty, so the machine name fills it here; a value already in
    // the record is kept.
    if (info->osArch[0] == '\0')
        agtCopyText(info->osArch, un.machine);
    agtCopyText(info->osVersion, un.release);
    agtCopyText(info->hostName, hostName);

    AGT_LOG(AGT_LOG_DEBUG, "hba_getHostInfo END");
    return AGT_LIB_OK;
}
