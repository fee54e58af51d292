// Journal lines written field by field.
#include "sim_journal_line.h"

#include <stdio.h>

#include "sim_codec.h"

namespace qvtsim {

void JournalLine::key(const char *k)
{
    text_ += text_.empty() ? "{\"" : ",\"";
    text_ += k;
    text_ += "\":";
}

JournalLine &JournalLine::num(const char *k, int64_t v)
{
    key(k);
    text_ += std::to_string(v);
    return *this;
}

JournalLine &JournalLine::str(const char *k, const std::string &v)
{
    key(k);
    text_ += '"';
    for (unsigned char c : v) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += (char)c;
        } else if (c < 0x20) {
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            text_ += b;
        } else {
            text_ += (char)c;
        }
    }
    text_ += '"';
    return *this;
}

JournalLine &JournalLine::hex(const char *k, const void *data, size_t len)
{
    key(k);
    text_ += '"';
    append_hex(text_, data, len);
    text_ += '"';
    return *this;
}

std::string JournalLine::finish()
{
    text_ += text_.empty() ? "{}\n" : "}\n";
    return std::move(text_);
}

}  // namespace qvtsim
