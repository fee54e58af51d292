// Index strings: the text by which the console names an adapter or a port, a
// WWN ("%02X:" x 8, 23 characters) or a MAC ("%02X:" x 6, 17 characters).
#ifndef AGENT_INCLUDE_INDEXSTRING_H
#define AGENT_INCLUDE_INDEXSTRING_H

#include <string>

// Length of the WWN and MAC text forms, without the terminator.
constexpr size_t kWwnTextLength = 23;
constexpr size_t kMacTextLength = 17;

// Returns whether `text` has the shape of an index string: exactly as long as
// a WWN or a MAC text, with no NUL inside. Any other text (the empty one, one
// that a NUL would cut short when handed on as a C string) names nothing and
// must not be looked up.
inline bool isIndexStringForm(const std::string &text)
{
    return (text.size() == kWwnTextLength || text.size() == kMacTextLength) &&
           text.find('\0') == std::string::npos;
}

#endif
