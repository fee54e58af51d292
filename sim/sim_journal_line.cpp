// Journal lines written field by field.
#include "sim_journal_line.h"

#include <string.h>

#include <charconv>

#include "sim_codec.h"

namespace qvtsim {

namespace {

// The calling thread's spare line buffer. A buffer grown past this size by
// a long payload is freed rather than kept.
thread_local std::string t_spare;
const size_t kKeptCapacity = 64 * 1024;

}  // namespace

JournalLine::JournalLine()
{
    text_.swap(t_spare);
    text_.clear();
    text_.reserve(256);
}

JournalLine::~JournalLine()
{
    if (text_.capacity() <= kKeptCapacity && text_.capacity() > t_spare.capacity())
        text_.swap(t_spare);
}

void JournalLine::key(const char *k, size_t n)
{
    const size_t at = text_.size();
    text_.resize(at + n + 4);
    char *p = &text_[at];
    *p++ = at ? ',' : '{';
    *p++ = '"';
    memcpy(p, k, n);
    p += n;
    *p++ = '"';
    *p = ':';
}

void JournalLine::put_num(int64_t v)
{
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, v);
    text_.append(digits, (size_t)(res.ptr - digits));
}

void JournalLine::put_str(const std::string &v)
{
    static const char kHex[] = "0123456789abcdef";
    text_ += '"';
    size_t plain = 0;  // start of the run of characters copied as they are
    for (size_t i = 0; i < v.size(); i++) {
        const unsigned char c = (unsigned char)v[i];
        if (c != '"' && c != '\\' && c >= 0x20)
            continue;
        text_.append(v, plain, i - plain);
        plain = i + 1;
        if (c < 0x20) {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            text_.append(esc, sizeof esc);
        } else {
            const char esc[2] = {'\\', (char)c};
            text_.append(esc, sizeof esc);
        }
    }
    text_.append(v, plain, v.size() - plain);
    text_ += '"';
}

void JournalLine::put_hex(const void *data, size_t len)
{
    text_ += '"';
    append_hex(text_, data, len);
    text_ += '"';
}

const std::string &JournalLine::finish()
{
    text_ += text_.empty() ? "{}\n" : "}\n";
    return text_;
}

}  // namespace qvtsim
