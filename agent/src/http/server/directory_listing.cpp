// Generated directory listings, HTML or plain text, in four orders.
#include "static_files.h"

#include "escape.h"
#include "file.h"
#include "list.h"
#include "mime.h"
#include "server.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Form {
    Html,
    Plain
};

struct ListingChoice {
    const char *query;
    Form form;
    boolean byDate;
    boolean descending;
};

// The first entry is also the default for a request without a query.
const ListingChoice kChoices[] = {
    {"name-up", Form::Html, FALSE, FALSE}, {"name-down", Form::Html, FALSE, TRUE},
    {"date-up", Form::Html, TRUE, FALSE},  {"date-down", Form::Html, TRUE, TRUE},
    {"plain", Form::Plain, FALSE, FALSE},
};

// The headings stand over the fields that entryLine pads, so a change of width there needs one
// here.
const char kColumns[] = "Name                      Size      Date-Time             Type";
const char kFooter[] = "TARSEL Web Server version 0.4.5.9 SSL";
const size_t kNameWidth = 24;
// Listing text is sent in chunks of about this size.
const size_t kFlushAt = 16 * 1024;

// The whole query must equal a table entry, case included; null means a query that is not offered,
// which the handler answers with 400.
const ListingChoice *choiceFor(const char *query)
{
    if (!query)
        return &kChoices[0];
    for (const ListingChoice &choice : kChoices) {
        if (strcmp(query, choice.query) == 0)
            return &choice;
    }
    return nullptr;
}

// Both forms are seven characters wide, so that the date column lines up.
std::string sizeColumn(const TDirEntry &entry)
{
    if (entry.attrib & FILE_ATTRIB_DIRECTORY)
        return "   --  ";
    uint64 size = entry.size;
    char unit = 'b';
    const char units[] = {'K', 'M', 'G'};
    for (int i = 0; i < 3 && size > 9998; i++) {
        // Shifts the original size each time, so rounding down does not add up over the steps:
        // 20000000 gives 19531 K, still above 9998, then 19 M.
        size = entry.size >> (10 * (i + 1));
        unit = units[i];
    }
    char text[32];
    snprintf(text, sizeof(text), "%5llu %c", static_cast<unsigned long long>(size), unit);
    return text;
}

// The time is shown in UTC, day before month; the text is empty when the time cannot be converted.
std::string dateColumn(const TDirEntry &entry)
{
    TDate date;
    char text[48] = "";
    if (DateFromGMT(&date, int64_t(entry.time)))
        snprintf(text, sizeof(text), "%02u/%02u/%04u %02u:%02u:%02u", unsigned(date.tm_mday),
                 unsigned(date.tm_mon + 1), unsigned(date.tm_year + 1900), unsigned(date.tm_hour),
                 unsigned(date.tm_min), unsigned(date.tm_sec));
    return text;
}

std::string entryLine(const TDirEntry &entry, Form form)
{
    boolean isDirectory = entry.attrib & FILE_ATTRIB_DIRECTORY;
    std::string display = std::string(entry.name) + (isDirectory ? "/" : "");
    // A long name keeps its first 10 and last 11 characters, so its extension or closing slash
    // still shows; with the dots that makes 24, exactly kNameWidth. A longer result would make the
    // unsigned subtraction for the filler wrap round to a huge length.
    if (display.size() > kNameWidth)
        display = display.substr(0, 10) + "..." + display.substr(display.size() - 11);
    // Measured before HTML escaping, because an escaped character takes more bytes in the page but
    // still one column on the screen.
    std::string filler(kNameWidth - display.size(), ' ');
    std::string type = isDirectory ? "Directory" : MIMETypeFromFileName(entry.name);
    std::string columns = filler + " " + sizeColumn(entry) + "    " + dateColumn(entry) + "   ";
    if (form == Form::Plain)
        return display + columns + type + "\r\n";
    // Built from the full name, not the shortened one, and relative, so the browser resolves it
    // against the address of the listing.
    std::string href = URLEncodePath(entry.name) + (isDirectory ? "/" : "");
    return "<A HREF=\"" + href + "\">" + HTMLEscape(display) + "</A>" + columns + HTMLEscape(type) +
           "\r\n";
}

std::string listingHead(const char *uri, Form form)
{
    if (form == Form::Plain) {
        std::string title = std::string("Index of ") + uri;
        return title + "\r\n" + std::string(title.size(), '-') + "\r\n\r\n" + kColumns + "\r\n" +
               std::string(80, '-') + "\r\n";
    }
    // The address comes from the request, so it is escaped before it goes into the page. The PRE
    // opened below is closed by listingFoot.
    std::string escaped = HTMLEscape(uri);
    return "<HTML><HEAD><TITLE>Index of " + escaped + "</TITLE></HEAD><BODY><H1>Index of " +
           escaped + "</H1><PRE>" + kColumns + "<HR WIDTH=100%>\r\n";
}

std::string listingFoot(Form form)
{
    if (form == Form::Plain)
        return "\r\n" + std::string(80, '-') + "\r\n" + kFooter + "\r\n";
    return std::string("</PRE><p><HR><b><i>TARSEL Web Server</i></b> version 0.4.5.9 SSL"
                       "</p></BODY></HTML>\r\n\r\n");
}

