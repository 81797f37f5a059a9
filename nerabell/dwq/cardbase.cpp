/*
 * Turns card operations into text commands, sends each as a frame through CardTransactLen and
 * checks the reply, retrying within limits. State lives in the caller's CardBase: CardInit must
 * come first, and CardOpen then sets the format, the read buffer and the free-byte count that
 * record reading and writing rely on. CardReadRecord cuts records out of that buffer and has
 * Refill fetch blocks as it runs dry, while CardWriteRecord counts the free bytes down. Raw reader
 * statuses go through CardMapResult on their way out, except in CardReadBlock, which hands them on
 * unchanged.
 */
#include "nerabell/dwq/cardbase.h"

#include <algorithm>
#include <cstring>

#include "nerabell/dwq/cardframe.h"
#include "nerabell/objects/warning.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/cancelwaits.h"
#include "nerabell/port/porttransport.h"
#include "platform/os/hexdigits.h"
#include "platform/protocol/checksum.h"

namespace dwq {

namespace port = nerabell::port;

namespace {

// Directory pages a listing reads at most (a card of 4 MB holds far fewer
// entries than 4096 pages of 16).
constexpr int kMaxDirectoryPages = 4096;
constexpr uint32_t kTextOldNameInvalid = 265;
constexpr uint32_t kTextNewNameInvalid = 266;

// ASCII only and independent of the locale, so bytes above 0x7F pass through unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool NameCharAllowed(char c) {
    const char u = Upper(c);
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '&' || u == '-';
}

// Keeps the low byte alone: 239 gives EF, while 256 wraps to 00.
std::string Hex2(uint32_t value) {
    std::string out;
    os::AppendHexByte(out, static_cast<uint8_t>(value));
    return out;
}

// Demands exactly `count` hex digits starting at `from`. Text that is too short or holds another
// character fails and leaves `*value` untouched. Up to eight digits fit the 32-bit result.
bool StrictHex(const std::string& text, size_t from, size_t count, uint32_t* value) {
    if (text.size() < from + count)
        return false;
    uint32_t v = 0;
    for (size_t i = from; i < from + count; ++i) {
        const int d = os::HexValue(text[i]);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

// The status reply: size code, flags, the unused pair and the free bytes.
struct Status {
    // The first four digits serve twice: as a number they give the size, and the last of them,
    // kept in formatChar, tells the format. 00FF is size code 255 with format F, 00FE is 254 with
    // format E.
    uint32_t sizeCode = 0;
    uint32_t flags = 0;
    char formatChar = 0;
    uint32_t freeBytes = 0;
};

// Needs at least eight hex digits: four of size code, two of flags and two that are checked but
// not used. A status of 1 counts as a failure here, since this reply has no further pages.
int32_t ReadStatus(CardBase* card, Status* status) {
    char reply[257];
    int32_t count = 0;
    const int32_t result = CardTransact(card, "0100MR,SME,00000000", reply, 256, &count);
    if (result != 0)
        return CardMapResult(result);
    const std::string text(reply, static_cast<size_t>(count));
    uint32_t unused = 0;
    if (!StrictHex(text, 0, 4, &status->sizeCode) || !StrictHex(text, 4, 2, &status->flags) ||
        !StrictHex(text, 6, 2, &unused))
        return CardMapResult(kCommFailure);
    // The digit check above has already proved that four characters exist. The free bytes are read
    // leniently: if they are absent or hold a bad digit, the count becomes 0 and the call still
    // succeeds.
    status->formatChar = text[3];
    status->freeBytes = text.size() > 8 ? CardParseNumber(text.substr(8), 16) : 0;
    return 0;
}

std::string Command(const char* head, const std::string& tail) { return std::string(head) + tail; }

// The card name and kind letter of a PC file name.
char LetterOfPath(const std::string& path, std::string* cardName) {
    // CardMakeName builds exactly eight characters, so index 7 always exists and holds the kind
    // letter. The name flags are dropped.
    CardNameFromPath(path, cardName);
    return (*cardName)[7];
}

}  // namespace

// Resets the whole record, so buffered data and the format of an earlier use are gone. The format
// starts at -1, which makes CardClose a no-op until a card or file has been opened or queried.
void CardInit(CardBase* card, port::PortHandle port, IPrompt* prompt) {
    *card = CardBase{};
    card->port = port;
    card->prompt = prompt;
}

// An empty frame means the bytes could not be encoded, and nothing is written then. A partial
// write counts as a failure just like none at all.
int32_t CardSendFrame(CardBase* card, const uint8_t* bytes, size_t length) {
    const std::string frame = EncodeFrame(std::string_view(reinterpret_cast<const char*>(bytes), length));
    if (frame.empty())
        return kCommFailure;
    const auto size = static_cast<int32_t>(frame.size());
    if (port::PortWrite(card->port, reinterpret_cast<const uint8_t*>(frame.data()), size) != size)
        return kCommFailure;
    return 0;
}

// Reads one byte at a time, so nothing beyond the end of the reply is taken from the port. The
// deadline starts anew for each byte: `gap` limits the silence between bytes, not the length of
// the whole reply.
transport::Io CardReadReply(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis gap,
                            ReplyReader* reader) {
    while (reader->state() == ReplyReader::State::More) {
        uint8_t byte = 0;
        size_t got = 0;
        if (const transport::Io io = transport::Read(link, waits, &byte, 1, &got, waits.After(gap));
            io != transport::Io::Ok)
            return io;
        reader->Feed(byte);
    }
    return transport::Io::Ok;
}

// The buffer behind `reply` needs capacity + 1 bytes because of the closing NUL, which is why
// callers pass 256 for arrays of 257. On a failed exchange neither `reply` nor `count` is written.
int32_t CardReceiveReply(CardBase* card, const std::string& command, char* reply, size_t capacity,
                         int32_t* count) {
    ReplyReader reader(command, capacity, reply != nullptr);
    // Stays false on each early return below and turns true once a complete reply has been
    // accepted. CardTransactLen reads it to decide whether a repeat is allowed.
    card->replyIntact = false;
    port::PortSettings settings;
    if (!port::PortGetConfig(card->port, &settings))
        return kCommFailure;
    port::PortTransport link(card->port);
    transport::WaitContext waits;
    nerabell::WatchCancel(waits);
    if (CardReadReply(link, waits, transport::Millis(settings.readTimeout), &reader) != transport::Io::Ok)
        return kCommFailure;
    if (reader.state() == ReplyReader::State::Failed)
        return reader.Result();
    card->replyIntact = true;
    if (reply) {
        std::memcpy(reply, reader.Data().data(), reader.Data().size());
        reply[reader.Data().size()] = '\0';
    }
    if (count)
        *count = static_cast<int32_t>(reader.Data().size());
    return reader.Result();
}

namespace {

// Commands that take the next block or append one: sent twice they would
// skip or repeat data.
bool StreamCommand(const std::string& command) {
    // rfind with start position 0 can match at the very beginning only, so this is a prefix test.
    // Commands that open, close or query are not listed and may be repeated.
    for (const char* head : {"0100MR,FIL,", "0100MR,SEQ,", "0100MW,FIL,", "0100MW,SEQ,", "0100MW,SRC,"})
        if (command.rfind(head, 0) == 0)
            return true;
    return false;
}

}  // namespace

// Takes an explicit length so that binary blocks containing NUL bytes go out whole. Any status
// other than 0 or 1 is tried again, refusals included, so a file that is not found is asked for
// three times before its status is returned.
int32_t CardTransactLen(CardBase* card, const uint8_t* command, size_t length, char* reply, size_t capacity,
                        int32_t* count) {
    const std::string text(reinterpret_cast<const char*>(command), length);
    const bool stream = StreamCommand(text);
    int32_t result = kCommFailure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Checked before each attempt, so a cancel also ends the retries instead of starting
        // another exchange.
        if (nerabell::CancelSet())
            return kCommFailure;
        // Set before sending: if the frame itself cannot be written, CardReceiveReply does not run
        // and the flag stays true, so even a stream command may be sent again.
        card->replyIntact = true;
        result = CardSendFrame(card, command, length);
        if (result == 0)
            result = CardReceiveReply(card, text, reply, capacity, count);
        if (result == 0 || result == 1)
            return result;
        // A lost or damaged reply leaves open whether the reader moved on:
        // a stream command is then not sent again, the transfer fails.
        if (stream && !card->replyIntact)
            return result;
    }
    return result;
}

// The length comes from strlen, so this suits text commands; data that may hold a NUL has to go
// through CardTransactLen.
int32_t CardTransact(CardBase* card, const char* command, char* reply, size_t capacity, int32_t* count) {
    return CardTransactLen(card, reinterpret_cast<const uint8_t*>(command), std::strlen(command), reply, capacity,
                           count);
}

// Codes of 2000 and above, 0 and negative ones pass unchanged, so mapping a result twice does no
// harm. A status of 1 would become 2000, hence callers for whom 1 is a success test for it first.
// Example: 0x56 is 86, below 112, and maps to 2009.
int32_t CardMapResult(int32_t code) {
    if (code >= 2000 || code <= 0)
        return code;
    if (code >= 112)
        return 2000;
    switch (code) {
        case 0x11:
            return 2001;
        case 0x12:
            return 2002;
        case 0x13:
            return 2003;
        case 0x15:
        case 0x58:
            return 2004;
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:
        case 0x26:
        case 0x27:
        case 0x2A:
        case 0x31:
        case 0x32:
        case 0x33:
        case 0x41:
            return 2005;
        case 0x25:
            return 2006;
        case 0x51:
        case 0x52:
        case 0x54:
        case 0x55:
        case 0x59:
        case 0x5A:
            return 2007;
        case 0x53:
        case 0x64:
            return 2008;
        case 0x56:
            return 2009;
        case 0x57:
            return 2010;
        default:
            return 2000;
    }
}

// A return of 0 can mean zero, empty text or a bad digit. "1F" gives 31 in base 16 but 0 in base
// 10, where F is not a digit. Values past 32 bits wrap around.
uint32_t CardParseNumber(const std::string& text, int base) {
    uint32_t value = 0;
    for (char c : text) {
        const int d = os::HexValue(c);
        if (d < 0 || d >= base)
            return 0;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    return value;
}

// Unknown kinds fall back to A, the letter of kKindDwq. KindOfLetter uses the same fallback, so
// the four kinds survive a round trip, and a new kind has to be added to both and to
// KindExtension.
char KindLetter(int32_t kind) {
    switch (kind) {
        case kKindQnt:
            return 'Z';
        case kKindQn2:
            return 'Y';
        case kKindPlk:
            return 'P';
        default:
            return 'A';
    }
}

int32_t KindOfLetter(char letter) {
    switch (letter) {
        case 'Z':
            return kKindQnt;
        case 'Y':
            return kKindQn2;
        case 'P':
            return kKindPlk;
        default:
            return kKindDwq;
    }
}

const char* KindExtension(int32_t kind) {
    switch (kind) {
        case kKindQnt:
            return ".QNT";
        case kKindQn2:
            return ".QN2";
        case kKindPlk:
            return ".PLK";
        default:
            return ".DWQ";
    }
}

// Compares against KindExtension itself, so the extensions are spelled in one place; the loop's
// list still has to name each kind. No kind has the value 0, which leaves it free to mean "no
// match".
int32_t KindOfExtension(const std::string& extension) {
    std::string upper;
    for (char c : extension)
        upper += Upper(c);
    for (int32_t kind : {kKindDwq, kKindQnt, kKindQn2, kKindPlk})
        if (upper == KindExtension(kind))
            return kind;
    return 0;
}

// Always gives eight characters: seven of name, cut or padded with '*', then the letter.
// Characters the card does not allow become '.', so "ab 1" with letter A gives "AB.1***A".
std::string CardMakeName(const std::string& base, char kindLetter) {
    std::string name;
    for (size_t i = 0; i < 7; ++i) {
        if (i < base.size())
            name += NameCharAllowed(base[i]) ? Upper(base[i]) : '.';
        else
            name += '*';
    }
    name += kindLetter;
    return name;
}

// Undoes the padding of CardMakeName: "AB.1***A" becomes "AB.1" and returns A. The letter must be
// taken before the resize cuts it off. A name shorter than eight characters has no letter and
// gives 0.
char CardSplitName(std::string* name) {
    const char letter = name->size() >= 8 ? (*name)[7] : 0;
    const size_t star = name->find('*');
    name->resize(std::min<size_t>({star, name->size(), 7}));
    return letter;
}

// Accepts lower case as well, because CardMakeName raises it later, and '.', which stands for
// replaced characters.
bool CardNameIsValid(const std::string& name) {
    if (name.empty() || name.size() > 7)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return NameCharAllowed(c) || c == '.'; });
}

