/*
 * Finds a MIME type by looking up the extension in one list and taking the entry at the same index
 * of another. When the extension is missing or unknown, the guessing functions judge up to 80
 * bytes from the start of the file instead. The table must be filled by MIMETypeAdd before lookups
 * run, because nothing here locks it.
 */
#include "mime.h"

#include "list.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

// Parallel lists: _MIMEExt[i] is an extension, _MIMETypes[i] its type. The type texts are
// kept once each in typeTexts (several extensions may share one).
TList _MIMETypes = {nullptr, 0, 0, FALSE};
TList _MIMEExt = {nullptr, 0, 0, TRUE};
TList typeTexts = {nullptr, 0, 0, TRUE};

const char kOctetStream[] = "application/octet-stream";

// The extension of a name (text after its last dot within the last path segment), or null.
const char *extensionOf(const char *name)
{
    // p stands one past the character tested, so on a dot it is already the extension: "a.tar.gz"
    // gives "gz", "conf.d/hosts" gives null, and "name." gives an empty text.
    for (const char *p = name + strlen(name); p > name; p--) {
        if (p[-1] == '/')
            return nullptr;
        if (p[-1] == '.')
            return p;
    }
    return nullptr;
}

boolean looksLikeText(const unsigned char *data, ssize_t count)
{
    for (ssize_t i = 0; i < count; i++) {
        unsigned char c = data[i];
        // strchr matches its own terminator, so a zero byte passes this test and needs the one
        // below. Bytes from 0x80 up pass both, which lets UTF-8 count as text, as does an empty
        // file.
        if (c < 0x20 && !strchr(" \t\n\v\f\r\x1a", c))
            return FALSE;
        if (c == 0)
            return FALSE;
    }
    return TRUE;
}

}  // namespace

void MIMETypeInit()
{
    ListFree(&_MIMETypes);
    ListFree(&_MIMEExt);
    ListFree(&typeTexts);
    // ListFree has switched autofree off. _MIMETypes stays without it, since its pointers belong
    // to typeTexts and would be freed twice.
    ListInitAutoFree(&_MIMEExt);
    ListInitAutoFree(&typeTexts);
}

boolean MIMETypeAdd(const char *type, const char *extension)
{
    uint16 index;
    char *typeText;
    // The comparison ignores case, so a type keeps the spelling it was first added with.
    if (ListFindString(&typeTexts, type, &index)) {
        typeText = static_cast<char *>(typeTexts.item[index]);
    } else {
        typeText = strdup(type);
        if (!typeText || !ListAdd(&typeTexts, typeText)) {
            free(typeText);
            return FALSE;
        }
    }
    if (ListFindString(&_MIMEExt, extension, &index)) {
        // The former text stays in typeTexts, as other extensions may still point to it.
        _MIMETypes.item[index] = typeText;
        return TRUE;
    }
    char *extensionText = strdup(extension);
    if (!extensionText || !ListAdd(&_MIMEExt, extensionText)) {
        free(extensionText);
        return FALSE;
    }
    if (!ListAdd(&_MIMETypes, typeText)) {
        // Takes the extension back off, so that both lists keep the same length and matching
        // indexes.
        _MIMEExt.size--;
        free(extensionText);
        return FALSE;
    }
    return TRUE;
}

const char *MIMETypeFromExt(const char *extension)
{
    uint16 index;
    if (!ListFindString(&_MIMEExt, extension, &index))
        return nullptr;
    return static_cast<const char *>(_MIMETypes.item[index]);
}

const char *MIMETypeFromFileName(const char *name)
{
    const char *extension = extensionOf(name);
    const char *type = extension ? MIMETypeFromExt(extension) : nullptr;
    return type ? type : kOctetStream;
}

const char *MIMETypeGuessFromOpenFile(const char *name, TFile file)
{
    const char *extension = extensionOf(name);
    const char *type = extension ? MIMETypeFromExt(extension) : nullptr;
    if (type)
        return type;
    unsigned char head[80];
    ssize_t count = pread(file, head, sizeof(head), 0);
    if (count < 0)
        return kOctetStream;
    return looksLikeText(head, count) ? "text/plain" : kOctetStream;
}

const char *MIMETypeGuessFromFile(const char *path)
{
    const char *extension = extensionOf(path);
    const char *type = extension ? MIMETypeFromExt(extension) : nullptr;
    if (type)
        return type;
    TFile file;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    if (!FileOpen(&file, path, O_RDONLY | O_NONBLOCK | O_NOCTTY))
        return kOctetStream;
    type = MIMETypeGuessFromOpenFile(path, file);
    FileClose(&file);
    return type;
}
