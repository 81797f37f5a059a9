/*
 * Lists, fetches and sends files over a command link with a data collector. PrepareLink
 * synchronises and agrees on a packet size; once connected_ is set it returns at once, until
 * EndOperation clears it. GetDirectory must run before ReceiveFile, because an entry's tag is an
 * index into entries_, which the latest listing filled. A fetched file arrives either as VMX text,
 * read here byte by byte, or by ZModem, which also does the sending. Results are 1 for success and
 * 0 for failure.
 */
#include "nerabell/zbin/bcomms.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/zmodem.h"
#include "nerabell/vmx/vmxblock.h"

namespace nerabell::zbin {

namespace {

constexpr int32_t kBcommsTextFileError = 3005;
constexpr int32_t kBcommsTextComplete = 3013;
constexpr int32_t kTextBadChecksum = 3053;
constexpr int32_t kBcommsTextConnectError = 3062;
constexpr int32_t kBcommsTextNoFiles = 3079;
constexpr uint32_t kTextWarning = 1003;
constexpr uint32_t kTextSkipped = 267;

std::string UpperAscii(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The ZModem class with the library's cancel flag and the protocol's
// progress report.
class ZBinZModem : public port::ZModem {
public:
    explicit ZBinZModem(std::function<void(int64_t, int64_t)> progress) : progress_(std::move(progress)) {
        SetCancel(&CancelFlag());
    }

protected:
    void Progress(int64_t total, int64_t sofar) override {
        if (progress_) progress_(total, sofar);
    }

private:
    std::function<void(int64_t, int64_t)> progress_;
};

}  // namespace

BComms::BComms(const SerialSettings* settings) : ZBinLink(settings) {}

BComms::~BComms() { EndOperation(); }

// Repeats the offer until both sides name the same size. If 1024 is offered and 512 comes back,
// the next round offers 512, and an equal answer settles it. A larger size or 0 ends the
// negotiation. Lost answers and reductions draw on the same retryCount_, while a stopped wait
// gives up at once.
bool BComms::Negotiate() {
    Negotiation mine{kPacketSize, {}};
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        const std::string block = NegotiationBlock(mine);
        if (!WriteAll(block)) return false;
        std::string answer;
        const transport::Io io = ReadNegotiation(Link(), Waits(), ReadWait(), &answer);
        if (io == transport::Io::Stopped) return false;
        if (io != transport::Io::Ok) continue;
        const auto theirs = ParseNegotiation(answer);
        if (theirs->packetSize == mine.packetSize) {
            packetSize_ = mine.packetSize;
            return true;
        }
        if (theirs->packetSize > mine.packetSize || theirs->packetSize == 0) return false;
        mine = *theirs;  // a smaller size: take it and say so
    }
    return false;
}

int32_t BComms::PrepareLink() {
    if (connected_) return 1;
    if (!Port() && !OpenPort()) return 0;
    port::PortFlushTx(Port());
    return Connected(Synchronise() && Negotiate(), kBcommsTextConnectError) ? 1 : 0;
}

// Leaves command mode but not the port, so PrepareLink can connect again without opening it.
// connected_ falls whatever becomes of the end command, and a second call does nothing. The pause
// gives the command time to go out.
int32_t BComms::EndOperation() {
    if (!connected_) return 1;
    connected_ = false;
    SetLinkReady(false);
    port::PortFlushRx(Port());
    port::PortFlushTx(Port());
    const std::string end = CommandBlock(kCmdEnd, 0);
    WriteAll(end);
    port::PortWaitMs(Port(), 500);
    return 1;
}

int32_t BComms::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    // Tags of an earlier listing lose their meaning here, even if this one fails.
    entries_.clear();
    if (!PrepareLink()) return 0;
    if (!Command(kCmdDirectory, 255)) return CancelSet() ? 0 : 1;  // no directory: an empty list
    std::vector<DirectoryEntry> raw;
    for (;;) {
        std::string block;
        if (!ReceiveBlockOf(&block, kZBinEntrySize)) return 0;
        raw.push_back(*ParseDirectoryEntry(block));
        if (raw.back().type == 0) break;
    }
    // tail points at the link to fill next, first the caller's list and then the next field of the
    // last entry, which keeps the order without a special first case. The entries are allocated
    // with new and pass to the caller.
    DeviceFileEntry** tail = list;
    for (const ListedFile& file : ZBinListing(raw)) {
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, file.name.c_str());
        entry->size = file.entry.size;
        entry->iconNumber = file.kind;
        // The index is read before the push, so the first file gets tag 0. It counts the files
        // ZBinListing returns, not the raw directory entries.
        entry->tag = static_cast<int32_t>(entries_.size());
        entries_.push_back(file.entry);
        *tail = entry;
        tail = &entry->next;
    }
    return 1;
}

