#include "token.h"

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
