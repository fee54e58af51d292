// Start-up and fatal messages of the server: printed on standard output.
#pragma once

#include <cstdarg>

// Prints the formatted text and a line feed.
void TraceVMsg(const char *format, va_list args);
void TraceMsg(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints like TraceMsg and ends the process with exit status 1.
[[noreturn]] void TraceExit(const char *format, ...) __attribute__((format(printf, 1, 2)));