// Leaves the case alone and keeps an empty name empty, so the result can still fail
// CardNameIsValid.
std::string CardNameSanitize(const std::string& name) {
    std::string out = name.substr(0, 7);
    for (char& c : out)
        if (!NameCharAllowed(c) && c != '.')
            c = '.';
    return out;
}

// Always fills in a usable card name; the returned flags merely tell how the PC name departs from
// the card's rules, 0 meaning not at all. "dir/ab.qnt" gives "AB*****Z" and 0, while
// "longname1.dwq" gives "LONGNAMA" and kNameTooLong.
int32_t CardNameFromPath(const std::string& path, std::string* cardName) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    int32_t flags = 0;
    int32_t kind = kKindPlk;
    if (dot == std::string::npos) {
        flags |= kNameNoExtension;
    } else {
        kind = KindOfExtension(name.substr(dot));
        if (kind == 0) {
            flags |= kNameOtherExtension;
            kind = kKindPlk;
        }
    }
    // Measures the part before the last dot. Seven characters still fit, since the eighth place
    // belongs to the kind letter.
    if ((dot == std::string::npos ? name.size() : dot) > 7)
        flags |= kNameTooLong;
    std::string first = name.substr(0, 7);
    const size_t cut = first.rfind('.');
    if (cut != std::string::npos)
        first.resize(cut);
    *cardName = CardMakeName(first, KindLetter(kind));
    return flags;
}