// Reads the shown entries of the directory into list; FALSE when memory or the list runs out.
boolean readEntries(DIR *dir, boolean showParent, TList *list)
{
    while (struct dirent *de = readdir(dir)) {
        // Hides every name that begins with a dot, the directory's own entry included; only ".."
        // is let through, and only when showParent is set.
        if (de->d_name[0] == '.' && !(showParent && strcmp(de->d_name, "..") == 0))
            continue;
        TDirEntry *entry = static_cast<TDirEntry *>(malloc(sizeof(TDirEntry)));
        if (!entry)
            return FALSE;
        FileEntryFill(entry, dirfd(dir), de->d_name);
        // The list takes the entry over only when the add succeeds. Entries added before a failure
        // stay in the list for the caller to free.
        if (!ListAdd(list, entry)) {
            free(entry);
            return FALSE;
        }
    }
    return TRUE;
}

// Sends what has gathered once it reaches kFlushAt, or whatever there is when force is set. TRUE
// also when nothing was due; after a failed write the text is dropped as well.
boolean flushIfLarge(TSession *r, std::string &pending, boolean force)
{
    if (pending.empty() || (!force && pending.size() < kFlushAt))
        return TRUE;
    boolean ok = HTTPWrite(r, pending.data(), uint32(pending.size()));
    pending.clear();
    return ok;
}

// The order of both listings' first key: directories before files; 0 for two of a kind.
int directoriesFirst(const TDirEntry *x, const TDirEntry *y)
{
    boolean xDir = x->attrib & FILE_ATTRIB_DIRECTORY, yDir = y->attrib & FILE_ATTRIB_DIRECTORY;
    if (xDir == yDir)
        return 0;
    return xDir ? -1 : 1;
}

}  // namespace

// qsort passes pointers to the array's elements, which are themselves pointers to entries. Names
// compare by byte value, so "Z" comes before "a".
int cmpfilenames(const void *a, const void *b)
{
    const TDirEntry *x = *static_cast<const TDirEntry *const *>(a);
    const TDirEntry *y = *static_cast<const TDirEntry *const *>(b);
    int kinds = directoriesFirst(x, y);
    return kinds != 0 ? kinds : strcmp(x->name, y->name);
}

int cmpfiledates(const void *a, const void *b)
{
    const TDirEntry *x = *static_cast<const TDirEntry *const *>(a);
    const TDirEntry *y = *static_cast<const TDirEntry *const *>(b);
    int kinds = directoriesFirst(x, y);
    if (kinds != 0)
        return kinds;
    // Compared rather than subtracted, as a difference of times need not fit the int result.
    // Entries of equal time come out in no particular order.
    return x->time < y->time ? -1 : x->time > y->time ? 1 : 0;
}

// Takes over fd and closes it on every path: directly until fdopendir has succeeded, through
// closedir after that. Returns TRUE on every path, error answers included. The caller's date is
// normalised along the way.
boolean ServerDirectoryHandlerFd(TSession *r, int fd, TDate *date)
{
    const ListingChoice *choice = choiceFor(r->query);
    if (!choice) {
        close(fd);
        ResponseStatus(r, 400);
        return TRUE;
    }
    DIR *dir = fdopendir(fd);
    if (!dir) {
        // Must come before close, which may change errno.
        ResponseStatusErrno(r);
        close(fd);
        return TRUE;
    }
    TList entries;
    ListInitAutoFree(&entries);
    // Everything is read before the status goes out, so that a failure can still be answered with
    // 500. The root gets no link to a parent.
    boolean complete = readEntries(dir, strcmp(r->uri, "/") != 0, &entries);
    closedir(dir);
    if (!complete) {
        ListFree(&entries);
        ResponseStatus(r, 500);
        return TRUE;
    }

    char lastModified[DATE_TEXT_SIZE];
    DateToString(date, lastModified);
    ResponseStatus(r, 200);
    ResponseContentType(r, choice->form == Form::Plain ? "text/plain" : "text/html");
    ResponseAddField(r, "Last-Modified", lastModified);
    // The listing is sent piece by piece as it is built, so its length is not known when the head
    // goes out.
    ResponseChunked(r);
    // A HEAD request ends here with the header alone, before any sorting.
    if (!ResponseWrite(r) || r->method == m_head) {
        ListFree(&entries);
        return TRUE;
    }

    if (entries.size > 1)
        qsort(entries.item, entries.size, sizeof(void *),
              choice->byDate ? cmpfiledates : cmpfilenames);
    std::string pending = listingHead(r->uri, choice->form);
    boolean ok = TRUE;
    for (uint32 i = 0; ok && i < entries.size; i++) {
        // Descending walks the whole sorted array backwards, so directories then come after the
        // files: of three entries, index 2 is shown first.
        uint32 index = choice->descending ? entries.size - 1 - i : i;
        pending += entryLine(*static_cast<TDirEntry *>(entries.item[index]), choice->form);
        ok = flushIfLarge(r, pending, FALSE);
    }
    // After a failed write neither further entries nor the foot are sent. The foot is never empty,
    // so the forced flush always has something to send.
    if (ok) {
        pending += listingFoot(choice->form);
        flushIfLarge(r, pending, TRUE);
    }
    ListFree(&entries);
    return TRUE;
}
