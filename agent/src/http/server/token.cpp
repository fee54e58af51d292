#include "token.h"

#include <cstdint>
#include <cstring>

void NextToken(char **cursor)
{
    while (**cursor == ' ' || **cursor == '\t')
        (*cursor)++;
}

char *GetToken(char **cursor)
{
    char *start = *cursor;
    char *end = start;
    while (*end && !strchr(" \t\r\n", *end))
        end++;
    if (end == start)
        return nullptr;
    if (*end)
        *end++ = '\0';
    *cursor = end;
    return start;
}

boolean ScanDecimal(const char **cursor, uint64 *value)
{
    const char *p = *cursor;
    if (*p < '0' || *p > '9')
        return FALSE;
    uint64 result = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        uint64 digit = uint64(*p - '0');
        if (result > (UINT64_MAX - digit) / 10)
            return FALSE;
        result = result * 10 + digit;
    }
    *value = result;
    *cursor = p;
    return TRUE;
}

boolean ParseDecimal(const char *text, uint64 *value)
{
    return ScanDecimal(&text, value) && *text == '\0';
}
