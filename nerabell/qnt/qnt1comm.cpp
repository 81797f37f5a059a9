/*
 * Works a receiver's memory card over a serial port with dot commands: a text line ended by a
 * carriage return goes out, and one line of hexadecimal pairs comes back. SendDotCommand carries
 * each exchange, using ReadHexReply and DecodeHexReply, and the two Parse functions turn decoded
 * bytes into directory entries and card status. Operations run between Open, which enters command
 * mode, and Close, which leaves it; `commandMode_` remembers the state between calls. Most replies
 * begin with a status byte where 0 is success, but ".DRDY" answers 1 when ready.
 */
#include "nerabell/qnt/qnt1comm.h"

#include <cstdio>
#include <memory>

#include "classlib/base/bytefield.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/texts.h"
#include "nerabell/qnt/qntrecordparser.h"
#include "platform/os/hexdigits.h"
#include "platform/protocol/linkio.h"

namespace nerabell {

namespace {

// These limits are in decoded bytes; the line itself holds two characters for each.
constexpr size_t kShortReply = 10;
constexpr size_t kReadyReply = 504;
constexpr size_t kDirReply = 1024;
constexpr size_t kStatusReply = 255;
// Data, the status byte and the receiver's last byte.
constexpr size_t kUploadReply = kQntUploadBlock + 2;
// More ".DIR 1" pages than a card can hold files mean a receiver that
// never stops saying "more".
constexpr int kMaxDirPages = 256;
// Empty ".UPLD" replies in a row before the download gives up.
constexpr int kMaxEmptyBlocks = 20;
constexpr uint32_t kQnt1TextWarning = 1003;
constexpr uint32_t kTextBadData = 3093;

}  // namespace

// "01FF" gives the bytes 1 and 255. After NotHex, `bytes` may still hold the pairs before the bad
// one, so use it only on Ok.
HexReply DecodeHexReply(std::string_view chars, size_t maximum, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (chars.size() % 2 != 0)
        return HexReply::NotHex;
    if (chars.size() / 2 > maximum)
        return HexReply::TooLong;
    for (size_t i = 0; i < chars.size(); i += 2) {
        const int byte = os::HexByte(chars[i], chars[i + 1]);
        if (byte < 0)
            return HexReply::NotHex;
        bytes->push_back(static_cast<uint8_t>(byte));
    }
    return HexReply::Ok;
}

HexReply ReadHexReply(transport::ByteTransport& link, transport::WaitContext& waits, size_t maximum,
                      transport::Millis wait, std::vector<uint8_t>* bytes, transport::Io* io) {
    bytes->clear();
    std::string chars;
    bool full = false;
    // Two characters a byte; a reply longer than its buffer is refused
    // rather than cut, so a status is never taken from data.
    *io = protocol::ReadLine(link, waits, '\r', 2 * maximum + 4, wait, &chars, &full);
    if (*io != transport::Io::Ok)
        return HexReply::Missing;
    if (full)
        return HexReply::TooLong;
    // Drops what comes before the first hexadecimal digit. A line without one becomes empty and
    // decodes as Ok with no bytes, which is why callers test for an empty reply before they look
    // at its first byte.
    chars.erase(0, std::min(chars.size(), chars.find_first_of("0123456789ABCDEFabcdef")));
    return DecodeHexReply(chars, maximum, bytes);
}

// Appends a page's entries at `*tail` and moves it on, so the next page continues the same list;
// the caller owns the entries. Returns true only if another page follows, and that flag is read
// only when every slot is filled, since an empty or missing slot ends the directory.
bool ParseQntDirectory(const std::vector<uint8_t>& reply, int32_t* kind, DeviceFileEntry*** tail) {
    for (size_t i = 0; i < kQntDirEntries; ++i) {
        const size_t at = i * kQntDirEntry;
        if (at + kQntDirEntry > reply.size() || reply[at] == 0)
            return false;
        // An unknown letter keeps the kind of the entry before, even from the page before, as
        // `kind` belongs to the caller.
        if (const int32_t k = KindOfLetter(reply[at + 7]))
            *kind = k;
        std::string name(reinterpret_cast<const char*>(&reply[at]), 7);
        name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
        // Card names are filled with '*' to seven characters: "ROAD***" is shown as "ROAD" and its
        // extension. Qnt1CardName puts the filling back.
        while (!name.empty() && name.back() == '*')
            name.pop_back();
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, (name + ExtensionOfKind(*kind)).c_str());
        entry->size = bytefield::GetLE<uint32_t>(&reply[at + 9]);
        entry->tag = *kind;
        **tail = entry;
        *tail = &entry->next;
    }
    return reply.size() > kQntDirMoreFlag && reply[kQntDirMoreFlag] == 1;
}