int32_t BComms::ReceiveByZModem(const std::string& destination, IProgress* progress) {
    ZBinZModem z([this, progress](int64_t total, int64_t sofar) {
        if (total > 0) ReportProgress(static_cast<int32_t>(sofar * 100 / total));
        if (progress) progress->OnProgress(static_cast<ULONG>(sofar));
    });
    z.Begin(Port(), destination);
    const int r = z.ReceiveFiles();
    z.End();
    if (r == port::ZModem::kCancelled) StoreError(kErrAborted);
    else if (r != port::ZModem::kDone) StoreError(kErrCommsData);
    return r == port::ZModem::kDone ? 1 : 0;
}

int32_t BComms::ReceiveFile(DeviceFileEntry* entry) { return ReceiveFile(entry, nullptr); }

int32_t BComms::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    if (entry->tag < 0 || static_cast<size_t>(entry->tag) >= entries_.size()) {
        StoreError(kBcommsTextFileError);
        return 0;
    }
    const DirectoryEntry kept = entries_[static_cast<size_t>(entry->tag)];
    const uint16_t command = FetchCommandOf(kept.type);
    // A type without a fetch command has command 0 and is turned down before Command is called.
    if (!PrepareLink() || command == 0 || !Command(command, kept.number)) return 0;
    if (command == kCmdSendText) {
        const std::string line = std::string(entry->name) + "\r\n";
        if (!port::PortWriteString(Port(), line.c_str())) return 0;
    }
    std::string reply, header;
    if (!ReceiveBlockOf(&reply, kReplySize)) return 0;
    if (ParseReply(reply).value_or(0) == 0) {
        StoreError(kBcommsTextNoFiles);
        return 0;
    }
    // Read to take it off the line; its contents are not used.
    if (!ReceiveBlockOf(&header, kHeaderSize)) return 0;
    if (command == kCmdSendVmx) {
        ReportStatus(entry->localPath, static_cast<int32_t>(kept.records));
        const int32_t done = ReceiveVmxText(entry->localPath, kept.records, progress);
        // The text transfer leaves command mode: connect again.
        const std::string error = ErrorText();
        const int32_t id = ErrorId();
        // connected_ must be cleared first, or PrepareLink would return at once. The error is
        // saved above and put back below because reconnecting can store one of its own.
        EndOperation();
        // Back to command mode also after a cancel: it is held back while
        // connecting again.
        const bool cancelled = CancelSet();
        if (cancelled) ClearCancel();
        PrepareLink();
        if (cancelled) SetCancel();
        StoreError(error.c_str());
        SetErrorId(id);
        return done;
    }
    ReportStatus(entry->localPath, static_cast<int32_t>(entry->size));
    ReportProgress(0);
    int32_t done = ReceiveByZModem(entry->localPath, progress);
    const std::string local = entry->localPath;
    if (done && UpperAscii(std::filesystem::path(entry->name).extension().string()) == ".DAT") {
        // The index file follows, beside the download under the listed
        // (safe) name; both must arrive.
        const std::filesystem::path index = std::filesystem::path(local).parent_path() /
                                            std::filesystem::path(entry->name).replace_extension(".ix2");
        // For "SITE.DAT" fetched to "/pc/a.dat" the index goes to "/pc/SITE.ix2". It comes with a
        // header block of its own, and a failure of either part makes the result 0.
        done = ReceiveBlockOf(&header, kHeaderSize) && ReceiveByZModem(index.string(), progress);
    }
    if (done) ReportProgress(100);
    return done;
}

