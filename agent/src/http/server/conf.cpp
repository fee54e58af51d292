/*
 * Reads the server configuration and the MIME types file, both line by line through ConfReadLine,
 * which strips comments and line ends. ConfReadServerFile cuts a line into a key and the rest, and
 * applyOption checks the value and stores it in the server record at once. The order of lines
 * therefore matters: a "serverroot" line changes the working directory for the relative names
 * opened or checked after it. Values point into a line buffer that the next line overwrites, so
 * texts that are kept are copied. A value that fails its check ends the process, apart from a pid
 * file that cannot be opened, which is only traced.
 */
#include "conf.h"

#include "mime.h"
#include "server.h"
#include "token.h"
#include "trace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ConfReadLine keeps up to 2047 characters of a line in this size and skips the rest.
const uint32 kLineSize = 2048;

// Puts an owned copy in place of the old text, so *field must be null or come from malloc. The
// copy is made before the old text is freed, which keeps this correct even if value points into
// it.
void replaceText(char **field, const char *value)
{
    char *copy = strdup(value);
    if (!copy)
        TraceExit("Out of memory");
    free(*field);
    *field = copy;
}

// message serves as the format for TraceExit and so needs exactly one %s, which receives the
// value.
uint16 portValue(const char *value, const char *message)
{
    int32 number;
    if (!ConfReadInt(value, &number, 1, 65535))
        TraceExit(message, value);
    return uint16(number);
}

boolean usableKeyFile(const char *name)
{
    struct stat status;
    return stat(name, &status) == 0 && (S_ISREG(status.st_mode) || (status.st_mode & S_IRUSR));
}