bool ParseQnt1CardStatus(const std::vector<uint8_t>& reply, QntCardStatus* status) {
    // The free-bytes field ends at byte 7, so a shorter reply cannot be decoded.
    if (reply.size() < 8)
        return false;
    const uint32_t code = bytefield::GetLE<uint16_t>(&reply[0]);
    // The code counts units of 256 bytes, and 1 K is added: 252 gives (64512 + 1024) / 1024 = 64.
    status->sizeK = static_cast<int32_t>((code * 256 + 1024) / 1024);
    status->writeProtected = (reply[2] & 0x08) != 0;
    status->batteryLow = (reply[2] & 0x01) != 0;
    status->type = (reply[2] & 0x40) ? "EPROM Card" : "SRAM Card";
    status->freeBytes = bytefield::GetLE<uint32_t>(&reply[4]);
    return true;
}

// The way back from a displayed name to the card's: the part before the first dot, filled with '*'
// to seven, then the kind's letter. An empty or longer name, or a kind without a letter, is
// refused and leaves `out` alone.
bool Qnt1CardName(const std::string& displayed, int32_t kind, std::string* out) {
    std::string name = displayed.substr(0, displayed.find('.'));
    const char letter = LetterOfKind(kind);
    if (name.empty() || name.size() > 7 || !letter)
        return false;
    name.resize(7, '*');
    *out = name + letter;
    return true;
}

QNT1Comm::QNT1Comm(const SerialSettings* settings) : QntCardComm(settings) { SetReadTimeout(kReadTimeoutMs); }

// The port closes with the object; the model's Disconnect leaves the
// command state first.
QNT1Comm::~QNT1Comm() = default;

// Returns 1 once the line is sent and, if `reply` is given, a sound reply has been read. If Cancel
// is already set it returns 0 without storing an error, so a caller that wants one must store it.
int32_t QNT1Comm::SendDotCommand(const std::string& text, std::vector<uint8_t>* reply, size_t maximum) {
    if (CancelSet())
        return 0;
    // Leftovers of an earlier reply would otherwise be read as the answer to this command.
    port::PortFlushRx(Port());
    const std::string line = text + "\r";
    if (port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(line.data()), static_cast<int32_t>(line.size())) !=
        static_cast<int32_t>(line.size())) {
        StoreErrorCode(kErrSend);
        return 0;
    }
    // The receiver's time to take the line; a Cancel ends it.
    port::PortWaitMs(Port(), 200, Waits());
    if (CancelSet()) {
        StoreErrorCode(kErrAborted);
        return 0;
    }
    if (!reply)
        return 1;
    transport::Io io = transport::Io::Failed;
    switch (ReadHexReply(Link(), Waits(), maximum, ReadWait(), reply, &io)) {
    case HexReply::Ok:
        return 1;
    case HexReply::Missing:
        // Stopped means the wait was broken off, not that the receiver was silent.
        StoreErrorCode(io == transport::Io::Stopped ? kErrAborted : kErrNoResponse);
        return 0;
    default:
        // The rest of a bad or overlong reply must not run into the next one.
        port::PortFlushRx(Port());
        StoreErrorCode(kErrCommsData);
        return 0;
    }
}

// Does nothing when command mode is already on, so operations can call it freely. When it fails,
// the port is closed again and `commandMode_` stays false.
int32_t QNT1Comm::Open() {
    if (commandMode_)
        return 1;
    std::vector<uint8_t> reply;
    // ".CMD" is sent without reading a reply; the answer to ".DRDY" shows whether the receiver is
    // there and ready.
    if (!OpenPort() || !SendDotCommand(".CMD", nullptr, 0) || !SendDotCommand(".DRDY", &reply, kReadyReply)) {
        ClosePort();
        StoreErrorCode(CancelSet() ? kErrAborted : kErrConnect);
        return 0;
    }
    if (!reply.empty() && reply[0] == 1) {
        commandMode_ = true;
        return 1;
    }
    ClosePort();
    // Anything but 1 is the receiver's own error code and is stored as it came.
    StoreErrorCode(reply.empty() ? kErrNoResponse : reply[0]);
    return 0;
}

