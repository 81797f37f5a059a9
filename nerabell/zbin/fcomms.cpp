/*
 * Lists, receives and sends the collector's files as acknowledged blocks on top of ZBinLink.
 * GetDirectory, ReceiveFile and SendFiles each call PrepareLink, which synchronises and
 * negotiates, before giving their command. GetDirectory fills entries_, and ReceiveFile finds its
 * file there through the entry's tag, so a listing has to come first. SendFile gives no command
 * itself and depends on SendFiles having announced the file count. The negotiated blockSize_ caps
 * incoming data blocks and sets the length of outgoing ones.
 */
#include "nerabell/zbin/fcomms.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "nerabell/objects/cancelflag.h"

namespace nerabell::zbin {

namespace {

constexpr int32_t kFcommsTextFileError = 3005;
constexpr int32_t kFcommsTextConnectError = 3062;
constexpr int32_t kTextNoRemoteFile = 3077;
constexpr int32_t kTextInvalidName = 3078;
constexpr int32_t kFcommsTextNoFiles = 3079;
constexpr int32_t kTextCrcError = 3113;
constexpr const char* kModelText = "Vexmor/31 (FCodes)";
// The second model text, cut to the block's 21-byte field.
constexpr const char* kSecondModelText = "Vexmor/31 FCodes (Bin";

// Closes the file on the early returns. The result of fclose is dropped here, so the success path
// closes by hand to see it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

FComms::FComms(const SerialSettings* settings) : ZBinLink(settings) {}

// Has to be called at this level, because a virtual call from the base destructor would no longer
// reach this override.
FComms::~FComms() { EndOperation(); }

// Offers one fixed size on each attempt: 2048 up to 9600 baud, 1024 above that or without
// settings. Only an answer repeating exactly that size is accepted; a different size or a failed
// read uses up an attempt, while a stop or failed write ends the negotiation at once.
bool FComms::Negotiate() {
    const auto size = static_cast<uint16_t>(Settings() && Settings()->baud <= 9600 ? 2048 : 1024);
    Negotiation mine{size, kModelText};
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        if (!WriteAll(NegotiationBlock(mine))) return false;
        std::string answer;
        const transport::Io io = ReadNegotiation(Link(), Waits(), ReadWait(), &answer);
        if (io == transport::Io::Stopped) return false;
        if (io == transport::Io::Ok && ParseNegotiation(answer)->packetSize == size) {
            blockSize_ = size;
            return true;
        }
        mine.modelText = kSecondModelText;
    }
    return false;
}

int32_t FComms::PrepareLink() {
    if (connected_) return 1;
    if (!Port() && !OpenPort()) return 0;
    port::PortFlushTx(Port());
    return Connected(Synchronise(200) && Negotiate(), kFcommsTextConnectError) ? 1 : 0;
}

// Clears connected_ before anything else, so a second call, such as the destructor's after an
// explicit one, returns at once. The result of the final write is ignored.
int32_t FComms::EndOperation() {
    if (!connected_) return 1;
    connected_ = false;
    SetLinkReady(false);
    port::PortWaitMs(Port(), 1000);
    port::PortFlushRx(Port());
    port::PortFlushTx(Port());
    WriteAll(CommandBlock(kCmdFeatureEnd, 0));
    return 1;
}

int32_t FComms::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    entries_.clear();
    if (!PrepareLink()) return 0;
    // A refused command gives an empty list and still returns 1; only a failed link returns 0.
    if (!Command(kCmdDirectory, 255)) return 1;
    DeviceFileEntry** tail = list;
    for (;;) {
        std::string block;
        if (!ReceiveBlockOf(&block, kFeatureEntrySize)) break;  // the list so far
        const DirectoryEntry e = *ParseDirectoryEntry(block);
        if (e.type == 0) break;
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, (SanitisedName(e.name) + FeatureExtensionOf(e.type)).c_str());
        entry->size = e.size;
        // Taken before the push_back, so the first entry gets tag 0 and each tag indexes its own
        // element of entries_. The kept entry holds the name as received, which ReceiveFile needs,
        // not the sanitised one.
        entry->tag = static_cast<int32_t>(entries_.size());
        entries_.push_back(e);
        *tail = entry;
        tail = &entry->next;
    }
    return 1;
}

bool FComms::ReceiveOne(std::FILE* out, IProgress* progress, uint32_t* received) {
    std::string block;
    if (!ReceiveBlockOf(&block, kHeaderSize)) return false;
    const FileHeader header = *ParseFileHeader(block);
    ReportStatus(header.name.c_str(), static_cast<int32_t>(header.size));
    uint32_t got = 0;
    while (got < header.size) {
        if (CancelSet()) {
            StoreError(kErrAborted);
            return false;
        }
        std::string head;
        // A block longer than the negotiated size, or past the file's end,
        // is refused rather than read.
        const auto sound = [&](const uint8_t* b, int32_t n) {
            auto h = ParseDataHeader(std::string_view(reinterpret_cast<const char*>(b), static_cast<size_t>(n)));
            // A length of 0 would never advance `got`, so the loop could not end. The last test
            // keeps `got` from passing the file size: with 1200 bytes announced and 1024 received,
            // a block of 512 is refused because only 176 remain.
            return h && h->length > 0 && h->length <= blockSize_ && h->length <= header.size - got;
        };
        if (!ReceiveBlockOf(&head, kDataHeaderSize, sound)) return false;
        const DataHeader dh = *ParseDataHeader(head);
        std::string data;
        // The data is written only once its CRC matches; a damaged block is
        // refused and sent again by the collector.
        const auto matches = [&](const uint8_t* b, int32_t n) {
            return DataMatches(dh, std::string_view(reinterpret_cast<const char*>(b), static_cast<size_t>(n)));
        };
        if (!ReceiveBlockOf(&data, dh.length, matches)) {
            StoreError(kTextCrcError);
            return false;
        }
        if (std::fwrite(data.data(), 1, data.size(), out) != data.size()) {
            StoreError(kFcommsTextFileError);
            return false;
        }
        got += dh.length;
        *received += dh.length;
        if (progress) progress->OnProgress(*received);
        // Widened to 64 bits because `got` * 100 would overflow 32 bits from about 43 million
        // bytes. The loop runs only while `got` is below the size, so the divisor is not zero.
        ReportProgress(static_cast<int32_t>(uint64_t{got} * 100 / header.size));
    }
    return true;
}

