/*
 * Turns each card operation into pairs of request and reply frames over the serial port. An
 * operation calls Open, which opens the port if needed and sends the begin command, runs its own
 * commands through CardTransaction and then calls Close. CardTransaction sends a built frame and
 * reads the answer, which ParseCardReply checks before its data is handed out. The name and
 * directory functions translate between the receiver's padded names and displayed names that start
 * with an area letter. Errors are kept in the object, so the order of Close and of storing an
 * error decides which one remains.
 */
#include "nerabell/qnt/qnt2comm.h"

#include <cstdio>
#include <memory>

#include "classlib/base/bytefield.h"
#include "nerabell/objects/cancelflag.h"
#include "platform/protocol/checksum.h"

namespace nerabell {

namespace {

constexpr uint8_t kStx = 0x02, kEtx = 0x03;
// Bytes before the data: STX, two fixed bytes, the command code and two length bytes. The length
// therefore sits at offset 4 and the data starts at 6.
constexpr size_t kHeader = 6;
constexpr size_t kDirPage = 209;
// Index of the byte behind 16 entries of 13 bytes: 16 * 13 = 208.
constexpr size_t kLastPageFlag = 208;
// Bytes skipped while looking for a reply's STX before giving up.
constexpr int kMaxSkipped = 4096;
// More pages than an area can hold files: a receiver that never ends.
constexpr int kMaxPages = 256;

// The area mark of a listed file: set for the card.
bool OnCard(const DeviceFileEntry& entry) { return entry.modelData2[0] != 0; }

uint8_t FrameSum(std::string_view bytes) {
    return checksum::Sum8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

std::string BuildCardFrame(uint8_t code, std::string_view data) {
    std::string frame;
    frame += static_cast<char>(kStx);
    frame += static_cast<char>(0x89);
    frame += static_cast<char>(0x05);
    std::string body;
    body += static_cast<char>(code);
    // The length goes low byte first and counts four more than the data; the sum covers code,
    // length and data but not the three leading bytes. With code 0xB0 and no data the body is B0
    // 04 00, its sum B4 and the whole frame 02 89 05 B0 04 00 B4 03.
    const auto length = static_cast<uint16_t>(data.size() + 4);
    body += static_cast<char>(length & 0xFF);
    body += static_cast<char>(length >> 8);
    body += data;
    frame += body;
    frame += static_cast<char>(FrameSum(body));
    frame += static_cast<char>(kEtx);
    return frame;
}

CardReply ParseCardReply(std::string_view frame, uint8_t* code, std::string* data) {
    if (frame.size() < kHeader || static_cast<uint8_t>(frame[0]) != kStx)
        return CardReply::Short;
    const uint16_t length = bytefield::GetLE<uint16_t>(frame.data() + 4);
    // A length under 4 must be caught first, because length - 4u is unsigned and would wrap to a
    // huge value.
    if (length < 4 || length - 4u > kQnt2MaxReplyData)
        return CardReply::BadLength;
    *code = static_cast<uint8_t>(frame[3]);
    // A refusal is recognised by its code alone, before the size and the sum are looked at, and
    // leaves *data untouched.
    if (*code == kQnt2Refused)
        return CardReply::Refused;
    const size_t dataLength = length - 4u;
    if (frame.size() < kHeader + dataLength + 2)
        return CardReply::Short;
    if (FrameSum(frame.substr(3, 3 + dataLength)) != static_cast<uint8_t>(frame[kHeader + dataLength]))
        return CardReply::BadSum;
    data->assign(frame.substr(kHeader, dataLength));
    return CardReply::Ok;
}

bool ParseQnt2CardStatus(std::string_view reply, QntCardStatus* status) {
    if (reply.size() < 9)
        return false;
    // Each code is four times the kilobytes less 2, such as 8 * 4 - 2 = 30. A code outside the
    // table leaves sizeK at 0, and the reply is rejected.
    static constexpr struct {
        uint16_t code;
        int32_t kilobytes;
    } kSizes[] = {{30, 8}, {62, 16}, {126, 32}, {254, 64}, {510, 128}, {1022, 256}, {2046, 512}, {4094, 1024}};
    const uint16_t code = bytefield::GetLE<uint16_t>(reply.data());
    const auto flags = static_cast<uint8_t>(reply[2]);
    if (!(flags & 0x02) || reply[8] != 0)
        return false;
    status->sizeK = 0;
    for (const auto& size : kSizes)
        if (size.code == code)
            status->sizeK = size.kilobytes;
    if (status->sizeK == 0)
        return false;
    status->writeProtected = (flags & 0x08) != 0;
    status->batteryLow = (flags & 0x01) != 0;
    status->type = (static_cast<uint8_t>(reply[3]) & 0x40) ? "EPROM" : "SRAM";
    status->freeBytes = bytefield::GetLE<uint32_t>(reply.data() + 4);
    return true;
}

bool Qnt2CardName(const std::string& displayed, std::string* out) {
    if (displayed.empty() || (displayed[0] != 'C' && displayed[0] != 'R'))
        return false;
    const bool card = displayed[0] == 'C';
    // Takes what stands between the area letter and the first dot. For "CDATA1.QNT" the dot is at
    // 6, so 5 characters from index 1 give "DATA1", and the result is "DATA1**Z" with a NUL behind
    // it.
    const std::string name = displayed.substr(1, displayed.find('.') == std::string::npos
                                                     ? std::string::npos
                                                     : displayed.find('.') - 1);
    // A card name needs a known extension, since kind 0 has no letter and the name is then
    // refused. A name in the receiver's memory takes a blank whatever its extension.
    const char letter = card ? LetterOfKind(KindOfName(displayed)) : ' ';
    if (name.empty() || name.size() > 7 || !letter)
        return false;
    *out = name;
    out->resize(7, card ? '*' : ' ');
    *out += letter;
    *out += '\0';
    return true;
}

bool ParseQnt2Directory(std::string_view page, char area, int32_t* kind, DeviceFileEntry*** tail) {
    const bool card = area == 'C';
    for (size_t i = 0; i < 16; ++i) {
        const size_t at = i * 13;
        if (at + 13 > page.size() || page[at] == 0)
            break;
        // Files in the receiver's memory are listed as QN2 without a look at their letter. On the
        // card an unknown letter leaves *kind as an earlier entry set it, also across pages,
        // because ListArea passes the same variable each time.
        if (!card)
            *kind = kKindQn2;
        else if (const int32_t k = KindOfLetter(static_cast<uint8_t>(page[at + 7])))
            *kind = k;
        std::string name(page.substr(at, 7));
        // The 7-byte field ends at its first NUL, if any, and then loses its padding: "ABC****"
        // with letter Z on the card is shown as "CABC.QNT".
        name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
        while (!name.empty() && (name.back() == '*' || name.back() == ' '))
            name.pop_back();
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, (std::string(1, area) + name + ExtensionOfKind(*kind)).c_str());
        entry->size = bytefield::GetLE<uint32_t>(page.data() + at + 9);
        entry->tag = *kind;
        entry->modelData2[0] = card ? 1 : 0;
        **tail = entry;
        *tail = &entry->next;
    }
    // A page too short to hold the flag counts as the last one, which ends the listing.
    return page.size() <= kLastPageFlag || page[kLastPageFlag] != 0;
}

QNT2Comm::QNT2Comm(const SerialSettings* settings) : QntCardComm(settings) { SetReadTimeout(kReadTimeoutMs); }

QNT2Comm::~QNT2Comm() = default;

int32_t QNT2Comm::SendCardFrame(uint8_t code, std::string_view data) {
    const std::string frame = BuildCardFrame(code, data);
    if (port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int32_t>(frame.size())) ==
        0) {
        StoreErrorCode(kErrSend);
        return 0;
    }
    return 1;
}

int32_t QNT2Comm::ReceiveCardFrame(std::string* reply) {
    std::string frame;
    uint8_t byte = 0;
    for (int skipped = 0;; ++skipped) {
        if (skipped == kMaxSkipped || !port::PortReadByte(Port(), &byte)) {
            StoreErrorCode(kErrNoResponse);
            return 0;
        }
        if (byte == kStx)
            break;
    }
    frame += static_cast<char>(byte);
    std::string rest(kHeader - 1, '\0');
    if (port::PortRead(Port(), reinterpret_cast<uint8_t*>(rest.data()), static_cast<int32_t>(rest.size())) !=
        static_cast<int32_t>(rest.size())) {
        StoreErrorCode(kErrNoResponse);
        return 0;
    }
    frame += rest;
    const uint16_t length = bytefield::GetLE<uint16_t>(frame.data() + 4);
    // Only a length within range decides how much more to read: the data, the sum and ETX. With
    // another length nothing more is read, and ParseCardReply returns BadLength, which leads to
    // the flush below.
    if (length >= 4 && length - 4u <= kQnt2MaxReplyData) {
        rest.assign(length - 4u + 2, '\0');
        if (port::PortRead(Port(), reinterpret_cast<uint8_t*>(rest.data()), static_cast<int32_t>(rest.size())) !=
            static_cast<int32_t>(rest.size())) {
            StoreErrorCode(kErrNoResponse);
            return 0;
        }
        frame += rest;
    }
    uint8_t code = 0;
    switch (ParseCardReply(frame, &code, reply)) {
        case CardReply::Ok:
            return 1;
        // The refusal was read to its end, so nothing is flushed; the 0 lets CardTransaction send
        // the command again while attempts remain.
        case CardReply::Refused:
            StoreErrorCode(kErrNoResponse);
            return 0;
        default:
            // A damaged frame: whatever follows it goes before the next try.
            port::PortFlushRx(Port());
            StoreErrorCode(kErrCommsData);
            return 0;
    }
}

// The cancel flag is looked at before each attempt, not within a frame. The failure value is
// nonzero, so callers must compare the result with 1 instead of testing it as a truth value.
int32_t QNT2Comm::CardTransaction(uint8_t code, std::string_view data, std::string* reply) {
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        if (CancelSet()) {
            StoreError(kErrAborted);
            return kQnt2Failed;
        }
        if (SendCardFrame(code, data) && ReceiveCardFrame(reply))
            return 1;
    }
    return kQnt2Failed;
}