int32_t QNT1Comm::Close() {
    if (!commandMode_)
        return 1;
    std::vector<uint8_t> reply;
    // If ".ECMD" fails, or Cancel keeps it from being sent, the port stays open and the mode stays
    // set: a later Close sends it again, and a later Open goes on in the same session.
    if (!SendDotCommand(".ECMD", &reply, kShortReply))
        return 0;
    ClosePort();
    commandMode_ = false;
    if (reply.empty() || reply[0] != 0) {
        StoreErrorCode(reply.empty() ? kErrNoResponse : reply[0]);
        return 0;
    }
    return 1;
}

// Runs a command whose reply is only a status byte, with Open and Close around it.
int32_t QNT1Comm::StatusCommand(const std::string& text) {
    if (!Open())
        return 0;
    std::vector<uint8_t> reply;
    if (!SendDotCommand(text, &reply, kShortReply))
        return 0;
    const int32_t status = reply.empty() ? kErrNoResponse : reply[0];
    const int32_t closed = Close();
    // Stored after Close, so the command's own error stands and not one from closing.
    if (status != 0) {
        StoreErrorCode(status);
        return 0;
    }
    return closed;
}

int32_t QNT1Comm::SetProtection(bool on) { return StatusCommand(std::string(".PROTECT ") + (on ? 'S' : 'R')); }

int32_t QNT1Comm::FormatCard() { return StatusCommand(".INIT"); }

int32_t QNT1Comm::Delete(const char* name) {
    // The receiver knows its files by their card names, as for ".OPEN".
    std::string cardName;
    if (!name || !Qnt1CardName(name, KindOfName(name), &cardName)) {
        StoreError(kErrCommsData);
        return 0;
    }
    return StatusCommand(".DEL " + cardName);
}

// Collects the pages into one list, ".DIR 0" for the first and ".DIR 1" for those after it. A
// failed page frees the list, but if only Close fails the result is 0 while `*list` still holds
// the entries, which the caller must free.
int32_t QNT1Comm::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    if (!Open())
        return 0;
    DeviceFileEntry** tail = list;
    int32_t kind = 0;
    std::vector<uint8_t> reply;
    const char* command = ".DIR 0";
    for (int page = 0;; ++page) {
        // The page limit is tested first, so page 257 is never asked for.
        if (page == kMaxDirPages || !SendDotCommand(command, &reply, kDirReply)) {
            FreeDeviceFileList(*list);
            *list = nullptr;
            if (page == kMaxDirPages)
                StoreErrorCode(kErrCommsData);
            return 0;
        }
        if (!ParseQntDirectory(reply, &kind, &tail))
            break;
        command = ".DIR 1";
    }
    return Close();
}

int32_t QNT1Comm::GetCardStatus(QntCardStatus* status) {
    if (!Open())
        return 0;
    std::vector<uint8_t> reply;
    if (!SendDotCommand(".CARDSTAT", &reply, kStatusReply))
        return 0;
    const bool decoded = ParseQnt1CardStatus(reply, status);
    const int32_t closed = Close();
    if (!decoded) {
        StoreErrorCode(kErrNoResponse);
        return 0;
    }
    return closed;
}

