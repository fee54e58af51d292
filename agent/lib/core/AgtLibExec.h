// Running outside programs: by absolute path with an argument vector, never
// through a shell, so no text from a request or a file can change what runs.
#ifndef AGENT_LIB_AGTLIBEXEC_H
#define AGENT_LIB_AGTLIBEXEC_H

#include <cstddef>
#include <string>
#include <vector>

// Runs `path` with `args` (argv[1..]), its standard error discarded, waits
// for it and returns the first line of its standard output (at most
// maxLen characters, without the newline). Returns false and leaves *out
// empty when the program cannot be started; a program that prints nothing
// gives true and an empty line.
bool agtRunFirstLine(const std::string &path, const std::vector<std::string> &args, size_t maxLen,
                     std::string *out);

// Runs `path` with `args` (argv[1..]), its input from /dev/null and its
// output and errors discarded, and waits for it. Returns its exit status
// (0..255), or kAgtRunFailed when it cannot be started or did not exit
// normally.
constexpr int kAgtRunFailed = -1;
int agtRunQuiet(const std::string &path, const std::vector<std::string> &args);

#endif