// The list ends at a 0 entry, which callers must supply. A null list allows each kind, whereas a
// list holding just the terminator allows none.
bool KindListAllows(const int32_t* kinds, int32_t kind) {
    if (!kinds)
        return true;
    for (const int32_t* k = kinds; *k != 0; ++k)
        if (*k == kind || *k == kKindAny)
            return true;
    return false;
}

// The comma is included by seeding the sum with it. For the text "A", 0x41 + 0x2C = 0x6D, and 0x93
// brings that to 0x100, so the record travels as "A,93".
uint8_t RecordChecksum(const std::string& text) {
    return FrameCheck(checksum::Sum8(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ','));
}

int32_t CardGetFormat(CardBase* card, int16_t* format) {
    Status status;
    const int32_t result = ReadStatus(card, &status);
    if (result != 0)
        return result;
    // Tested before the card-present bit, so a reply with both conditions reports the card as
    // unusable. card->format changes only after both tests have passed.
    if (status.flags & 0x20)
        return CardMapResult(kStatusUnusable);
    if (!(status.flags & 0x02))
        return CardMapResult(kStatusNoCard);
    if (status.formatChar == 'F')
        card->format = kFormatSequential;
    else if (status.formatChar == 'E')
        card->format = kFormatFile;
    else
        return CardMapResult(kStatusUnusable);
    if (format)
        *format = static_cast<int16_t>(card->format);
    return 0;
}

