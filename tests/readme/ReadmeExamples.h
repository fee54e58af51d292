// The runnable examples of a Markdown file and the check of their output:
// every fenced block marked `sh` is an example, and a fenced block marked
// `text` that follows it (blank lines between at most) is the output it
// shows.
#ifndef QVT_TEST_README_EXAMPLES_H
#define QVT_TEST_README_EXAMPLES_H

#include <string>
#include <vector>

namespace qvttest {

struct ReadmeExample {
    int line = 0;        // line of the opening fence, from 1
    std::string script;  // the block's lines, each ended by a newline
    bool has_output = false;
    std::string output;  // the shown output, when has_output
};

// The examples of `markdown` in order. Fences may be indented (inside list
// items); that indentation is taken off the block's lines. Blocks of other
// kinds, and a `text` block after anything but an example, are no examples.
std::vector<ReadmeExample> readme_examples(const std::string &markdown);

// Whether `actual` is the output `shown`: line by line, where a run of
// blanks and tabs equals any other, blanks at the ends of lines and blank
// lines at the end do not count, "..." inside a line stands for any text and
// a line of "..." for any number of lines (none included).
bool output_matches(const std::string &shown, const std::string &actual);

}  // namespace qvttest

#endif
