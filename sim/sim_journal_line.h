#ifndef QVTSIM_JOURNAL_LINE_H
#define QVTSIM_JOURNAL_LINE_H

// One journal line as a JSON object, written field by field (no document
// is built for it). A line borrows its calling thread's spare text buffer
// and gives it back when it goes, so a thread's lines after the first make
// no allocation; a second line alive in the same thread has a buffer of its
// own.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvtsim {

class JournalLine {
public:
    JournalLine();
    ~JournalLine();
    JournalLine(const JournalLine &) = delete;
    JournalLine &operator=(const JournalLine &) = delete;

    JournalLine &num(const char *key, int64_t v);
    JournalLine &str(const char *key, const std::string &v);
    JournalLine &hex(const char *key, const void *data, size_t len);
    // The object with its closing brace and newline; the line takes no
    // further fields.
    const std::string &finish();

private:
    void key(const char *k);
    std::string text_;
};

}  // namespace qvtsim

#endif