// Needs two exchanges, identity then status. The reader text and free bytes in `card` are updated
// before the card-present test, so they can change on a failed call, while `info` is written on
// success alone. Unlike in CardGetFormat, an unknown format character is no error and leaves
// card->format as it was.
int32_t CardGetInfo(CardBase* card, CardInfo* info) {
    char reply[257];
    int32_t count = 0;
    int32_t result = CardTransact(card, "0100MR,WHO,00000000", reply, 256, &count);
    if (result != 0)
        return CardMapResult(result);
    card->readerText.assign(reply, static_cast<size_t>(count));
    Status status;
    result = ReadStatus(card, &status);
    if (result != 0)
        return result;
    card->freeBytes = static_cast<int32_t>(status.freeBytes);
    if (!(status.flags & 0x02))
        return CardMapResult(kStatusNoCard);
    if (status.formatChar == 'F')
        card->format = kFormatSequential;
    else if (status.formatChar == 'E')
        card->format = kFormatFile;
    info->reader = card->readerText;
    // Adding 2 makes the rounding ignore the format digit: size codes 00FE (254) and 00FF (255)
    // give 256 / 4 and 257 / 4, both 64.
    info->sizeK = static_cast<int32_t>((status.sizeCode + 2) / 4);
    info->freeBytes = card->freeBytes;
    info->batteryLow = status.flags & 0x01;
    info->writeProtected = status.flags & 0x08;
    return 0;
}

