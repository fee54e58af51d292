// The server configuration file (tarsel.conf) and the MIME types file, read
// by their readers from files. The input is the configuration text, then a
// line "%%", then the MIME types text.
//
// The configuration reader ends the process on a bad value and acts on the
// file names it is given (it changes the working folder, creates the pid and
// log files). So each line is first read here with the reader's own line and
// word functions: a line the reader would end the process on ends the text
// there, and every file or folder name becomes one inside the scratch folder.
// The reader then reads the text as written from that.
#include <pwd.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../common/FuzzScratch.h"
#include "conf.h"
#include "mime.h"
#include "server.h"

namespace {

std::string g_dir, g_conf, g_mime, g_user;

// How the reader takes a key's value.
enum class Value {
    Port,     // 1-65535
    Seconds,  // 1-3600
    Count,    // 0 and up
    Size,     // a size as log4j writes it (ConfReadSize)
    Files,    // 1 to ACCESS_LOG_MAX_FILES
    Yes,      // "yes" or "no"
    Folder,   // a folder it uses (and changes to)
    File,     // a file it creates or reads
    User,     // a user of the system
    Text      // taken as it stands
};

const std::map<std::string, Value> kKeys = {
    {"port", Value::Port},           {"serverroot", Value::Folder},
    {"path", Value::Folder},         {"default", Value::Text},
    {"keepalive", Value::Port},      {"timeout", Value::Seconds},
    {"mimetypes", Value::File},      {"logfile", Value::File},
    {"user", Value::User},           {"pidfile", Value::File},
    {"advertiseserver", Value::Yes}, {"secureserver", Value::Yes},
    {"sslkeyfile", Value::File},     {"sslcertificatefile", Value::File},
    {"secureport", Value::Port},     {"sslciphers", Value::Text},
    {"uploadspace", Value::Count},   {"uploadfiles", Value::Count},
    {"logfilesize", Value::Size},    {"logfiles", Value::Files},
};

std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// The file a File key names instead of the one written.
std::string scratchFile(const std::string &key)
{
    if (key == "mimetypes")
        return g_mime;
    if (key == "sslkeyfile" || key == "sslcertificatefile")
        return g_conf;  // a regular file that exists
    return g_dir + "/" + key;
}

// Calls fn(first word, rest of the line after its blanks) for each line of
// `text` that holds a word, as the readers split lines and words; stops when
// fn returns false.
template <class Fn>
void forEachLine(const std::string &text, Fn fn)
{
    FILE *in = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (!in)
        return;
    std::vector<char> line(2048);
    while (ConfReadLine(in, line.data(), (uint32)line.size())) {
        char *cursor = line.data();
        if (!ConfNextToken(&cursor))
            continue;
        char *word = ConfGetToken(&cursor);
        if (!word)
            continue;
        ConfNextToken(&cursor);
        if (!fn(word, cursor))
            break;
    }
    fclose(in);
}

// The configuration the reader may be given: each line as the reader splits
// it, with the value kept or put in place, up to the first line it would
// end the process on.
std::string safeConfiguration(const std::string &text)
{
    std::string out;
    forEachLine(text, [&](const std::string &key, char *cursor) {
        std::string value = cursor;
        auto kind = kKeys.find(lower(key));
        if (kind == kKeys.end())
            return false;
        int32 number;
        boolean flag;
        bool ok = true;
        switch (kind->second) {
        case Value::Port:
            ok = ConfReadInt(cursor, &number, 1, 65535);
            break;
        case Value::Seconds:
            ok = ConfReadInt(cursor, &number, 1, 3600);
            break;
        case Value::Count:
            ok = ConfReadInt(cursor, &number, 0, INT32_MAX);
            break;
        case Value::Size: {
            uint64 bytes;
            ok = ConfReadSize(cursor, &bytes);
            break;
        }
        case Value::Files:
            ok = ConfReadInt(cursor, &number, 1, int32(ACCESS_LOG_MAX_FILES));
            break;
        case Value::Yes:
            ok = ConfReadBool(cursor, &flag);
            break;
        case Value::Folder:
            value = g_dir;
            break;
        case Value::File:
            value = scratchFile(lower(key));
            break;
        case Value::User:
            value = g_user;
            break;
        case Value::Text:
            break;
        }
        if (ok)
            out += key + " " + value + "\n";
        return ok;
    });
    return out;
}

void writeFile(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "we");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0)
        abort();
}

// Every extension of the MIME types text, as the reader splits it.
std::vector<std::string> extensionsOf(const std::string &text)
{
    std::vector<std::string> out;
    forEachLine(text, [&](const std::string &, char *cursor) {
        while (ConfNextToken(&cursor))
            if (char *extension = ConfGetToken(&cursor))
                out.push_back(extension);
        return true;
    });
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = qvttest::fuzzScratchDir("tarsel-fuzz-");
    g_conf = g_dir + "/tarsel.conf";
    g_mime = g_dir + "/mime.types";
    struct passwd *me = getpwuid(getuid());
    if (!me)
        abort();
    g_user = me->pw_name;
    qvttest::dropStandardOutput();  // the reader reports there
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find("\n%%\n");
    const std::string mime = split == std::string::npos ? "" : input.substr(split + 4);
    writeFile(g_mime, mime);
    writeFile(g_conf, safeConfiguration(input.substr(0, split)));

    char here[4096];
    if (!getcwd(here, sizeof here))
        abort();
    MIMETypeInit();
    TServer srv;
    ServerCreate(&srv, "HTTPServer", 80, "/nonexistent-document-root", nullptr, nullptr);
    if (!ConfReadServerFile(g_conf.c_str(), &srv))
        abort();
    if (srv.pidfile >= 0)
        close(srv.pidfile);
    ServerFree(&srv);
    if (chdir(here) != 0)
        abort();

    if (!ConfReadMIMETypes(g_mime.c_str()))
        abort();
    for (const std::string &extension : extensionsOf(mime)) {
        if (!MIMETypeFromExt(extension.c_str()))
            abort();  // every extension the file names has a type
        MIMETypeFromFileName(("index." + extension).c_str());
    }
    MIMETypeGuessFromFile(g_conf.c_str());
    return 0;
}
