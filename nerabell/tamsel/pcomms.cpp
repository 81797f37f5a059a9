/*
 * Speaks the Tamsel collector's serial dialogue for listing, downloading and uploading. Each
 * operation opens the port if needed, empties both port buffers and sends text commands; a listing
 * and an upload first need an OK from WakeUp(), while a download sends its command straight away.
 * Listing replies pass line by line through ParseListingLine() into a linked list, and file
 * contents pass through an XModem engine set up by TransferOptions(). Success is 1 or true,
 * failure 0 or false, and StoreError() records why an exchange or transfer failed.
 */
#include "nerabell/tamsel/pcomms.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/tamsel/tamsellisting.h"
#include "platform/protocol/linkio.h"

namespace nerabell::tamsel {

namespace {

constexpr int32_t kTextFileError = 3005;
constexpr int32_t kTextSendError = 3051;
constexpr int32_t kTextConnectError = 3062;
constexpr int32_t kTextCancelled = 3112;

// unique_ptr calls its deleter only for a non-null pointer, so fclose() never gets the null of a
// failed fopen().
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - n + i])) != std::toupper(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

std::string BaseName(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The 8.3 characters of a part of a long name, upper case.
std::string ShortPart(std::string_view part, size_t max) {
    std::string out;
    for (unsigned char c : part) {
        if (out.size() == max) break;
        if (std::isalnum(c) || std::strchr("_^$~!#%&-{}()@'`", c)) out += static_cast<char>(std::toupper(c));
    }
    return out;
}

}  // namespace

PComms::PComms(const SerialSettings* settings) : CommBase(settings) { SetReadTimeout(kReadTimeoutMs); }

int32_t PComms::PrepareLink() {
    if (Port()) return 1;
    if (!OpenPort()) return 0;
    SetLinkReady(true);
    return 1;
}

bool PComms::Write(const std::string& bytes) {
    const auto n = static_cast<int32_t>(bytes.size());
    if (port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(bytes.data()), n) == n) return true;
    StoreError(kTextSendError);
    return false;
}

bool PComms::SendCommand(const std::string& bytes) {
    if (!Write(bytes)) return false;
    uint8_t answer[4] = {};
    // Silence is stored as a receive error, a short or different answer as a send error.
    const int32_t n = port::PortRead(Port(), answer, 4);
    if (n == 4 && std::memcmp(answer, "OK\r\n", 4) == 0) return true;
    StoreError(n == 0 ? kErrReceiveBuffer : kTextSendError);
    return false;
}

// Only the third answer counts. The first two line ends finish off any partial line the collector
// may hold, so they may go unanswered or be answered wrongly.
bool PComms::WakeUp() {
    SendCommand("\r\n");
    SendCommand("\r\n");
    return SendCommand("\r\n");
}

bool PComms::ReadLine(std::string* line) {
    // A line may fill the collector's buffer; one byte more is too long.
    bool full = false;
    switch (protocol::ReadLine(Link(), Waits(), '\n', kMaxListingLine + 1, ReadWait(), line, &full)) {
    case transport::Io::Ok:
        if (!full) break;
        StoreError(kErrCommsData);
        return false;
    case transport::Io::Stopped:
        StoreError(kTextCancelled);
        return false;
    default:
        StoreError(kErrReceiveBuffer);
        return false;
    }
    // A lone CR stays in the line, and GetDirectory() takes it, like an empty line, as the end of
    // a listing.
    if (!line->empty() && line->back() == '\r' && line->size() > 1) line->pop_back();
    return true;
}

// Asks for one mask after another and chains the entries in the order received. The caller gets
// the full chain, to free with FreeDeviceFileList(), or 0 and a null list; a listing without files
// returns 1 and a null list.
int32_t PComms::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    if (!PrepareLink()) return 0;
    port::PortFlushRx(Port());
    port::PortFlushTx(Port());
    port::PortWriteString(Port(), " ");
    if (!WakeUp()) {
        StoreError(kTextConnectError);
        return 0;
    }
    // Points at the link to fill next: the caller's pointer at first, then the next field of the
    // last entry, so the first entry needs no special case.
    DeviceFileEntry** tail = list;
    std::optional<std::string> firstRawText;
    for (const Mask& mask : kMasks) {
        if (!Write(std::string("DIR ") + mask.pattern + "\r\n")) break;
        std::string line;
        for (;;) {
            if (!ReadLine(&line)) {
                FreeDeviceFileList(*list);
                *list = nullptr;
                return 0;
            }
            if (line.empty() || line[0] == '\r') break;
            // A line without its mask's fields is passed over.
            if (auto file = ParseListingLine(line, mask, &firstRawText)) {
                auto* entry = new DeviceFileEntry();
                FillEntry(*file, entry);
                *tail = entry;
                tail = &entry->next;
            }
        }
        // Success is returned only once the last mask's listing has ended; a failed Write() leaves
        // the loop and drops the entries gathered so far.
        if (&mask == &kMasks[std::size(kMasks) - 1]) return 1;
    }
    FreeDeviceFileList(*list);
    *list = nullptr;
    return 0;
}

port::XModem::Options PComms::TransferOptions() const {
    port::XModem::Options o;
    o.check = port::XModem::Check::Crc16;
    o.blockSize = 1024;
    o.pad = 0;
    // Blocks of 1024 bytes begin with SOH here, where common XMODEM-1K marks them with STX.
    o.longSoh = true;
    o.retries = retryCount_;
    o.timeoutMs = kReadTimeoutMs;
    // The collector may still be sending a block the PC refuses.
    o.refusePauseMs = kRefusePauseMs;
    return o;
}