// Downloads one file to `entry->localPath`, block by block. `status` carries the outcome past the
// loop: 1 is a finished file, and each failure stores its error and leaves another value. A failed
// download does not remove what was already written.
int32_t QNT1Comm::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    const int32_t kind = entry->tag;
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));
    if (!Open())
        return 0;
    std::vector<uint8_t> reply;
    std::string cardName;
    // Open asks this only when it enters command mode, so readiness is asked again for a session
    // already open.
    if (!SendDotCommand(".DRDY", &reply, kReadyReply))
        return 0;
    if (reply.empty() || reply[0] != 1) {
        // Not ready: nothing the receiver would send now can be trusted.
        const int32_t code = reply.empty() ? kErrNoResponse : reply[0];
        Close();
        StoreErrorCode(code);
        return 0;
    }
    if (!Qnt1CardName(entry->name, kind, &cardName)) {
        Close();
        StoreError(kErrCommsData);
        return 0;
    }
    if (!SendDotCommand(".OPEN " + cardName, &reply, kReadyReply))
        return 0;
    if (reply.empty() || reply[0] != 0) {
        const int32_t code = reply.empty() ? kErrNoResponse : reply[0];
        // Close may store an error of its own; storing the code after it keeps the reason for the
        // failure.
        Close();
        StoreErrorCode(code);
        return 0;
    }
    // The pointer closes the file on whichever return is taken.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(entry->localPath, "wb"), &std::fclose);
    if (!file) {
        StoreFileError();
        Close();
        return 0;
    }
    QNTRecordParser parser;
    bool ask = true, kept = false;
    int status = 0, empty = 0;
    uint32_t received = 0;
    char command[16];
    std::snprintf(command, sizeof command, "%s %05d", ".UPLD ", kQntUploadBlock);
    // A listed size of 0 still gets one block, so that the receiver's status is read.
    while (received < entry->size || entry->size == 0) {
        port::PumpMessages();
        if (CancelSet()) {
            StoreError(kErrAborted);
            status = 0;
            break;
        }
        if (!SendDotCommand(command, &reply, kUploadReply)) {
            status = 0;
            break;
        }
        if (reply.size() < 2) {
            StoreErrorCode(kErrCommsData);
            status = 0;
            break;
        }
        const size_t data = reply.size() - 2;
        // The last two bytes are not data: 12 bytes are 10 of data, the status at index 10 and a
        // closing byte. 0 means more follows, 1 the end, anything higher an error code.
        status = reply[reply.size() - 2];
        if (status > 1) {
            StoreErrorCode(status);
            break;
        }
        // Bytes past the listed size are dropped: with 900 of 1000 received, a block of 300 adds
        // 100.
        const size_t keep = std::min<size_t>(data, entry->size - received);
        if (kind == kKindQnt) {
            if (!parser.Feed(reply.data(), keep, file.get())) {
                if (parser.WriteFailed()) {
                    StoreFileError();
                    status = 0;
                    break;
                }
                // Records that do not parse are put to the user once; the cleared flag tells
                // Finish so. OK ends the download with what was stored, and `kept` then exempts it
                // from the length check below.
                ask = false;
                const HRESULT answer = AskInGroup(Prompt(), LoadText(kQnt1TextWarning), {LoadText(kTextBadData)},
                                                  prompt::kOk | prompt::kCancel);
                if (answer == kAnswerOk) {
                    status = 1;
                    kept = true;
                } else {
                    StoreError(kErrCommsData);
                    status = 0;
                }
                break;
            }
        } else if (keep && std::fwrite(reply.data(), 1, keep, file.get()) != keep) {
            StoreFileError();
            status = 0;
            break;
        }
        received += static_cast<uint32_t>(keep);
        if (progress)
            progress->OnProgress(received);
        // The product needs 64 bits: times 100, a 32-bit count would overflow from about 43
        // million bytes.
        ReportProgress(entry->size ? static_cast<int32_t>(uint64_t{received} * 100 / entry->size) : 100);
        if (status == 1 || entry->size == 0)
            break;
        // Only empty blocks in a row count towards the limit; one with data starts the count
        // again.
        if (data == 0 && ++empty >= kMaxEmptyBlocks) {
            StoreErrorCode(kErrNoResponse);
            status = 0;
            break;
        }
        if (data != 0)
            empty = 0;
    }
    if (status == 1 && !kept && received != entry->size) {
        // The receiver ended before the listed size: not the whole file.
        StoreErrorCode(kErrCommsData);
        status = 0;
    }
    // Comes before the flush, as Finish is handed the file too.
    if (status == 1 && kind == kKindQnt && !parser.Finish(file.get(), ask, Prompt())) {
        if (parser.WriteFailed())
            StoreFileError();
        else
            StoreError(kErrCommsData);
        status = 0;
    }
    // Buffered data may fail to reach the disk only here, for example when it is full. The status
    // test keeps an earlier error from being replaced.
    if (std::fflush(file.get()) != 0 && status == 1) {
        StoreFileError();
        status = 0;
    }
    file.reset();
    const int32_t closed = Close();
    return status == 1 && closed ? 1 : 0;
}

}  // namespace nerabell
