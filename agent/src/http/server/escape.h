// Escaping of text placed into HTML and into URL paths.
#pragma once

#include <string>

// &, <, >, " and ' as character references.
std::string HTMLEscape(const std::string &text);
// Percent-encodes every byte outside the unreserved set and "/".
std::string URLEncodePath(const std::string &path);
