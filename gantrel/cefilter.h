#pragma once
// The desktop synchronisation service's file-conversion interfaces, as the
// job filter implements and uses them: the filter, the service's site that
// opens the destination file, and the byte stream the site hands out.

#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/os/filetime.h"

namespace gantrel {

struct IStream : IUnknown {
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

protected:
    ~IStream() = default;
};

inline constexpr int kFlatFile = 1;  // OpenDestinationFile: a plain stream

struct ICeFileFilterSite : IUnknown {
    virtual HRESULT OpenSourceFile(int howToOpen, void** object) = 0;
    // A null path: the service's default destination. The stream stays
    // the site's: CloseDestinationFile releases it.
    virtual HRESULT OpenDestinationFile(int howToOpen, const char* path, void** object) = 0;
    virtual HRESULT CloseSourceFile(IUnknown* object) = 0;
    virtual HRESULT CloseDestinationFile(int32_t keepFile, IUnknown* object) = 0;
    virtual HRESULT ReportProgress(uint32_t percent) = 0;
    virtual HRESULT ReportLoss(uint32_t flags, uint32_t messageId) = 0;

protected:
    ~ICeFileFilterSite() = default;
};

struct CFF_CONVERTINFO {
    int32_t bImport;
    void* hwndParent;
    int32_t bYesToAll;
    ICeFileFilterSite* pffs;
};

struct CFF_SOURCEFILE {
    char szFullpath[260];
    char szPath[260];
    char szFilename[260];
    char szExtension[260];  // without the dot
    uint32_t cbSize;
    FILETIME ftCreated;
    FILETIME ftModified;
};

struct CFF_DESTINATIONFILE {
    char szFullpath[260];
    char szPath[260];
    char szFilename[260];
    char szExtension[260];
};

using CF_ERROR = HRESULT;

// {6C5C05E1-97A2-11CF-8011-00A0C90A8F78}
inline constexpr IID IID_ICeFileFilter = {0x6C5C05E1, 0x97A2, 0x11CF, {0x80, 0x11, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x78}};

struct ICeFileFilter : IUnknown {
    virtual HRESULT NextConvertFile(int conversion, CFF_CONVERTINFO* info, CFF_SOURCEFILE* source,
                                    CFF_DESTINATIONFILE* destination, volatile int32_t* cancel,
                                    CF_ERROR* error) = 0;
    virtual HRESULT FilterOptions(void* parent) = 0;
    virtual HRESULT FormatMessage(uint32_t flags, uint32_t messageId, uint32_t languageId, char* buffer,
                                  uint32_t size, void* arguments, uint32_t* written) = 0;

protected:
    ~ICeFileFilter() = default;
};

// The folder of the hand controller's jobs.
inline constexpr char16_t kJobFolder[] = u"\\My Documents\\Travek Pellion\\";

// ERROR_NO_MORE_ITEMS as an HRESULT: each job file gives one conversion.
inline constexpr HRESULT kNoMoreConversions = static_cast<HRESULT>(0x80070103u);

}  // namespace gantrel