int32_t QNT2Comm::Open() {
    if (!Port() && !OpenPort())
        return 0;
    std::string reply;
    return CardTransaction(kQnt2Begin, {}, &reply) == 1 ? 1 : 0;
}

int32_t QNT2Comm::Close() {
    // Without a port there is no command state to leave, which counts as success.
    if (!Port())
        return 1;
    std::string reply;
    return CardTransaction(kQnt2End, {}, &reply) == 1 ? 1 : 0;
}

int32_t QNT2Comm::ListArea(char area, DeviceFileEntry*** tail) {
    int32_t kind = 0;
    char flag = 0;
    for (int page = 0; page < kMaxPages; ++page) {
        std::string reply;
        if (CardTransaction(kQnt2Directory, std::string{area, flag}, &reply) != 1)
            return 0;
        if (ParseQnt2Directory(reply, area, &kind, tail))
            return 1;
        flag = 1;
    }
    StoreErrorCode(kErrCommsData);
    return 0;
}

int32_t QNT2Comm::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    if (!Open())
        return 0;
    // ListArea moves tail along, so the card's files are linked behind those of the receiver's
    // memory.
    DeviceFileEntry** tail = list;
    // A listing that failed is reported, never shown as a shorter one.
    if (!ListArea('R', &tail) || !ListArea('C', &tail)) {
        FreeDeviceFileList(*list);
        *list = nullptr;
        Close();
        return 0;
    }
    return Close();
}