// Skips the input up to STX and the two bytes after it, then collects bytes into lines and lets
// the writer decide when the transfer has ended.
int32_t BComms::ReceiveVmxText(const std::string& path, uint32_t records, IProgress* progress) {
    const std::string folder = path.find('/') == std::string::npos ? std::string() : path.substr(0, path.rfind('/') + 1);
    // The destination is the pane's choice: it has asked about replacing.
    VmxJobWriter writer(folder, path, false, [](const std::string&) { return true; });
    int silent = 0;
    ULONG bytes = 0;
    // Bounded by the cancel flag and by a silent collector.
    const auto wait = [&]() {
        if (progress) progress->OnProgress(bytes);
        if (CancelSet()) {
            StoreError(kErrAborted);
            return false;
        }
        // Reached when a read brings nothing. With a limit of 5, the fifth silent read would give
        // up.
        if (++silent < kVmxSilentReads) return true;
        StoreError(kErrNoResponse);
        return false;
    };
    uint8_t byte = 0;
    for (;;) {
        if (port::PortReadByte(Port(), &byte)) {
            ++bytes;
            if (byte == kVmxStx) break;
        } else if (!wait()) {
            return 0;
        }
    }
    uint8_t lineEnd[2];
    bytes += static_cast<ULONG>(std::max(0, port::PortRead(Port(), lineEnd, 2)));
    std::string line;
    int32_t lines = 0;
    for (;;) {
        if (!port::PortReadByte(Port(), &byte)) {
            if (!wait()) return 0;
            continue;
        }
        silent = 0;
        ++bytes;
        line += static_cast<char>(byte);
        if (byte != '\n') {
            // Bounds the memory taken when no line feed arrives.
            if (line.size() > kVmxLineBuffer) {
                StoreError(kErrCommsData);
                return 0;
            }
            continue;
        }
        ++lines;
        // The trailer is one line more than the records listed.
        if (records) ReportProgress(static_cast<int32_t>(std::min<int64_t>(100, int64_t{lines} * 100 / records)));
        const VmxJobWriter::Result result = writer.Line(line);
        line.clear();
        if (progress) progress->OnProgress(bytes);
        // Tested after the writer has had the whole line and before its verdict: a Cancel during
        // the last line gives 0 even when the checksum was right.
        if (CancelSet()) {
            StoreError(kErrAborted);
            return 0;
        }
        switch (result) {
            case VmxJobWriter::Result::More:
                continue;
            case VmxJobWriter::Result::Verified:
                // Success also stores a text, and ReceiveFile carries it across the reconnection.
                StoreError(kBcommsTextComplete);
                return 1;
            case VmxJobWriter::Result::BadChecksum:
                StoreError(kTextBadChecksum);
                return 0;
            case VmxJobWriter::Result::FileError:
                StoreError((LoadText(kBcommsTextFileError) + " " + writer.Error() + ".").c_str());
                return 0;
            case VmxJobWriter::Result::LineTooLong:
                StoreError(kErrCommsData);
                return 0;
        }
    }
}

int32_t BComms::SendFile(const char* path) {
    const std::filesystem::path p(path);
    const std::string ext = UpperAscii(p.extension().string());
    std::error_code ec;
    const auto length = std::filesystem::file_size(p, ec);
    if (ec) {
        StoreError(kBcommsTextFileError);
        return 0;
    }
    // The header block announces name, length and type before ZModem starts. The collector must
    // already have been given kCmdReceiveFiles, as SendFiles does.
    const FileHeader h{HeaderNameOf(p.filename().string()), static_cast<uint32_t>(length),
                       static_cast<uint16_t>(ext == ".FCS" ? kTypeFcs : kTypeText)};
    const std::string block = FileHeaderBlock(h);
    if (!SendBlockOf(block)) return 0;
    ReportStatus(path, static_cast<int32_t>(length));
    ReportProgress(0);
    ZBinZModem z([this](int64_t total, int64_t sofar) {
        if (total > 0) ReportProgress(static_cast<int32_t>(sofar * 100 / total));
    });
    z.Begin(Port(), {});
    const int r = z.SendFiles({p});  // the class sends the base name only
    z.End();
    ReportProgress(100);
    if (r != port::ZModem::kDone) StoreError(r == port::ZModem::kCancelled ? kErrAborted : kErrCommsData);
    return r == port::ZModem::kDone ? 1 : 0;
}

int32_t BComms::SendFiles(const LocalFileRecord* list) {
    std::vector<std::string> paths;
    for (const LocalFileRecord* r = list; r; r = r->next) {
        // Sorted out before the link is touched, without regard to case. A file of another kind
        // costs a notice, not the whole run.
        const std::string ext = UpperAscii(std::filesystem::path(r->path).extension().string());
        if (ext == ".FCS" || ext == ".XFM") {
            paths.push_back(r->path);
            continue;
        }
        char text[kMaxDevicePath + 128];
        std::snprintf(text, sizeof text, LoadText(kTextSkipped).c_str(), r->path);
        AskInGroup(Prompt(), LoadText(kTextWarning), {text}, prompt::kOk);
    }
    // Nothing left to send is a success, and no connection is made for it.
    if (paths.empty()) return 1;
    // The command announces how many files follow, so the first failure ends the operation rather
    // than leaving one out.
    if (!PrepareLink() || !Command(kCmdReceiveFiles, static_cast<uint16_t>(paths.size()))) return 0;
    for (const std::string& path : paths)
        if (!SendFile(path.c_str())) return 0;
    return 1;
}

}  // namespace nerabell::zbin
