#include "trace.h"

#include <cstdio>
#include <cstdlib>

void TraceVMsg(const char *format, va_list args)
{
    vfprintf(stdout, format, args);
    fputc('\n', stdout);
    fflush(stdout);
}

void TraceMsg(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    TraceVMsg(format, args);
    va_end(args);
}

void TraceExit(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    TraceVMsg(format, args);
    va_end(args);
    exit(1);
}