int32_t QNT2Comm::StatusCommand(uint8_t code, std::string_view data) {
    if (!Open())
        return 0;
    std::string reply;
    if (CardTransaction(code, data, &reply) != 1) {
        Close();
        return 0;
    }
    // Close comes before the status is stored, so an error from Close cannot replace the
    // receiver's own code. A reply without data is taken as status 0.
    const int32_t closed = Close();
    if (!reply.empty() && reply[0] != 0) {
        StoreErrorCode(static_cast<uint8_t>(reply[0]));
        return 0;
    }
    return closed;
}

int32_t QNT2Comm::Delete(const char* name) {
    std::string cardName;
    if (!name || !Qnt2CardName(name, &cardName)) {
        StoreError(kErrCommsData);
        return 0;
    }
    return StatusCommand(kQnt2Delete, cardName);
}

int32_t QNT2Comm::SetProtection(bool on) { return StatusCommand(kQnt2Protect, on ? "S" : "R"); }

int32_t QNT2Comm::ClearArea(char letter) { return StatusCommand(kQnt2ClearArea, std::string(1, letter)); }

int32_t QNT2Comm::GetCardStatus(QntCardStatus* status) {
    if (!Open())
        return 0;
    std::string reply;
    const bool answered = CardTransaction(kQnt2CardStatus, {}, &reply) == 1;
    // Close also runs when the status command failed, so that the command state is left on both
    // paths.
    const int32_t closed = Close();
    if (!answered)
        return 0;
    if (!ParseQnt2CardStatus(reply, status)) {
        StoreErrorCode(kErrCommsData);
        return 0;
    }
    return closed;
}