// Asks for the first page with a final 0 and for later ones with 1 until the reader answers 1, its
// mark for the last page. The pages are joined before parsing, so an entry need not end where a
// reply ends.
int32_t CardListDirectory(CardBase* card, std::vector<CardDirEntry>* entries) {
    entries->clear();
    std::string pages;
    char reply[257];
    int32_t count = 0;
    int32_t status = CardTransact(card, "0100MR,DIR,000000,0", reply, 256, &count);
    if (status == kStatusEmptyDir || status == kStatusEmptyDirToo)
        return 0;
    if (status != 0 && status != 1)
        return CardMapResult(status);
    pages.append(reply, static_cast<size_t>(count));
    for (int page = 1; status == 0; ++page) {
        // Keeps a reader that never reports a last page from holding the loop forever. With the
        // first page read above, at most 4096 are fetched.
        if (page >= kMaxDirectoryPages)
            return CardMapResult(kCommFailure);
        status = CardTransact(card, "0100MR,DIR,000000,1", reply, 256, &count);
        if (status != 0 && status != 1)
            return CardMapResult(status);
        pages.append(reply, static_cast<size_t>(count));
    }
    // Each entry takes 16 bytes: eight of name with its letter, two skipped, six hex digits of
    // size. A NUL in the first byte ends the list, and a remainder shorter than 16 bytes is
    // ignored.
    for (size_t at = 0; at + 16 <= pages.size() && pages[at] != '\0'; at += 16) {
        CardDirEntry entry;
        entry.name = pages.substr(at, 8);
        // Must come before the sanitizing, which would turn the '*' padding into dots and cut off
        // the letter.
        entry.kind = CardSplitName(&entry.name);
        // Names come from the card: nothing but card-name characters leaves here.
        entry.name = CardNameSanitize(entry.name);
        uint32_t size = 0;
        if (!StrictHex(pages, at + 10, 6, &size))
            return CardMapResult(kCommFailure);
        entry.size = size;
        entries->push_back(std::move(entry));
    }
    return 0;
}

int32_t CardFileExists(CardBase* card, bool* exists, const char* name, int32_t kind) {
    *exists = false;
    // With a name, "not found" is an ordinary answer: the call returns 0 and `*exists` stays
    // false. Without one, the question is whether the sequential area holds data.
    if (name) {
        const int32_t status =
            CardTransact(card, Command("0100MR,FLA,", CardMakeName(name, KindLetter(kind))).c_str());
        if (status == 0)
            *exists = true;
        else if (status != kStatusNotFound)
            return CardMapResult(status);
        return 0;
    }
    char reply[257];
    int32_t count = 0;
    const int32_t status = CardTransact(card, "0100MR,SWP,00000000", reply, 256, &count);
    if (status != 0)
        return CardMapResult(status);
    uint32_t position = 0;
    // Five digits read as one number: three of block count and two of bytes in the last block. An
    // empty area stands at block 11 with 0 bytes, 0xB00, the same 11 that CardOpen subtracts.
    if (!StrictHex(std::string(reply, static_cast<size_t>(count)), 0, 5, &position))
        return CardMapResult(kCommFailure);
    *exists = position != 0xB00;
    return 0;
}

int32_t CardSetWriteProtect(CardBase* card, bool on) {
    return CardMapResult(CardTransact(card, on ? "0100MW,CWP,00000000,S" : "0100MW,CWP,00000000,R"));
}