void lookUpUser(TServer *srv, const char *name)
{
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
    struct passwd entry, *found = nullptr;
    // An unknown name is no error to getpwnam_r: it returns 0 and leaves found null, so both must
    // be tested.
    if (getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        TraceExit("Unknown user '%s'", name);
    // gid_t(-1) marks a group not chosen yet. The user's primary group fills only that gap and
    // never replaces a group already set.
    srv->uid = found->pw_uid;
    if (srv->gid == gid_t(-1))
        srv->gid = found->pw_gid;
}

// Only opens and empties the file; CUnixAgent::run writes the pid later, when the final process
// exists. The file is thus opened with the rights and working directory in force while the
// configuration is read.
void openPidFile(TServer *srv, const char *name)
{
    if (srv->pidfile >= 0)
        close(srv->pidfile);
    srv->pidfile = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (srv->pidfile < 0)
        TraceMsg("Bad PidFile value '%s'", name);
}

void addDefaultNames(TServer *srv, char *value)
{
    char *cursor = value;
    while (ConfNextToken(&cursor)) {
        char *name = ConfGetToken(&cursor);
        if (!name)
            break;
        // The token belongs to the line buffer, so the list gets its own copy. Further "default"
        // lines add to the names instead of replacing them.
        char *copy = strdup(name);
        if (!copy || !ListAdd(&srv->defaultfilenames, copy)) {
            free(copy);
            TraceExit("Out of memory");
        }
    }
}

// Applies one "key value" line to the server record.
void applyOption(TServer *srv, const char *key, char *value, int lineNumber)
{
    int32 number;
    boolean flag;
    // Keys match in any case. value is the whole rest of the line with blanks inside or at its end
    // kept, so a path may contain blanks, while "yes" followed by a blank is refused by
    // ConfReadBool. A key without a value arrives here with an empty text.
    if (strcasecmp(key, "port") == 0) {
        srv->port = portValue(value, "Invalid port '%s'");
    } else if (strcasecmp(key, "serverroot") == 0) {
        if (chdir(value) != 0)
            TraceExit("Invalid server root '%s'", value);
    } else if (strcasecmp(key, "path") == 0) {
        struct stat status;
        if (stat(value, &status) != 0 || !S_ISDIR(status.st_mode))
            TraceExit("Invalid path '%s'", value);
        replaceText(&srv->filespath, value);
    } else if (strcasecmp(key, "default") == 0) {
        addDefaultNames(srv, value);
    } else if (strcasecmp(key, "keepalive") == 0) {
        if (!ConfReadInt(value, &number, 1, 65535))
            TraceExit("Invalid KeepAlive value '%s'", value);
        srv->keepalivemaxconn = uint32(number);
    } else if (strcasecmp(key, "timeout") == 0) {
        if (!ConfReadInt(value, &number, 1, 3600))
            TraceExit("Invalid TimeOut value '%s'", value);
        // One option sets both limits: the wait between requests on a kept connection and the
        // general timeout.
        srv->keepalivetimeout = uint32(number);
        srv->timeout = uint32(number);
    } else if (strcasecmp(key, "mimetypes") == 0) {
        if (!ConfReadMIMETypes(value))
            TraceExit("Can't read MIME Types file '%s'", value);
    } else if (strcasecmp(key, "logfile") == 0) {
        LogClose(srv);
        LogOpen(srv, value);
    } else if (strcasecmp(key, "logfilesize") == 0) {
        uint64 bytes;
        if (!ConfReadSize(value, &bytes))
            TraceExit("Invalid LogFileSize value '%s'", value);
        srv->accesslog.filesize = bytes;
    } else if (strcasecmp(key, "logfiles") == 0) {
        if (!ConfReadInt(value, &number, 1, int32(ACCESS_LOG_MAX_FILES)))
            TraceExit("Invalid LogFiles value '%s'", value);
        srv->accesslog.files = uint32(number);
    } else if (strcasecmp(key, "user") == 0) {
        lookUpUser(srv, value);
    } else if (strcasecmp(key, "pidfile") == 0) {
        openPidFile(srv, value);
    } else if (strcasecmp(key, "advertiseserver") == 0) {
        if (!ConfReadBool(value, &flag))
            TraceExit("Invalid boolean value for AdvertiseServer option");
        srv->advertise = flag;
    } else if (strcasecmp(key, "secureserver") == 0) {
        if (!ConfReadBool(value, &flag))
            TraceExit("Invalid boolean value for SecureServer option");
        srv->secure = flag;
    } else if (strcasecmp(key, "sslkeyfile") == 0) {
        if (!usableKeyFile(value))
            TraceExit("Invalid SSLKeyFile '%s'", value);
        replaceText(&srv->keyfile, value);
    } else if (strcasecmp(key, "sslcertificatefile") == 0) {
        if (!usableKeyFile(value))
            TraceExit("Invalid SSLCertificateFile '%s'", value);
        replaceText(&srv->certfile, value);
    } else if (strcasecmp(key, "secureport") == 0) {
        srv->secureport = portValue(value, "Invalid SecurePort '%s'");
    } else if (strcasecmp(key, "sslciphers") == 0) {
        replaceText(&srv->ciphers, value);
    } else if (strcasecmp(key, "uploadspace") == 0) {
        if (!ConfReadInt(value, &number, 0, INT32_MAX))
            TraceExit("Invalid UploadSpace value '%s'", value);
        srv->uploadspace = uint32(number);
    } else if (strcasecmp(key, "uploadfiles") == 0) {
        if (!ConfReadInt(value, &number, 0, INT32_MAX))
            TraceExit("Invalid UploadFiles value '%s'", value);
        srv->uploadfiles = uint32(number);
    } else {
        // An unknown key stops the start, so a misspelled option cannot go unnoticed.
        TraceExit("Invalid option '%s' at line %d", key, lineNumber);
    }
}

}  // namespace

// A last line without a line end still counts, and an empty line gives TRUE with an empty text. A
// '#' starts a comment anywhere, even inside a value: "port 80 # web" comes back as "port 80 ",
// whose trailing blank ConfReadInt ignores.
boolean ConfReadLine(FILE *file, char *buffer, uint32 size)
{
    int c = fgetc(file);
    if (c == EOF)
        return FALSE;
    uint32 length = 0;
    boolean comment = FALSE;
    // CR LF ends one line: the LF after a CR is taken with it.
    while (c != EOF && c != '\n' && c != '\r') {
        if (c == '#')
            comment = TRUE;
        if (!comment && length + 1 < size)
            buffer[length++] = char(c);
        c = fgetc(file);
    }
    // A lone CR ends a line too; the character read to tell the cases apart is put back, or the
    // next line would lose its first one.
    if (c == '\r') {
        int next = fgetc(file);
        if (next != '\n' && next != EOF)
            ungetc(next, file);
    }
    buffer[length] = '\0';
    return TRUE;
}

