#pragma once
// The job filter's remote job access, as other deliverables see it: they
// create it by class id through com::CoCreateInstance and never link the
// filter itself.

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/os/filetime.h"

// {B34B1763-82A0-11D5-86C6-0060B0F81A00}
inline constexpr CLSID CLSID_CePellionJob = {0xB34B1763, 0x82A0, 0x11D5, {0x86, 0xC6, 0x00, 0x60, 0xB0, 0xF8, 0x1A, 0x00}};
// {B34B1762-82A0-11D5-86C6-0060B0F81A00}
inline constexpr IID IID_ICePellionJob = {0xB34B1762, 0x82A0, 0x11D5, {0x86, 0xC6, 0x00, 0x60, 0xB0, 0xF8, 0x1A, 0x00}};

// One device file of GetFileList; the list is freed with CoTaskMemFree.
struct PellionJobList {
    uint32_t FileAttributes;
    uint32_t nFileSizeHigh;
    uint32_t nFileSizeLow;
    FILETIME ftLastWriteTime;
    char cFileName[256];  // name only, 8-bit code page, terminated
};
static_assert(sizeof(PellionJobList) == 276);

struct ICePellionJob : IUnknown {
    // Lists the device folder `Path`; *JobList is a CoTaskMem array of
    // *dwFoundCount records (null when none).
    virtual HRESULT GetFileList(BSTR Path, PellionJobList** JobList, uint32_t* dwFoundCount) = 0;
    // Copies a device file to the desktop: job databases as job XML, any
    // other file byte for byte.
    virtual HRESULT TransferFile(BSTR pSourceName, BSTR pDestinationName) = 0;
    // Every other call fails with E_FAIL until this one has succeeded.
    virtual HRESULT InitializeConnection() = 0;

protected:
    ~ICePellionJob() = default;
};
