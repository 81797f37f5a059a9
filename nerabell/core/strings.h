#pragma once
// The library's user-visible texts, loaded by number.

#include <cstdint>

#include "platform/os/stringtable.h"

namespace nerabell {

enum TextId : int32_t {
    kTextDownloadingFile = 252,  // "Downloading %s"
    kTextUploadingFile = 253,    // "Uploading %s"
    kTextEstimate = 358,         // total and remaining seconds
    kTextUploading = 363,
    kTextDownloading = 364,
    kTextOk = 3001,
    kTextAllFilesFilter = 4100,
    kTextCancel = 4217,
    kTextRename = 4219,
    kTextAppend = 4220,
    kTextOverwrite = 4221,
    kTextYes = 4222,
    kTextNo = 4223,
    kTextNoDirectory = 5010,
    kTextModuleFailure = 5015,
};

// The library's string table.
HINSTANCE Module();

}  // namespace nerabell