int32_t FComms::ReceiveFile(DeviceFileEntry* entry) { return ReceiveFile(entry, nullptr); }

int32_t FComms::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    if (entry->tag < 0 || static_cast<size_t>(entry->tag) >= entries_.size()) {
        StoreError(kFcommsTextFileError);
        return 0;
    }
    const DirectoryEntry kept = entries_[static_cast<size_t>(entry->tag)];
    uint16_t command = kept.type == kTypeText || kept.type == kTypeRaw ? kCmdSendText
                       : kept.type == kTypeFcs                         ? kCmdSendFeatureCodes
                                                                        : kCmdSendDat;
    const std::string name = "\\" + kept.name + "\r\n";
    // For text the parameter is the length of the backslash and name without the CR LF: "AB" makes
    // a 5-byte string and a parameter of 3. Other types, raw included, pass their directory
    // number.
    const uint16_t parameter = kept.type == kTypeText ? static_cast<uint16_t>(name.size() - 2) : kept.number;
    if (!PrepareLink() || !Command(command, parameter)) return 0;
    if (command == kCmdSendText && !SendBlockOf(name)) {
        StoreError(ReplyByte() == kCan ? kTextNoRemoteFile : kTextInvalidName);
        return 0;
    }
    std::string reply;
    if (!ReceiveBlockOf(&reply, kReplySize)) return 0;
    // A reply that can't be parsed counts as no files. The local file is opened only after this
    // check, so a refusal does not truncate an existing one.
    const uint16_t files = ParseReply(reply).value_or(0);
    if (files == 0) {
        StoreError(kFcommsTextNoFiles);
        return 0;
    }
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(entry->localPath, "wb"));
    if (!out) {
        StoreError(kFcommsTextFileError);
        return 0;
    }
    uint32_t received = 0;
    for (uint16_t i = 0; i < files; ++i)
        if (!ReceiveOne(out.get(), progress, &received)) return 0;
    // Buffered data may fail to reach the disk only at the close, so its result decides success.
    // The release keeps FileCloser from closing the file twice.
    if (std::fclose(out.release()) != 0) {
        StoreError(kFcommsTextFileError);
        return 0;
    }
    return 1;
}

int32_t FComms::SendFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        StoreError(kFcommsTextFileError);
        return 0;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The name sent comes from the file's first 25 bytes, not its path. When it is empty the
    // header goes out without one, and the path's file name serves only the status text.
    const std::string name = FeatureCodeName(std::string_view(bytes).substr(0, 25));
    const std::string header = FileHeaderBlock({name, static_cast<uint32_t>(bytes.size()), kTypeFcs});
    const size_t block = blockSize_ ? blockSize_ : 1024;
    if (!SendBlockOf(header) || CancelSet()) return 0;
    ReportStatus(name.empty() ? std::filesystem::path(path).filename().c_str() : name.c_str(),
                 static_cast<int32_t>(bytes.size()));
    size_t sent = 0;
    while (sent < bytes.size()) {
        // substr shortens the last piece by itself: 2500 bytes in blocks of 1024 go as 1024, 1024
        // and 452.
        const std::string_view data = std::string_view(bytes).substr(sent, block);
        if (CancelSet() || !SendBlockOf(DataHeaderBlock(data)) || !SendBlockOf(std::string(data))) {
            if (CancelSet()) StoreError(kErrAborted);
            return 0;
        }
        sent += data.size();
        ReportProgress(static_cast<int32_t>(sent * 100 / bytes.size()));
    }
    // The collector takes the header once more after a complete file; it
    // stops acknowledging it when it has what it wants (bounded here).
    for (int i = 0; i < kMaxTrailingHeaders && SendBlockOf(header); ++i) {
    }
    return 1;
}

int32_t FComms::SendFiles(const LocalFileRecord* list) {
    uint16_t count = 0;
    // The list is walked twice because the command must carry the count before the first file goes
    // out.
    for (const LocalFileRecord* r = list; r; r = r->next) ++count;
    if (!PrepareLink() || !Command(kCmdReceiveFiles, count)) return 0;
    for (const LocalFileRecord* r = list; r; r = r->next) {
        if (CancelSet()) {
            StoreError(kErrAborted);
            return 0;
        }
        if (!SendFile(r->path)) return 0;
    }
    return 1;
}

}  // namespace nerabell::zbin
