#pragma once
// Loading string-table entries by number, with a fixed text in place of an
// entry that does not exist.

#include "platform/os/stringtable.h"

// Copies entry id of the module into buffer (at most size - 1 characters and
// a NUL). A missing entry gives "(#R<id>) Internal Software Error.", cut to
// fit. Returns the number of characters placed. module and buffer must not
// be null and size must be positive (assertions).
int iLoadSz(char* buffer, int size, unsigned id, HINSTANCE module);
// The same, returning buffer.
char* lpszLoadSz(char* buffer, int size, unsigned id, HINSTANCE module);