void PComms::StoreTransferError(int result) {
    switch (result) {
    case port::XModem::kCancelled:
    case port::XModem::kPeerCancelled: StoreError(kTextCancelled); break;
    case port::XModem::kLocalFailed: StoreError(kTextFileError); break;
    case port::XModem::kFailed: StoreError(kErrCommsData); break;
    // SendFile() counts on this branch: it passes kTimedOut in place of kFailed to get the
    // no-response text.
    default: StoreError(kErrNoResponse); break;
    }
}

int32_t PComms::ReceiveFile(DeviceFileEntry* entry) { return ReceiveFile(entry, nullptr); }

int32_t PComms::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    // Opened before the link is used, so an unusable path stops the download before anything is
    // sent. An existing file is emptied here, whatever comes of the transfer.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(entry->localPath, "wb"));
    if (!file) {
        StoreError(kTextFileError);
        return 0;
    }
    if (!PrepareLink()) return 0;
    port::PortFlushRx(Port());
    port::PortFlushTx(Port());
    if (!Write(std::string("sendxmodem\t") + entry->name + "\r\n")) return 0;
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));

    port::XModem::Options o = TransferOptions();
    o.size = entry->size;
    port::XModem x(o);
    x.Begin(Port());
    x.SetCancel(&CancelFlag());
    const uint32_t size = entry->size;
    x.SetProgress([&](int64_t sofar) {
        if (progress) progress->OnProgress(static_cast<ULONG>(sofar));
        // With 1500 bytes listed, 1024 received report 102400 / 1500 = 68 percent. A size of 0
        // reports 100 and avoids the division.
        ReportProgress(size ? static_cast<int32_t>(sofar * 100 / size) : 100);
    });
    // Remembers a failed fwrite(), so that the file error is stored whatever result the engine
    // gives after the callback returned false.
    bool written = true;
    const int r = x.Receive([&](const uint8_t* data, size_t n) {
        written = std::fwrite(data, 1, n, file.get()) == n;
        return written;
    });
    // release() keeps the deleter from closing the file again. The result matters because fclose()
    // writes out buffered data and can fail on a full disk.
    const bool closed = std::fclose(file.release()) == 0;
    if (r != port::XModem::kDone) {
        StoreTransferError(written ? r : port::XModem::kLocalFailed);
        return 0;
    }
    if (!closed) {
        StoreError(kTextFileError);
        return 0;
    }
    // The collector ended before the listed size: an incomplete file.
    if (x.Transferred() < static_cast<int64_t>(size)) {
        StoreError(kErrCommsData);
        return 0;
    }
    return 1;
}

std::string PComms::AnnouncedName(const std::string& baseName) {
    if (baseName.find(".wpt") != std::string::npos || baseName.find(".WPT") != std::string::npos) return "LILG.WPT";
    if (baseName.size() <= 12) return baseName;
    const size_t dot = baseName.rfind('.');
    // Without a dot, rfind() gives npos and the whole name is the stem. "Long survey 7.raw"
    // becomes LONGSU~1.RAW: the space is dropped, and six characters with ~1 fill the eight.
    std::string stem = ShortPart(std::string_view(baseName).substr(0, dot), 6) + "~1";
    if (dot == std::string::npos) return stem;
    const std::string ext = ShortPart(std::string_view(baseName).substr(dot + 1), 3);
    return ext.empty() ? stem : stem + "." + ext;
}

int32_t PComms::SendFile(const char* path) {
    const std::string p = path;
    const std::string name = BaseName(p);
    if (EndsWithNoCase(p, ".RAW")) {
        char head[7] = {};
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
        if (!f || std::fread(head, 1, 7, f.get()) != 7 || std::memcmp(head, "TRAVEK\t", 7) != 0) {
            StoreError((name + " is not a Tamsel RAW file: it must begin with \"TRAVEK\" and a TAB.").c_str());
            return 0;
        }
    }
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        StoreError(kTextFileError);
        return 0;
    }
    if (!PrepareLink()) return 0;
    port::PortFlushRx(Port());
    port::PortFlushTx(Port());
    if (!WakeUp()) {
        StoreError(kTextConnectError);
        return 0;
    }
    const auto size = static_cast<int64_t>(st.st_size);
    ReportStatus(name.c_str(), static_cast<int32_t>(size));
    char announce[64];
    // For a 1500-byte A.RAW the command reads receivexmodem, TAB, A.RAW, space, 1500, CR LF.
    std::snprintf(announce, sizeof announce, " %lld\r\n", static_cast<long long>(size));
    if (!Write("receivexmodem\t" + AnnouncedName(name) + announce)) return 0;

    port::XModem x(TransferOptions());
    x.Begin(Port());
    x.SetCancel(&CancelFlag());
    x.SetProgress([&](int64_t sent) { ReportProgress(size ? static_cast<int32_t>(sent * 100 / size) : 100); });
    if (int r = x.SendFile(path); r != port::XModem::kDone) {
        // Sent blocks the collector never took: it did not answer as it should.
        StoreTransferError(r == port::XModem::kFailed ? port::XModem::kTimedOut : r);
        return 0;
    }
    return 1;
}

// Stops at the first failure; files sent before it stay sent. An empty list counts as success.
int32_t PComms::SendFiles(const LocalFileRecord* list) {
    for (const LocalFileRecord* r = list; r; r = r->next)
        if (!SendFile(r->path)) return 0;
    return 1;
}

}  // namespace nerabell::tamsel