// Erases the card's contents. The status is read afresh because the command depends on the format
// the card has now, not on what card->format remembers; that field is updated along the way.
int32_t CardClear(CardBase* card) {
    Status status;
    const int32_t result = ReadStatus(card, &status);
    if (result != 0)
        return result;
    if (status.sizeCode == 0)
        return CardMapResult(kStatusNoCard);
    if (status.flags & 0x08)
        return CardMapResult(kStatusProtected);
    if (status.formatChar == 'F')
        card->format = kFormatSequential;
    else if (status.formatChar == 'E')
        card->format = kFormatFile;
    else
        return CardMapResult(kStatusUnusable);
    return CardMapResult(
        CardTransact(card, card->format == kFormatSequential ? "0100MF,SRC,00000000" : "0100MF,FIL,00000,01"));
}

// A name selects the file format and a null name the sequential area. Modes other than W and A
// open a file for reading. Mode W without a name clears the card through CardClear, and mode A
// without a name sends no open command.
int32_t CardOpen(CardBase* card, char mode, const char* name, int32_t kind) {
    int32_t result = 0;
    if (name) {
        card->format = kFormatFile;
        const char* head = mode == 'W' ? "0100MO,FWR," : mode == 'A' ? "0100MO,FAP," : "0100MO,FRD,";
        const std::string command = Command(head, CardMakeName(name, KindLetter(kind)));
        result = CardTransact(card, command.c_str());
        // A file left open on the reader blocks the new one, so it is closed and the same command
        // is sent once more. A second refusal is returned as an error.
        if (result == kStatusFileOpen) {
            const int32_t closed = CardTransact(card, "0100MC,FIL,00000000");
            if (closed != 0 && closed != 1)
                return CardMapResult(closed);
            result = CardTransact(card, command.c_str());
        }
    } else {
        card->format = kFormatSequential;
        if (mode == 'R') {
            char reply[257];
            int32_t count = 0;
            result = CardTransact(card, "0100MR,SWP,00000000", reply, 256, &count);
            if (result == 0) {
                const std::string text(reply, static_cast<size_t>(count));
                uint32_t blocks = 0;
                uint32_t last = 0;
                // The data starts after 11 blocks, so a smaller count would make blocksLeft
                // negative. For the reply "01280", 0x012 is 18, leaving 7 whole blocks, and 0x80
                // means a last one of 128 bytes.
                if (!StrictHex(text, 0, 3, &blocks) || !StrictHex(text, 3, 2, &last) || blocks < 11)
                    return CardMapResult(kCommFailure);
                card->blocksLeft = static_cast<int32_t>(blocks) - 11;
                // The two digits are kept as text because Refill puts them unchanged into the
                // command for the last, shorter block.
                card->lastCount[0] = text[3];
                card->lastCount[1] = text[4];
                card->lastCount[2] = '\0';
                card->lastBytes = static_cast<int32_t>(last);
                result = CardTransact(card, "0100MO,SQR,00000000");
            }
        } else if (mode == 'W') {
            result = CardClear(card);
        }
    }
    if (result != 0 && result != 1)
        return CardMapResult(result);
    // Empties the buffer so that records of a previously opened area cannot show up in this one.
    card->data[0] = '\0';
    card->readPos = 0;
    card->buffered = 0;
    card->endFlag = 0;
    // CardWriteRecord checks its room against this number and counts it down, so writing has to
    // start from a fresh value.
    if (mode == 'W' || mode == 'A') {
        char reply[257];
        int32_t count = 0;
        const int32_t status = CardTransact(card, "0100MR,MRE,00000000", reply, 256, &count);
        if (status != 0)
            return CardMapResult(status);
        card->freeBytes = static_cast<int32_t>(CardParseNumber(std::string(reply, static_cast<size_t>(count)), 16));
    }
    return 0;
}

