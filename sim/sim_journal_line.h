#ifndef QVTSIM_JOURNAL_LINE_H
#define QVTSIM_JOURNAL_LINE_H

// One journal line as a JSON object, written field by field (no document
// is built for it). A line borrows its calling thread's spare text buffer
// and gives it back when it goes, so a thread's lines after the first make
// no allocation; a second line alive in the same thread has a buffer of its
// own.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qvtsim {

class JournalLine {
public:
    JournalLine();
    ~JournalLine();
    JournalLine(const JournalLine &) = delete;
    JournalLine &operator=(const JournalLine &) = delete;

    // Fields by key (inline, so a literal key's length is known where it
    // is written).
    JournalLine &num(const char *k, int64_t v)
    {
        key(k, strlen(k));
        put_num(v);
        return *this;
    }
    JournalLine &str(const char *k, const std::string &v)
    {
        key(k, strlen(k));
        put_str(v);
        return *this;
    }
    JournalLine &hex(const char *k, const void *data, size_t len)
    {
        key(k, strlen(k));
        put_hex(data, len);
        return *this;
    }
    // The object with its closing brace and newline; the line takes no
    // further fields.
    const std::string &finish();

private:
    void key(const char *k, size_t len);
    void put_num(int64_t v);
    void put_str(const std::string &v);
    void put_hex(const void *data, size_t len);
    std::string text_;
};

}  // namespace qvtsim

#endif