boolean ConfNextToken(char **cursor)
{
    while (**cursor == ' ' || **cursor == '\t')
        (*cursor)++;
    return **cursor != '\0';
}

char *ConfGetToken(char **cursor)
{
    return GetToken(cursor);
}

// Parses as long and checks the 32-bit range separately, because long may be wider than int32.
// Parsing stops at the first character that is no digit, and *number stays untouched on failure.
boolean ConfReadInt(const char *text, int32 *number, int32 minimum, int32 maximum)
{
    char *end;
    // strtol sets errno on overflow but never clears it, so an older ERANGE would make a good
    // number fail.
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return FALSE;
    if (minimum != maximum && (value < minimum || value > maximum))
        return FALSE;
    *number = int32(value);
    return TRUE;
}

boolean ConfReadSize(const char *text, uint64 *bytes)
{
    // strtoull itself would accept leading blanks and a sign, and turn "-1" into a huge number;
    // demanding a digit first rules that out.
    if (*text < '0' || *text > '9')
        return FALSE;
    char *end;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    // With at most 2^31 - 1 units of 2^30 bytes, the product below stays under 2^61 and cannot
    // overflow uint64.
    if (errno == ERANGE || value == 0 || value > INT32_MAX)
        return FALSE;
    static const struct {
        const char *suffix;
        uint64 unit;
    } kUnits[] = {{"KB", 1024}, {"MB", 1024 * 1024}, {"GB", 1024 * 1024 * 1024}};
    uint64 unit = 1;
    // "20MB" leaves end at "MB" and gives 20 × 1048576 = 20971520 bytes. In "20 MB" end is at the
    // blank, so no unit matches, and the "M" found after the blanks makes the value invalid.
    for (const auto &u : kUnits) {
        if (strncasecmp(end, u.suffix, 2) == 0) {
            unit = u.unit;
            end += 2;
            break;
        }
    }
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end != '\0')
        return FALSE;
    *bytes = uint64(value) * unit;
    return TRUE;
}

boolean ConfReadBool(const char *text, boolean *flag)
{
    if (strcasecmp(text, "yes") == 0) {
        *flag = TRUE;
        return TRUE;
    }
    if (strcasecmp(text, "no") == 0) {
        *flag = FALSE;
        return TRUE;
    }
    return FALSE;
}

boolean ConfReadServerFile(const char *filename, TServer *srv)
{
    // The "e" closes the file in programs the process may execute meanwhile.
    FILE *file = fopen(filename, "re");
    if (!file)
        return FALSE;
    char line[kLineSize];
    int lineNumber = 0;
    while (ConfReadLine(file, line, sizeof(line))) {
        // Blank and comment lines count as well, so the number in an error message matches the
        // line in the file.
        lineNumber++;
        char *cursor = line;
        if (!ConfNextToken(&cursor))
            continue;
        char *key = ConfGetToken(&cursor);
        if (!key)
            continue;
        // The result does not matter: after a key alone the cursor stands on the final zero and
        // the value is empty.
        ConfNextToken(&cursor);
        applyOption(srv, key, cursor, lineNumber);
    }
    fclose(file);
    return TRUE;
}

boolean ConfReadMIMETypes(const char *filename)
{
    FILE *file = fopen(filename, "re");
    if (!file)
        return FALSE;
    char line[kLineSize];
    while (ConfReadLine(file, line, sizeof(line))) {
        char *cursor = line;
        if (!ConfNextToken(&cursor))
            continue;
        char *type = ConfGetToken(&cursor);
        // Each line holds a type followed by its extensions, and every extension becomes an entry
        // of its own; a type without extensions adds nothing.
        while (type && ConfNextToken(&cursor)) {
            char *extension = ConfGetToken(&cursor);
            if (!extension)
                break;
            MIMETypeAdd(type, extension);
        }
    }
    fclose(file);
    return TRUE;
}
