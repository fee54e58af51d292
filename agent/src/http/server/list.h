// Growable pointer list and name/value table of the HTTP server.
// Neither carries a lock: each belongs to one thread at a time.
#pragma once

#include "server_types.h"

struct TList {
    void **item;
    uint16 size;
    uint16 maxsize;
    boolean autofree;
};

struct TTableItem {
    char *name;
    char *value;
    uint16 hash;
};

struct TTable {
    TTableItem *item;
    uint16 size;
    uint16 maxsize;
};

// Text buffer record; carried by the session and otherwise unused.
struct TString {
    char *data;
    uint32 size;
    uint32 max_size;
};

void ListInit(TList *list);
void ListInitAutoFree(TList *list);
// Frees the owned pointers (if autofree) and the array; the list is then empty, autofree off.
void ListFree(TList *list);
// Appends a pointer. FALSE (list unchanged) when memory runs out or the list is full.
boolean ListAdd(TList *list, void *pointer);
// Splits text in place at commas, blanks, tabs, CR and LF and appends a pointer to each
// non-empty item. A null text adds nothing. FALSE only when an append fails.
boolean ListAddFromString(TList *list, char *text);
// Index of the first item equal to text ignoring case; FALSE if none.
boolean ListFindString(TList *list, const char *text, uint16 *index);

// Sum of the name's bytes as signed 8-bit values, wrapping at 16 bits.
uint16 Hash16(const char *name);
void TableInit(TTable *table);
void TableFree(TTable *table);
// Appends copies of name and value. FALSE (table unchanged) when memory runs out or it is full.
boolean TableAdd(TTable *table, const char *name, const char *value);
// Searches from *index on for an entry named exactly name; sets *index on a hit.
boolean TableFindIndex(TTable *table, const char *name, uint16 *index);
// Value of the first entry named exactly name, or null.
char *TableFind(TTable *table, const char *name);