namespace {

// Appends the next block of the open area to the data buffer.
int32_t Refill(CardBase* card) {
    // Moves the unread tail, often the first half of a record, to the front so that the new block
    // continues it without a gap.
    const int32_t unread = card->buffered - card->readPos;
    std::memmove(card->data, card->data + card->readPos, static_cast<size_t>(unread));
    card->buffered = unread;
    card->readPos = 0;
    card->data[card->buffered] = '\0';
    // A record never needs more than the buffer: data without a separator
    // are not records.
    if (static_cast<size_t>(unread) + 256 > kDataBufferSize)
        return kCardBadRecord;
    char block[257];
    int32_t count = 0;
    int32_t status = 0;
    if (card->format == kFormatSequential) {
        if (card->blocksLeft > 0) {
            status = CardTransact(card, "0100MR,SEQ,00000,00", block, 256, &count);
            --card->blocksLeft;
        } else {
            // Set before the last read, so this block is the final one. When lastBytes is 0
            // nothing is fetched, `count` stays 0, and the caller finds the end flag on its next
            // pass.
            card->endFlag = 1;
            if (card->lastBytes > 0) {
                std::string command = "0100MR,SEQ,00000,";
                command += card->lastCount;
                status = CardTransact(card, command.c_str(), block, 256, &count);
            }
        }
    } else {
        status = CardTransact(card, "0100MR,FIL,00000,00", block, 256, &count);
        // The previous block ended exactly at the end of the file. That is a normal end, so 0 is
        // returned and the flag tells the caller.
        if (status == kStatusNoMoreData) {
            card->endFlag = 1;
            return 0;
        }
        if (status == 1)
            card->endFlag = 1;
    }
    if (status != 0 && status != 1)
        return CardMapResult(status);
    std::memcpy(card->data + card->buffered, block, static_cast<size_t>(count));
    card->buffered += count;
    card->data[card->buffered] = '\0';
    return 0;
}

}  // namespace

// Looks for a blank or kEtx in the buffered bytes, calling Refill and scanning again from readPos
// if there is none. After a bad checksum `record` still holds the text before the last three
// characters, so a caller can show it.
int32_t CardReadRecord(CardBase* card, std::string* record) {
    record->clear();
    for (;;) {
        for (int32_t i = card->readPos; i < card->buffered; ++i) {
            const char c = card->data[i];
            if (c != ' ' && c != static_cast<char>(kEtx))
                continue;
            std::string text(card->data + card->readPos, static_cast<size_t>(i - card->readPos));
            // Moves past the separator before the checks, so a bad record is left behind and the
            // next call goes on with the one after it.
            card->readPos = i + 1;
            if (text.size() < 2) {
                *record = text;
                return kCardBadRecord;
            }
            uint32_t check = 0;
            const bool digits = StrictHex(text, text.size() - 2, 2, &check);
            // Splits off the comma and two digits: "A,93" has four characters, so the cut is at 1,
            // the text is "A" and the check value 0x93. The size test keeps a two-character piece
            // from passing as a record.
            const size_t cut = text.size() >= 3 ? text.size() - 3 : 0;
            *record = text.substr(0, cut);
            // Two hex digits after a comma, matching the text: anything else
            // (a missing comma, a digit that is not hex) is not verified.
            if (!digits || text.size() < 3 || text[cut] != ',' || RecordChecksum(*record) != check)
                return kCardBadChecksum;
            return 0;
        }
        // Looked at only once the buffer holds no further separator, so the records of the last
        // block are still delivered before the end is reported.
        if (card->endFlag)
            return kCardEnd;
        const int32_t result = Refill(card);
        if (result != 0)
            return result;
    }
}

// The length limit keeps the count in the command within two hex digits: 235 + 4 = 239, or EF. A
// longer text is refused before anything is sent.
int32_t CardWriteRecord(CardBase* card, const std::string& text) {
    if (text.size() > kMaxRecordText)
        return kCardBadRecord;
    const auto length = static_cast<int32_t>(text.size());
    // When the record does not fit, the file is closed here and kCardEnd returned, so the caller
    // must not go on writing to it. The result of the close is not reported.
    if (card->freeBytes < length + 4) {
        CardClose(card);
        return kCardEnd;
    }
    const std::string check = Hex2(RecordChecksum(text));
    std::string command;
    // Sequential records with '0' first and 'F' seventh use a command of their own, with a count
    // of length - 3 and no trailing blank. A text of 10 characters is sent with count 07 this way
    // and 0E otherwise. The size test also guards the access to text[6].
    if (card->format == kFormatSequential && text.size() >= 7 && text[0] == '0' && text[6] == 'F')
        command = "0100MW,SRC,00000," + Hex2(static_cast<uint32_t>(length - 3) & 0xFF) + "," + text + "," + check;
    else
        command = std::string(card->format == kFormatSequential ? "0100MW,SEQ,00000," : "0100MW,FIL,00000,") +
                  Hex2(static_cast<uint32_t>(length + 4)) + "," + text + "," + check + " ";
    const int32_t result = CardTransact(card, command.c_str());
    if (result != 0 && result != 1)
        return CardMapResult(result);
    // The record takes its text, comma, checksum and separator.
    card->freeBytes -= length + 4;
    return 0;
}

