/*
 * Keeps pointers (TList) and copied name/value pairs (TTable) in arrays that grow by realloc, with
 * 16-bit counts. Both take their next capacity from grownCapacity, and an append changes the size
 * only once everything it needs has been allocated. Lookups are linear and return the first match;
 * the table compares the stored hash before the name.
 */
#include "list.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const uint16 kGrowStep = 16;
const uint16 kMaxEntries = 0xFFFF;

// New capacity for a full array of `current` slots, or 0 when the 16-bit counter is exhausted.
uint16 grownCapacity(uint16 current)
{
    if (current == kMaxEntries)
        return 0;
    // Added in 32 bits so that the sum cannot wrap: 65520 + 16 = 65536 is cut to 65535, and the
    // next call returns 0.
    uint32 wanted = uint32(current) + kGrowStep;
    return wanted > kMaxEntries ? kMaxEntries : uint16(wanted);
}

}  // namespace

void ListInit(TList *list)
{
    list->item = nullptr;
    list->size = 0;
    list->maxsize = 0;
    list->autofree = FALSE;
}

void ListInitAutoFree(TList *list)
{
    ListInit(list);
    list->autofree = TRUE;
}

void ListFree(TList *list)
{
    // With autofree on, each item must come from malloc or strdup, since it goes to free here.
    if (list->autofree) {
        for (uint32 i = list->size; i > 0; i--)
            free(list->item[i - 1]);
    }
    free(list->item);
    ListInit(list);
}

boolean ListAdd(TList *list, void *pointer)
{
    if (list->size == list->maxsize) {
        uint16 capacity = grownCapacity(list->maxsize);
        if (capacity == 0)
            return FALSE;
        // Kept apart from list->item: when realloc fails, the old array is still valid and still
        // owned by the list.
        void **grown = static_cast<void **>(realloc(list->item, capacity * sizeof(void *)));
        if (!grown)
            return FALSE;
        list->item = grown;
        list->maxsize = capacity;
    }
    list->item[list->size++] = pointer;
    return TRUE;
}

// The items point into text itself, so text must outlive the list, and the list must not be an
// autofree one. After a failed append the earlier items stay and text is already cut up to that
// point.
boolean ListAddFromString(TList *list, char *text)
{
    if (!text)
        return TRUE;
    char *cursor = text;
    while (*cursor) {
        while (*cursor == ' ' || *cursor == '\t')
            cursor++;
        while (*cursor == ',')
            cursor++;
        char *start = cursor;
        while (*cursor && !strchr(", \t\r\n", *cursor))
            cursor++;
        // Noted before the separator is overwritten, as the cursor must not step past the end of
        // text.
        boolean atEnd = (*cursor == '\0');
        if (!atEnd)
            *cursor++ = '\0';
        // Separators in a row can leave an empty item: in "a , b" the blank after the comma
        // becomes one and is skipped, so only "a" and "b" are added.
        if (*start && !ListAdd(list, start))
            return FALSE;
        if (atEnd)
            break;
    }
    return TRUE;
}

boolean ListFindString(TList *list, const char *text, uint16 *index)
{
    if (!text)
        return FALSE;
    for (uint16 i = 0; i < list->size; i++) {
        if (list->item[i] && strcasecmp(static_cast<const char *>(list->item[i]), text) == 0) {
            *index = i;
            return TRUE;
        }
    }
    return FALSE;
}

uint16 Hash16(const char *name)
{
    uint16 hash = 0;
    // The order of the bytes does not count: "ab" and "ba" both give 97 + 98 = 195. Equal hashes
    // therefore still need the strcmp in TableFindIndex.
    for (; *name; name++)
        hash = uint16(hash + int8_t(*name));
    return hash;
}

void TableInit(TTable *table)
{
    table->item = nullptr;
    table->size = 0;
    table->maxsize = 0;
}

void TableFree(TTable *table)
{
    for (uint32 i = table->size; i > 0; i--) {
        free(table->item[i - 1].name);
        free(table->item[i - 1].value);
    }
    free(table->item);
    TableInit(table);
}

boolean TableAdd(TTable *table, const char *name, const char *value)
{
    if (table->size == table->maxsize) {
        uint16 capacity = grownCapacity(table->maxsize);
        if (capacity == 0)
            return FALSE;
        TTableItem *grown =
            static_cast<TTableItem *>(realloc(table->item, capacity * sizeof(TTableItem)));
        if (!grown)
            return FALSE;
        table->item = grown;
        table->maxsize = capacity;
    }
    // Both copies are made before the size grows, so a failure leaves no half-filled entry; free
    // accepts the null one.
    char *nameCopy = strdup(name);
    char *valueCopy = strdup(value);
    if (!nameCopy || !valueCopy) {
        free(nameCopy);
        free(valueCopy);
        return FALSE;
    }
    TTableItem &entry = table->item[table->size++];
    entry.name = nameCopy;
    entry.value = valueCopy;
    entry.hash = Hash16(name);
    return TRUE;
}

boolean TableFindIndex(TTable *table, const char *name, uint16 *index)
{
    // *index is read as the starting point, so it must be set before the call; to find a further
    // entry of the same name, pass the last hit plus one. A miss leaves it unchanged.
    if (table->size == 0 || *index >= table->size)
        return FALSE;
    uint16 hash = Hash16(name);
    for (uint16 i = *index; i < table->size; i++) {
        if (table->item[i].hash == hash && strcmp(table->item[i].name, name) == 0) {
            *index = i;
            return TRUE;
        }
    }
    return FALSE;
}

char *TableFind(TTable *table, const char *name)
{
    uint16 index = 0;
    // The value still belongs to the table and lasts until TableFree; growing the array moves the
    // entries, not their texts.
    return TableFindIndex(table, name, &index) ? table->item[index].value : nullptr;
}
