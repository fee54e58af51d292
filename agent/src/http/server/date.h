// HTTP dates: the broken-down UTC time record and its conversions.
#pragma once

#include "server_types.h"

#include <ctime>

typedef struct tm TDate;

// Text buffers handed to DateToString and DateToLogString hold at least this many bytes.
const int DATE_TEXT_SIZE = 64;

// Seconds since the epoch of a UTC record; -1 for a year outside 1970-2037 or a negative result.
int64_t DateToSeconds(const TDate *date);
boolean DateFromGMT(TDate *date, int64_t seconds);
boolean DateFromLocal(TDate *date, int64_t seconds);
// "Sun, 06 Nov 1994 08:49:37 GMT". Normalises the record first (its day of week is set);
// FALSE with an empty text only when the normalised moment cannot be converted.
boolean DateToString(TDate *date, char *text);
// The same moment in local time as "06/Nov/1994:09:49:37 +0100"; FALSE with an empty text.
boolean DateToLogString(TDate *date, char *text);
// Parses an RFC 1123, RFC 850 or asctime date; FALSE (record undefined) when it is none of them.
boolean DateDecode(const char *text, TDate *date);
// 0 when equal, else a - b of the first differing field (year, month, day, hour, minute, second).
int32 DateCompare(const TDate *a, const TDate *b);
