#pragma once
// The library's C entries: the COM server's four and the list of selected
// file paths (nerabell/core/selectedfiles.h says what they do).

#include "nerabell/core/communications.h"

extern "C" {
NERABELL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
NERABELL_EXPORT HRESULT DllCanUnloadNow();
NERABELL_EXPORT HRESULT DllRegisterServer();
NERABELL_EXPORT HRESULT DllUnregisterServer();

NERABELL_EXPORT int hlc_AddFileToList(const char* path);
NERABELL_EXPORT int hlc_GetSelectedFile(char* buffer, unsigned size);
NERABELL_EXPORT void hlc_ClearSelectedFiles();

// The status and progress callbacks of a DOS card format; `context` is the
// utility dialog that runs it (0: nothing happens).
NERABELL_EXPORT void DOSFormatStat(char* text, long count, unsigned long context);
NERABELL_EXPORT void DOSFormatProgress(long position, unsigned long context);
}
