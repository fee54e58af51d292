/*
 * Converts between epoch seconds, broken-down time records and the date texts of HTTP headers and
 * log lines. DateToSeconds does its own calendar arithmetic and the C library does the way back;
 * normalise joins the two, so that overflowing fields are carried and the day of week is filled
 * in. DateToString and DateDecode pass their record through it and so change it, whereas
 * DateToLogString and DateCompare leave theirs alone.
 */
#include "date.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char *const _DateDay[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// English whatever the locale; DateDecode matches month names against the same table.
const char *const _DateMonth[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days from 1 March to the first of each month, in a year that begins on 1 March.
const int _DateDayOffset[12] = {306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};

// Normalises the record in place through its seconds value.
boolean normalise(TDate *date)
{
    return DateFromGMT(date, DateToSeconds(date));
}

const char *skipBlanks(const char *text)
{
    while (*text == ' ' || *text == '\t')
        text++;
    return text;
}

}  // namespace

int64_t DateToSeconds(const TDate *date)
{
    if (date->tm_year < 70 || date->tm_year > 137 || date->tm_mon < 0 || date->tm_mon > 11)
        return -1;
    int64_t y = date->tm_year - (date->tm_mon < 2 ? 1 : 0);
    // y counts years from 1900 that begin on 1 March, so a leap day ends its year and y / 4 counts
    // only those already past. The century terms add up to 0 over the accepted years, as 2000 was
    // a leap year. 1 January 1970 gives 1 + 306 + 365 * 69 + 17 - 25509 = 0.
    int64_t days = int64_t(date->tm_mday) + _DateDayOffset[date->tm_mon] + 365 * y + y / 4 +
                   (y / 100 + 3) / 4 - y / 100 - 25509;
    // Day and time are not range-checked but carried: 31 February of a common year counts as 3
    // March.
    int64_t seconds = ((days * 24 + date->tm_hour) * 60 + date->tm_min) * 60 + date->tm_sec;
    return seconds < 0 ? -1 : seconds;
}

boolean DateFromGMT(TDate *date, int64_t seconds)
{
    time_t t = time_t(seconds);
    return gmtime_r(&t, date) != nullptr;
}

boolean DateFromLocal(TDate *date, int64_t seconds)
{
    time_t t = time_t(seconds);
    return localtime_r(&t, date) != nullptr;
}

boolean DateToString(TDate *date, char *text)
{
    text[0] = '\0';
    if (!normalise(date) || date->tm_wday < 0 || date->tm_wday > 6)
        return FALSE;
    snprintf(text, DATE_TEXT_SIZE, "%s, %02d %s %04d %02d:%02d:%02d GMT", _DateDay[date->tm_wday],
             date->tm_mday, _DateMonth[date->tm_mon], date->tm_year + 1900, date->tm_hour,
             date->tm_min, date->tm_sec);
    return TRUE;
}

boolean DateToLogString(TDate *date, char *text)
{
    text[0] = '\0';
    int64_t t = DateToSeconds(date);
    TDate local;
    if (!DateFromLocal(&local, t))
        return FALSE;
    // The local fields read as if they were UTC, less the true moment, give the zone's offset:
    // 3600 for +0100.
    int64_t offset = DateToSeconds(&local) - t;
    // Minutes are printed without sign so that a zone such as -0530 reads correctly.
    snprintf(text, DATE_TEXT_SIZE, "%02d/%s/%04d:%02d:%02d:%02d %+03d%02d", local.tm_mday,
             _DateMonth[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
             local.tm_sec, int(offset / 3600), int(llabs(offset % 3600) / 60));
    return TRUE;
}

boolean DateDecode(const char *text, TDate *date)
{
    // Day name, then the date proper.
    const char *cursor = skipBlanks(text);
    while (*cursor && *cursor != ' ' && *cursor != '\t')
        cursor++;
    cursor = skipBlanks(cursor);

    int day = 0, year = 0, hour = 0, minute = 0, second = 0, monthAt = 0;
    const char *month = nullptr;
    // Only the five stored numbers count towards the result, not %n or the skipped fields, so text
    // after the fifth is not checked. The attempt that succeeds overwrites whatever a failed one
    // stored.
    if (sscanf(cursor, "%*s %d %d:%d:%d %d%*s", &day, &hour, &minute, &second, &year) == 5)
        month = cursor;
    else if (sscanf(cursor, "%d %n%*s %d %d:%d:%d GMT%*s", &day, &monthAt, &year, &hour, &minute,
                    &second) == 5)
        month = cursor + monthAt;
    else if (sscanf(cursor, "%d-%n%*[A-Za-z]-%d %d:%d:%d GMT%*s", &day, &monthAt, &year, &hour,
                    &minute, &second) == 5)
        month = cursor + monthAt;
    if (!month)
        return FALSE;

    int monthIndex = -1;
    for (int i = 0; i < 12; i++) {
        if (strncasecmp(month, _DateMonth[i], 3) == 0) {
            monthIndex = i;
            break;
        }
    }
    if (monthIndex < 0)
        return FALSE;

    // Brings the year to tm_year's base of 1900: 1994 becomes 94, a two-digit 94 stays, and 05
    // becomes 105 for 2005.
    if (year > 1900)
        year -= 1900;
    else if (year < 70)
        year += 100;

    memset(date, 0, sizeof(*date));
    date->tm_mday = day;
    date->tm_mon = monthIndex;
    date->tm_year = year;
    date->tm_hour = hour;
    date->tm_min = minute;
    date->tm_sec = second;
    // The day name in the text was skipped unchecked; the day of week is computed here.
    return normalise(date);
}

// Compares the fields as they stand, so both records must be normalised and in the same zone.
int32 DateCompare(const TDate *a, const TDate *b)
{
    if (a->tm_year != b->tm_year)
        return a->tm_year - b->tm_year;
    if (a->tm_mon != b->tm_mon)
        return a->tm_mon - b->tm_mon;
    if (a->tm_mday != b->tm_mday)
        return a->tm_mday - b->tm_mday;
    if (a->tm_hour != b->tm_hour)
        return a->tm_hour - b->tm_hour;
    if (a->tm_min != b->tm_min)
        return a->tm_min - b->tm_min;
    return a->tm_sec - b->tm_sec;
}