int32_t QNT2Comm::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));
    std::string cardName;
    if (!Qnt2CardName(entry->name, &cardName)) {
        StoreError(kErrCommsData);
        return 0;
    }
    if (!Open())
        return 0;
    const bool card = OnCard(*entry);
    std::string reply;
    // The open takes the area letter and the name with its type letter.
    const std::string open = std::string(1, card ? 'C' : 'R') + cardName.substr(0, 8);
    if (CardTransaction(kQnt2OpenFile, open, &reply) != 1) {
        Close();
        return 0;
    }
    if (reply.empty() || reply[0] != 0) {
        const int32_t code = reply.empty() ? kErrNoResponse : static_cast<uint8_t>(reply[0]);
        Close();
        StoreErrorCode(code);
        return 0;
    }
    // Opened only after the receiver has accepted the file, because "wb" empties an existing local
    // file and a refused download should not cost the user that copy.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(entry->localPath, "wb"), &std::fclose);
    if (!file) {
        StoreFileError();
        CardTransaction(kQnt2CloseFile, {}, &reply);
        Close();
        return 0;
    }
    uint32_t received = 0;
    bool ok = true;
    while (received < entry->size) {
        port::PumpMessages();
        const uint32_t remaining = entry->size - received;
        // The count has to fit one byte, so 256 or more remaining bytes are asked for with 0,
        // while 88 remaining bytes are asked for with 88.
        const char wanted = remaining < 256 ? static_cast<char>(remaining) : 0;
        if (CardTransaction(kQnt2Read, std::string(1, wanted), &reply) != 1) {
            ok = false;
            break;
        }
        if (reply.size() < 2)
            break;  // no data: the receiver has nothing more
        // The reply's last byte is a flag and not file data. The bytes before it are cut to what
        // the listed size still allows, so the local file never grows past entry->size.
        const size_t data = reply.size() - 1;
        const auto flag = static_cast<uint8_t>(reply.back());
        const size_t keep = std::min<size_t>(data, remaining);
        if (std::fwrite(reply.data(), 1, keep, file.get()) != keep) {
            StoreFileError();
            ok = false;
            break;
        }
        received += static_cast<uint32_t>(keep);
        if (progress)
            progress->OnProgress(received);
        // The 64-bit product matters from 42,949,673 bytes on, where received * 100 no longer fits
        // 32 bits.
        ReportProgress(entry->size ? static_cast<int32_t>(uint64_t{received} * 100 / entry->size) : 100);
        // The flag reads differently by area: on the card a nonzero value ends the file, in the
        // receiver's memory any value other than 1 does.
        if (card ? flag != 0 : flag != 1)
            break;
    }
    if (ok && received != entry->size) {
        StoreErrorCode(kErrCommsData);  // ended before the listed size
        ok = false;
    }
    // Written bytes may still sit in the stream's buffer, so a full disk can show up only here.
    // The fclose run by reset() gives no result to check.
    if (ok && std::fflush(file.get()) != 0) {
        StoreFileError();
        ok = false;
    }
    file.reset();
    // The receiver's file is closed also after a failed read.
    const bool closedFile = CardTransaction(kQnt2CloseFile, {}, &reply) == 1;
    const int32_t closed = Close();
    return ok && closedFile && closed ? 1 : 0;
}

}  // namespace nerabell