// Removes at most one LF and then one CR, in that order, so "AB\r\n" gives "AB" while further CRs
// before it stay in the record.
std::string CardRecordOfLine(std::string line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Counts pieces as fgets delivers them: a line longer than 2047 characters arrives in several and
// each raises the number. `file` must be open for reading.
size_t CardFirstLineNotARecord(std::FILE* file) {
    std::rewind(file);
    char line[kUploadLineSize];
    size_t number = 0, found = 0;
    while (found == 0 && std::fgets(line, sizeof line, file)) {
        ++number;
        if (CardRecordOfLine(line).find_first_of(std::string(" \x03", 2)) != std::string::npos)
            found = number;
    }
    // Besides returning to the start, rewind clears the end-of-file mark, so the upload can read
    // the same handle next.
    std::rewind(file);
    return found;
}

// Only the file format has something to close on the reader; for the others the call succeeds
// without an exchange. A status of 1 counts as done.
int32_t CardClose(CardBase* card) {
    if (card->format != kFormatFile)
        return 0;
    const int32_t result = CardTransact(card, "0100MC,FIL,00000000");
    return result == 1 ? 0 : CardMapResult(result);
}

// The card name, kind letter included, is derived from the PC name without asking about shortened
// or replaced characters: "longname1.dwq" deletes the card file LONGNAM of kind A.
int32_t CardDeleteFile(CardBase* card, const std::string& pcName) {
    std::string cardName;
    LetterOfPath(pcName, &cardName);
    const int32_t result = CardTransact(card, Command("0100MD,FIL,", cardName).c_str());
    return result == 1 ? 0 : CardMapResult(result);
}

// Asks about each name that CardNameFromPath flagged, and a nonzero answer returns 1 before
// anything is sent. A reader status of 1 is turned into 0, so a result of 1 means the user
// declined.
int32_t CardRenameFile(CardBase* card, const std::string& oldName, const std::string& newName) {
    std::string oldCard, newCard;
    if (CardNameFromPath(oldName, &oldCard) != 0 &&
        nerabell::AskWarning(card->prompt, nerabell::TextWith(kTextOldNameInvalid, oldName),
                   nerabell::prompt::kOk | nerabell::prompt::kCancel) != 0)
        return 1;
    if (CardNameFromPath(newName, &newCard) != 0 &&
        nerabell::AskWarning(card->prompt, nerabell::TextWith(kTextNewNameInvalid, newName),
                   nerabell::prompt::kOk | nerabell::prompt::kCancel) != 0)
        return 1;
    const int32_t result = CardTransact(card, ("0100MN,FIL," + oldCard + "," + newCard).c_str());
    return result == 1 ? 0 : CardMapResult(result);
}

int32_t CardWriteBlock(CardBase* card, const uint8_t* bytes, size_t count) {
    // The count travels as one byte, in which 256 becomes 00. An empty block would look the same,
    // so it is refused.
    if (count == 0 || count > 256)
        return CardMapResult(kCommFailure);
    std::string command = "0100MW,FIL,00000," + Hex2(static_cast<uint32_t>(count & 0xFF)) + ",";
    command.append(reinterpret_cast<const char*>(bytes), count);
    const int32_t result =
        CardTransactLen(card, reinterpret_cast<const uint8_t*>(command.data()), command.size());
    return result == 1 ? 0 : CardMapResult(result);
}

// Returns the reader's own status so that the caller can tell the last block from no more data. It
// takes blocks straight from the reader, past the buffer of CardReadRecord, so mixing both on one
// open file would leave holes in the records.
int32_t CardReadBlock(CardBase* card, std::string* bytes) {
    char block[257];
    int32_t count = 0;
    const int32_t status = CardTransact(card, "0100MR,FIL,00000,00", block, 256, &count);
    bytes->clear();
    if (status == 0 || status == 1)
        bytes->assign(block, static_cast<size_t>(count));
    return status;
}

}  // namespace dwq
