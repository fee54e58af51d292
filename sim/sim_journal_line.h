#ifndef QVTSIM_JOURNAL_LINE_H
#define QVTSIM_JOURNAL_LINE_H

// One journal line as a JSON object, written field by field (no document
// is built for it).

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvtsim {

class JournalLine {
public:
    JournalLine() { text_.reserve(256); }
    JournalLine &num(const char *key, int64_t v);
    JournalLine &str(const char *key, const std::string &v);
    JournalLine &hex(const char *key, const void *data, size_t len);
    // The object with its closing brace and newline.
    std::string finish();

private:
    void key(const char *k);
    std::string text_;
};

}  // namespace qvtsim

#endif
