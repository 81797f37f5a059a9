// CePellionJob: the remote job access that the communications library
// creates to list the hand controller's files and fetch them, job files as
// job XML, any other file byte for byte.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gantrel/classes.h"
#include "gantrel/job.h"
#include "gantrel/jobxml.h"
#include "gantrel/module.h"
#include "platform/com/taskmem.h"
#include "platform/os/stagedfile.h"

namespace gantrel {

namespace {

using namespace wince;

// These are the fields GetFileList copies out of the find data; a field copied there has to be
// requested here too.
constexpr DWORD kListFlags = FAF_ATTRIBUTES | FAF_LASTWRITE_TIME | FAF_SIZE_HIGH | FAF_SIZE_LOW | FAF_NAME;
constexpr DWORD kChunk = 1000;

// Judges by the text from the last dot on, with only A to Z folded, so "JOB1.STA" counts as a job
// file. The dot is sought in the whole path: for "\a.sta\readme" the extension would be
// ".sta\readme", which matches neither name.
bool IsJobFile(std::u16string_view source)
{
    const size_t dot = source.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return false;
    std::u16string ext(source.substr(dot));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return ext == u".sta" || ext == u".kin";
}

// UTF-8 of `name` cut to at most 255 bytes on a character boundary.
void CopyName(std::u16string_view name, char (&out)[256])
{
    // The limit applies to the converted text, since one UTF-16 unit can become up to three bytes.
    std::string text = com::WideToUtf8(name);
    if (text.size() > 255) {
        size_t cut = 255;
        // text[cut] is the first byte to be dropped. If it is a continuation byte, the cut would
        // split a character, so it moves back to that character's lead byte. A three-byte
        // character at bytes 254 to 256 gives cut 255, then 254, and is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    // The extra byte is the terminator; with at most 255 bytes of text the copy just fits the
    // array.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// Listing and fetching return E_FAIL until InitializeConnection has succeeded. The connection then
// belongs to this object and lasts until its destruction.
class CePellionJob final : public ICePellionJob, public ModuleObject {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(this, riid, object, {IID_IUnknown, IID_ICePellionJob});
    }
    GANTREL_REFCOUNT

    HRESULT GetFileList(BSTR path, PellionJobList** list, uint32_t* count) override
    {
        if (!connected_)
            return E_FAIL;
        if (!list || !count)
            return E_INVALIDARG;
        *list = nullptr;
        *count = 0;
        DWORD found = 0;
        CE_FIND_DATA* data = nullptr;
        if (CeFindAllFiles(path, kListFlags, &found, &data) != 1)
            return E_FAIL;
        HRESULT hr = S_OK;
        // An empty result is a success with a null list and a count of zero, so callers have to go
        // by the count.
        if (found > 0) {
            // The names lie inside the entries, so the caller frees the whole list with a single
            // CoTaskMemFree.
            auto* out = static_cast<PellionJobList*>(CoTaskMemAlloc(found * sizeof(PellionJobList)));
            if (!out) {
                hr = E_OUTOFMEMORY;
            } else {
                for (DWORD i = 0; i < found; ++i) {
                    // CoTaskMemAlloc does not clear its memory; this keeps stray bytes out of what
                    // the copies below leave unset.
                    out[i] = {};
                    out[i].FileAttributes = data[i].dwFileAttributes;
                    out[i].nFileSizeHigh = data[i].nFileSizeHigh;
                    out[i].nFileSizeLow = data[i].nFileSizeLow;
                    out[i].ftLastWriteTime = data[i].ftLastWriteTime;
                    CopyName(com::WideView(data[i].cFileName), out[i].cFileName);
                }
                *list = out;
                *count = found;
            }
        }
        // Reached on the out-of-memory path as well. The entries hold copies, so nothing points
        // into this buffer afterwards.
        CeRapiFreeBuffer(data);
        return hr;
    }

    HRESULT TransferFile(BSTR source, BSTR destination) override
    {
        if (!connected_)
            return E_FAIL;
        if (!source || !destination || !*destination)
            return E_INVALIDARG;
        const HRESULT hr = IsJobFile(com::WideView(source)) ? ConvertJobToFile(source, destination)
                                                            : CopyDeviceFile(source, destination);
        // The archive mark on the handheld goes only after a successful fetch, so a failed one
        // leaves the file marked. Failing to clear it does not change the result.
        if (SUCCEEDED(hr)) {
            const DWORD attributes = CeGetFileAttributes(source);
            if (attributes != INVALID_FILE_ATTRIBUTES)
                CeSetFileAttributes(source, attributes & ~FILE_ATTRIBUTE_ARCHIVE);
        }
        return hr;
    }

    HRESULT InitializeConnection() override
    {
        // A repeated call must not initialise again, because the destructor undoes just one
        // initialisation.
        if (connected_)
            return S_OK;
        RAPIINIT init{12, nullptr, S_OK};
        // CeRapiInitEx only starts connecting. The event is signalled when the attempt has ended,
        // and hrRapiInit has no meaning before that, so the wait comes first.
        if (FAILED(CeRapiInitEx(&init)))
            return E_FAIL;
        // A device that answers with a failure is not connected either.
        if (WaitForSingleObject(init.heRapiInit, 2000) != WAIT_OBJECT_0 || FAILED(init.hrRapiInit)) {
            // The destructor skips this while connected_ is false, so the started attempt has to
            // be undone here.
            CeRapiUninit();
            return E_FAIL;
        }
        connected_ = true;
        return S_OK;
    }

    ~CePellionJob() override
    {
        if (connected_)
            CeRapiUninit();
    }

private:
    static HRESULT ConvertJobToFile(BSTR source, BSTR destination)
    {
        PellionJob* job = PellionJob::Create();
        HRESULT hr = job->OpenJob(source);
        if (SUCCEEDED(hr))
            hr = WriteJobXmlFile(job, com::WideToUtf8(destination).c_str());
        // Also runs when the open or the export failed; the close result is dropped so that hr
        // keeps the first error.
        job->CloseJob();
        job->Release();
        return hr;
    }

    // The copy lands under a temporary name and replaces the destination only
    // when every byte was written.
    static HRESULT CopyDeviceFile(BSTR source, BSTR destination)
    {
        HANDLE in = CeCreateFile(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return E_FAIL;
        os::StagedFile staged(com::WideToUtf8(destination));
        std::FILE* out = staged.OpenStream();
        HRESULT hr = out ? S_OK : E_FAIL;
        char buffer[kChunk];
        // Ends at a read of zero bytes, the end of the file, or at the first failure. Without an
        // output stream the loop is not entered, so fwrite gets no null stream.
        while (SUCCEEDED(hr)) {
            DWORD read = 0;
            if (!CeReadFile(in, buffer, kChunk, &read, nullptr))
                hr = E_FAIL;
            else if (read == 0)
                break;
            else if (std::fwrite(buffer, 1, read, out) != read)
                hr = E_FAIL;
        }
        // Closing flushes the buffered rest, so a full disk may show only here; it therefore has
        // to precede Commit.
        if (out && std::fclose(out) != 0)
            hr = E_FAIL;
        CeCloseHandle(in);
        if (SUCCEEDED(hr) && !staged.Commit())
            hr = E_FAIL;
        return hr;
    }

    bool connected_ = false;
};

}  // namespace

// The reference added here belongs to the caller, who has to release it.
ICePellionJob* NewRemoteJobAccess()
{
    auto* access = new CePellionJob;
    access->AddRef();
    return access;
}

}  // namespace gantrel
