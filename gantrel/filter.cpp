// The export filters of the ".sta" and ".kin" job files: one class serves
// both; each conversion reads the job on the device itself.

#include <cstring>

#include "gantrel/classes.h"
#include "gantrel/job.h"
#include "gantrel/jobxml.h"
#include "gantrel/module.h"
#include "platform/com/ptr.h"

namespace gantrel {

namespace {

// The device path of the job the service names; empty when the name or
// extension would reach another folder.
std::u16string DevicePath(const CFF_SOURCEFILE* source)
{
    // The fields are fixed arrays that may be full with no terminator, so each length is bounded
    // by its array's size.
    const size_t nameLength = strnlen(source->szFilename, sizeof source->szFilename);
    const size_t extLength = strnlen(source->szExtension, sizeof source->szExtension);
    const std::string name(source->szFilename, nameLength), ext(source->szExtension, extLength);
    if (name.empty() || name.find_first_of("\\/") != std::string::npos || name == ".." ||
        ext.find_first_of("\\/") != std::string::npos)
        return {};
    std::u16string path = kJobFolder + com::Utf8ToWide(name + "." + ext);
    // The limit counts the terminating null: a path of 259 characters passes, one of 260 comes
    // back empty, which ConvertJobForFilter turns into E_INVALIDARG.
    return path.size() < 260 ? path : std::u16string();
}

class StreamSink final : public XmlSink {
public:
    // The stream is borrowed: the sink takes no reference and must not outlive it.
    explicit StreamSink(IStream* stream) : stream_(stream) {}
    HRESULT Write(std::u16string_view chars) override
    {
        // Two bytes per character, low byte first whatever the host's byte order: u'A' (0x0041)
        // goes out as 41 00.
        std::string bytes(2 * chars.size(), '\0');
        for (size_t i = 0; i < chars.size(); ++i) {
            bytes[2 * i] = static_cast<char>(chars[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(chars[i] >> 8);
        }
        ULONG written = 0;
        const HRESULT hr = stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        if (FAILED(hr))
            return hr;
        // A short write counts as a failure, or a cut-off document would pass as complete.
        return written == bytes.size() ? S_OK : E_FAIL;
    }

private:
    IStream* stream_;
};

class Gantrel final : public ICeFileFilter, public ModuleObject {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(this, riid, object, {IID_IUnknown, IID_ICeFileFilter, IID_IGantrelClass});
    }
    GANTREL_REFCOUNT

    HRESULT NextConvertFile(int conversion, CFF_CONVERTINFO* info, CFF_SOURCEFILE* source, CFF_DESTINATIONFILE*,
                            volatile int32_t*, CF_ERROR* error) override
    {
        // One job gives one output, so index 0 does the work and any other index ends the
        // conversions.
        if (conversion != 0)
            return kNoMoreConversions;
        if (!info || !info->pffs || !source)
            return E_INVALIDARG;
        const HRESULT hr = ConvertJobForFilter(info->pffs, source);
        if (FAILED(hr)) {
            // The precise code goes out through `error`, which may be null; the return value is a
            // plain E_FAIL.
            if (error)
                *error = hr;
            return E_FAIL;
        }
        // Reached only after a successful conversion, which has already refused an empty path.
        // Just the archive bit is cleared, so attributes 0x21 become 0x01, and a failure to read
        // or set them does not undo the success.
        const std::u16string path = DevicePath(source);
        const wince::DWORD attributes = wince::CeGetFileAttributes(path.c_str());
        if (attributes != wince::INVALID_FILE_ATTRIBUTES)
            wince::CeSetFileAttributes(path.c_str(), attributes & ~wince::FILE_ATTRIBUTE_ARCHIVE);
        return S_OK;
    }

    HRESULT FilterOptions(void*) override { return S_OK; }

    // The module carries no message table.
    HRESULT FormatMessage(uint32_t, uint32_t, uint32_t, char*, uint32_t, void*, uint32_t*) override
    {
        return E_FAIL;
    }
};

}  // namespace

HRESULT ConvertJobForFilter(ICeFileFilterSite* site, const CFF_SOURCEFILE* source)
{
    if (!site || !source)
        return E_INVALIDARG;
    // Checked before the destination is opened, so a refused name creates no output.
    const std::u16string path = DevicePath(source);
    if (path.empty())
        return E_INVALIDARG;
    // The stream stays the site's: CloseDestinationFile ends it.
    IStream* stream = nullptr;
    HRESULT hr = site->OpenDestinationFile(kFlatFile, nullptr, reinterpret_cast<void**>(&stream));
    if (FAILED(hr))
        return hr;
    if (!stream)
        return E_FAIL;
    PellionJob* job = PellionJob::Create();
    com::Bstr devicePath = com::Bstr::Copy(path);
    hr = job->OpenJob(devicePath.Get());
    if (SUCCEEDED(hr)) {
        StreamSink sink(stream);
        hr = WriteJobXml(job, sink);
    }
    // Reached after a failed open or write as well; hr keeps the result of that step, and neither
    // close can replace it.
    site->CloseDestinationFile(1, stream);
    job->CloseJob();
    job->Release();
    return hr;
}

ICeFileFilter* NewFilter()
{
    auto* filter = new Gantrel;
    filter->AddRef();
    return filter;
}

}  // namespace gantrel
