#include "ReadmeExamples.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <utility>

namespace qvttest {

namespace {

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool is_blank(const std::string &line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// A fence line: its indentation and its info text ("sh", "text", "" for a
// bare fence); false for any other line.
bool parse_fence(const std::string &line, size_t *indent, std::string *info)
{
    size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, 3, "```") != 0)
        return false;
    *indent = at;
    std::string rest = line.substr(at + 3);
    size_t end = rest.find_last_not_of(" \t\r");
    *info = end == std::string::npos ? "" : rest.substr(0, end + 1);
    return true;
}

// The line with every run of blanks and tabs made one blank and the blanks
// at its end removed.
std::string squeeze(const std::string &line)
{
    std::string out;
    bool blank = false;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank)
            out += ' ';  // also before the first character: the line was indented
        blank = false;
        out += c;
    }
    return out;
}

std::vector<std::string> comparable_lines(const std::string &text)
{
    std::vector<std::string> lines;
    for (const std::string &line : split_lines(text))
        lines.push_back(squeeze(line));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Whether `line` matches `pattern`, whose "..." stand for any text.
bool line_matches(const std::string &pattern, const std::string &line)
{
    std::vector<std::string> parts;
    size_t from = 0, at;
    while ((at = pattern.find("...", from)) != std::string::npos) {
        parts.push_back(pattern.substr(from, at - from));
        from = at + 3;
    }
    parts.push_back(pattern.substr(from));
    if (parts.size() == 1)
        return pattern == line;
    // The first part starts the line, the last one ends it, the others come
    // in order between them (the leftmost place of each is the best one).
    const std::string &first = parts.front(), &last = parts.back();
    if (line.size() < first.size() + last.size() || line.compare(0, first.size(), first) != 0 ||
        line.compare(line.size() - last.size(), last.size(), last) != 0)
        return false;
    size_t pos = first.size(), limit = line.size() - last.size();
    for (size_t i = 1; i + 1 < parts.size(); i++) {
        size_t found = line.find(parts[i], pos);
        if (found == std::string::npos || found + parts[i].size() > limit)
            return false;
        pos = found + parts[i].size();
    }
    return true;
}

}  // namespace

std::vector<ReadmeExample> readme_examples(const std::string &markdown)
{
    std::vector<ReadmeExample> examples;
    std::vector<std::string> lines = split_lines(markdown);
    // Whether the last thing seen was an example's closing fence and blank
    // lines, so that a text block here is its output.
    bool after_example = false;
    for (size_t i = 0; i < lines.size(); i++) {
        size_t indent;
        std::string info;
        if (!parse_fence(lines[i], &indent, &info)) {
            if (!is_blank(lines[i]))
                after_example = false;
            continue;
        }
        // The block runs to the next bare fence.
        std::string body;
        size_t j = i + 1;
        for (; j < lines.size(); j++) {
            size_t close_indent;
            std::string close_info;
            if (parse_fence(lines[j], &close_indent, &close_info) && close_info.empty())
                break;
            size_t cut = std::min(indent, lines[j].find_first_not_of(' '));
            body += (cut == std::string::npos ? std::string() : lines[j].substr(cut)) + "\n";
        }
        if (info == "sh") {
            ReadmeExample ex;
            ex.line = (int)i + 1;
            ex.script = body;
            examples.push_back(ex);
        } else if (info == "text" && after_example) {
            examples.back().has_output = true;
            examples.back().output = body;
        }
        after_example = info == "sh";
        i = j;  // past the closing fence
    }
    return examples;
}

bool output_matches(const std::string &shown, const std::string &actual)
{
    std::vector<std::string> want = comparable_lines(shown), got = comparable_lines(actual);
    // matches(i, j): whether the shown lines from i on match the actual ones
    // from j on; memoized, as "..." lines may try many places.
    std::map<std::pair<size_t, size_t>, bool> memo;
    std::function<bool(size_t, size_t)> matches = [&](size_t i, size_t j) -> bool {
        if (i == want.size())
            return j == got.size();
        auto key = std::make_pair(i, j);
        auto it = memo.find(key);
        if (it != memo.end())
            return it->second;
        bool ok;
        if (want[i] == "..." || want[i] == " ...")
            ok = matches(i + 1, j) || (j < got.size() && matches(i, j + 1));
        else
            ok = j < got.size() && line_matches(want[i], got[j]) && matches(i + 1, j + 1);
        memo[key] = ok;
        return ok;
    };
    return matches(0, 0);
}

}  // namespace qvttest
