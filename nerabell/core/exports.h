#pragma once
// The library's C entries: the COM server's four, the list of selected
// file paths (nerabell/core/selectedfiles.h says what they do) and the
// transfer dialogs' callbacks.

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

// The status (a file's name and size) and progress (a percentage) of the
// Vexmor/31 collector's transfers: Z-Bin, then feature codes; `context` is
// the transfer dialog (0: nothing happens).
NERABELL_EXPORT void SendFileStat(const char* name, unsigned long size, unsigned long context);
NERABELL_EXPORT void SendFileProgress(long value, unsigned long context);
NERABELL_EXPORT void RecvFileStat(const char* name, unsigned long size, unsigned long context);
NERABELL_EXPORT void RecvFileProgress(long value, unsigned long context);
NERABELL_EXPORT void FSendFileStat(const char* name, unsigned long size, unsigned long context);
NERABELL_EXPORT void FSendFileProgress(long value, unsigned long context);
NERABELL_EXPORT void FRecvFileStat(const char* name, unsigned long size, unsigned long context);
NERABELL_EXPORT void FRecvFileProgress(long value, unsigned long context);
}
