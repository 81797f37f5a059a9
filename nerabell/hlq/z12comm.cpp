/*
 * Drives a receiver over a serial port in two ways: text commands answered by a "$PASHR" line, and
 * host mode, where single command bytes fetch raw file headers and memory words. Listing,
 * download, delete, clear and the number queries first go through PrepareLink, which finds the
 * rate once and then stays ready. Listing and download hold a HostMode guard while they fetch, and
 * the text commands run outside it. Host-mode fetches and the ionosphere block pass through
 * Agreed, which repeats them until two answers match. Failures are stored as an error and returned
 * as 0 or an empty optional.
 */
#include "nerabell/hlq/z12comm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/instrumentwait.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/clockwait.h"
#include "platform/com/bstr.h"
#include "platform/os/clock.h"
#include "platform/protocol/linkio.h"

namespace nerabell::hlq {

namespace {

// The header command is followed by one index byte; the memory command by six bytes, a 4-byte word
// address and a 2-byte word count.
constexpr uint8_t kHostHeader = 0x02;
constexpr uint8_t kHostMemory = 0x04;
// How often a host-mode read is made until two reads agree.
constexpr int kReadTries = 6;
// The line counts as quiet after this long without a byte; a receiver that
// goes on sending is waited for this long at most.
constexpr int32_t kQuietMs = 100;
constexpr int32_t kQuietLimitMs = 30000;
// How long leaving host mode waits for the receiver's last byte.
constexpr int32_t kPollMs = 20;
// The search for the receiver's rate gives up after this long.
constexpr auto kSearchLimit = std::chrono::seconds(13);
// Tried in this order after the configured rate, so a configured rate that is also listed here
// gets two tries in a round.
constexpr uint32_t kSearchRates[] = {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 600, 300};

// A text shorter than the prefix never matches, so the compare stays inside the text.
bool StartsNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && ::strncasecmp(text.data(), prefix, n) == 0;
}

// Low byte first, whatever the PC's own byte order: 4010 (0x0FAA) in 4 bytes goes out as AA 0F 00
// 00.
void PutLe(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>(value >> (8 * i)));
}

// Leaves host mode however a listing or download ends.
class HostMode {
public:
    // When entering fails, entered_ stays false and the destructor sends nothing. The Z12Comm must
    // outlive the guard.
    explicit HostMode(Z12Comm* comm) : comm_(comm) { entered_ = comm_->EnterHostMode() != 0; }
    ~HostMode() {
        if (entered_)
            comm_->LeaveHostMode();
    }
    // A copy would leave host mode a second time from its own destructor.
    HostMode(const HostMode&) = delete;
    HostMode& operator=(const HostMode&) = delete;
    bool Entered() const { return entered_; }
    // Clears entered_ so that the destructor does not leave again. ReceiveFile uses Leave and
    // Enter to step out for one text query; if Enter then fails, the guard counts as outside host
    // mode.
    void Leave() {
        if (entered_)
            comm_->LeaveHostMode();
        entered_ = false;
    }
    bool Enter() { return entered_ = comm_->EnterHostMode() != 0; }

private:
    Z12Comm* comm_;
    bool entered_;
};

}  // namespace

// The time-out is used twice: as the base class's read time-out, and kept here for the replies,
// echoes and host answers this class waits for itself.
Z12Comm::Z12Comm(const SerialSettings* settings, int32_t replyTimeoutMs)
    : CommBase(settings), replyTimeoutMs_(replyTimeoutMs) {
    SetReadTimeout(replyTimeoutMs);
}

void Z12Comm::ErrorFromCode(int32_t code) {
    SetErrorId(code);
    if (code >= 256)
        StoreError(code);
}

// Null means the error is already set, so a caller only has to return 0. Opening with "wb" empties
// an existing file at once. The pointer closes the file on each way out of the caller.
Z12Comm::FilePtr Z12Comm::CreateDestination(const DeviceFileEntry& entry) {
    FilePtr file(std::fopen(entry.localPath, "wb"), &std::fclose);
    if (!file)
        ErrorFromCode(kErrFile);
    return file;
}

// Buffered bytes are pushed out here so that a failed write is still reported: the FilePtr drops
// the result of fclose. This is also the one place that reports 100 percent.
int32_t Z12Comm::FinishDestination(FILE* file) {
    if (std::fflush(file) != 0) {
        ErrorFromCode(kErrFile);
        return 0;
    }
    ReportProgress(100);
    return 1;
}

bool Z12Comm::EnsurePort() {
    if (Port())
        return true;
    if (OpenPort())
        return true;
    ErrorFromCode(kErrOpenPort);
    return false;
}

// The list is not read, which is why SendFile can pass a null pointer.
int32_t Z12Comm::SendFiles(const LocalFileRecord*) {
    StoreError("The HLQ receiver takes no files from the PC.");
    return 0;
}

int32_t Z12Comm::SendFile(const char*) { return SendFiles(nullptr); }

// The text must carry its own CR LF. A result of 1 means the bytes were written and the receiver
// had its 200 ms, not that it agreed: the answer is for ReadReply to fetch, or is thrown away by
// the next command's discard.
int32_t Z12Comm::SendCommand(const std::string& text) {
    if (CancelSet())
        return 0;
    // Late bytes of an earlier reply would otherwise be read as the answer to this command.
    port::PortDiscardInput(Port());
    const auto length = static_cast<int32_t>(text.size());
    const bool sent = Port() &&
                      port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(text.data()), length) == length;
    if (!sent) {
        ErrorFromCode(kErrSend);
        return 0;
    }
    // The receiver's time to take the command; a Cancel ends it.
    port::PortWaitMs(Port(), 200, Waits());
    if (CancelSet()) {
        ErrorFromCode(kErrAborted);
        return 0;
    }
    return 1;
}

std::optional<std::string> ReadPashReply(transport::ByteTransport& link, transport::WaitContext& waits, size_t max,
                                         bool binary, transport::Millis wait, transport::Io* io) {
    // AwaitMark consumes the mark, so it is put back in front of what follows, and its length
    // counts towards max. In a binary reply with a 6-byte mark and a max of 87, 81 more bytes are
    // read.
    const std::string mark = kReply;
    const std::string control{char(kAck), char(kNak)};
    std::string rest;
    *io = protocol::AwaitMark(link, waits, mark, max, waits.After(wait), control);
    if (*io != transport::Io::Ok)
        return std::nullopt;
    if (binary) {
        *io = protocol::ReadCount(link, waits, max > mark.size() ? max - mark.size() : 0, wait, &rest);
        if (*io != transport::Io::Ok)
            return std::nullopt;
        return mark + rest;
    }
    // A line cut by its room is taken as it stands, as the receiver's
    // longest replies fill it.
    bool full = false;
    *io = protocol::ReadLine(link, waits, '\n', max + control.size(), wait, &rest, &full);
    if (*io != transport::Io::Ok)
        return std::nullopt;
    std::string reply = mark;
    // ACK and NAK are taken out before the cut to max, so they use up none of the reply's room;
    // the line was read with two bytes to spare for them. The CR goes last, as the cut may already
    // have removed it.
    for (char c : rest)
        if (control.find(c) == std::string::npos)
            reply.push_back(c);
    if (reply.size() > max)
        reply.resize(max);
    if (!reply.empty() && reply.back() == '\r')
        reply.pop_back();
    return reply;
}

std::optional<std::string> Z12Comm::ReadReply(size_t max, bool binary) {
    // Starting from Failed makes a missing port report "no response", as a silent receiver does;
    // only a stopped wait is reported as a cancel.
    transport::Io io = transport::Io::Failed;
    std::optional<std::string> reply;
    if (Port())
        reply = ReadPashReply(Link(), Waits(), max, binary, transport::Millis(replyTimeoutMs_), &io);
    if (!reply)
        ErrorFromCode(io == transport::Io::Stopped ? kErrAborted : kErrNoResponse);
    return reply;
}

// In host mode the receiver echoes the command byte, and only the same byte coming back counts as
// taken. No error is stored here: a failure is one lost try for Agreed, whose caller reports the
// final result.
int32_t Z12Comm::SendCommandByte(uint8_t byte) {
    if (!Port() || !port::PortPutByte(Port(), byte))
        return 0;
    uint8_t echo = 0;
    size_t got = 0;
    const transport::Io io =
        transport::Read(Link(), Waits(), &echo, 1, &got, Waits().After(transport::Millis(replyTimeoutMs_)));
    return io == transport::Io::Ok && echo == byte ? 1 : 0;
}

// Reads the port's present settings and changes only the rate and the write time-out, so the rest
// stays as opened. The rate must not be 0, as it is a divisor.
int32_t Z12Comm::SetPortBaud(uint32_t rate) {
    port::PortSettings settings;
    if (!Port() || !port::PortGetConfig(Port(), &settings))
        return 0;
    settings.baud = static_cast<int32_t>(rate);
    // Slower lines get longer to write: 9600 gives 20 + 2500 = 2520 ms, 300 gives 666 + 2500 =
    // 3166 ms.
    settings.writeTimeout = static_cast<int32_t>(200000 / rate + 2500);
    return port::PortSetConfig(Port(), settings) ? 1 : 0;
}

// Any reply line that begins with the "$PASHR" mark counts as entry; its content is not looked at.
int32_t Z12Comm::EnterHostMode() {
    char line[32];
    std::snprintf(line, sizeof line, "%s,%s\r\n", kSet, "HOS");
    return SendCommand(line) && ReadReply(80) ? 1 : 0;
}

// A zero byte ends host mode. The result is 1 whatever the receiver does, so callers do not test
// it. Input is discarded before and after, so that neither old answer bytes nor the receiver's
// last byte run into the next text reply.
int32_t Z12Comm::LeaveHostMode() {
    port::PortDiscardInput(Port());
    port::PortPutByte(Port(), 0);
    // A Cancel pressed during the receiver's time ends it at once; one set
    // before is what this leave follows, and the receiver gets its time.
    const bool cancelledBefore = CancelSet();
    port::PortWaitMs(Port(), 200, [cancelledBefore] { return !cancelledBefore && CancelSet(); });
    uint8_t ignored = 0;
    port::PortReadByteWithin(Port(), &ignored, kPollMs);
    port::PortDiscardInput(Port());
    return 1;
}

std::optional<std::string> Z12Comm::Query(const std::string& text, size_t max) {
    if (!SendCommand(text))
        return std::nullopt;
    return ReadReply(max);
}

bool Z12Comm::Acknowledged(const std::optional<std::string>& reply) {
    return reply && StartsNoCase(*reply, "$PASHR,ACK");
}

// Sets the PC's port to the rate and asks for PRT; at a wrong rate no readable reply comes back.
// The port stays at this rate afterwards, which FindBaud relies on when it stops at the first
// success.
std::optional<char> Z12Comm::ProbeBaud(uint32_t rate) {
    port::PortDiscardInput(Port());
    if (!SetPortBaud(rate) || !SendCommand("$PASHQ,PRT\r\n"))
        return std::nullopt;
    std::optional<std::string> reply = ReadReply(25);
    if (!reply || !StartsNoCase(*reply, "$PASHR,PRT") || reply->size() < 12)
        return std::nullopt;
    // Index 11 is the first character after "$PASHR,PRT,": a reply of "$PASHR,PRT,B,5" gives 'B'.
    // PrepareLink puts this letter into the SPD command.
    return (*reply)[11];
}

// One round of the search: the configured rate first, as a match there saves changing the
// receiver's rate, then the list. Empty means no rate answered or a Cancel was set; the caller
// tells the two apart with CancelSet.
std::optional<std::pair<uint32_t, char>> Z12Comm::FindBaud(InstrumentWait* shown) {
    const uint32_t configured = Settings()->baud;
    if (shown)
        shown->Trying(configured);
    if (std::optional<char> letter = ProbeBaud(configured))
        return std::pair{configured, *letter};
    for (uint32_t rate : kSearchRates) {
        if (shown)
            shown->Trying(rate);
        if (CancelSet())
            return std::nullopt;
        if (std::optional<char> letter = ProbeBaud(rate))
            return std::pair{rate, *letter};
    }
    return std::nullopt;
}

// The steps depend on their order: find the rate, bring both ends to the configured one, silence
// other output, then identify the receiver. SetLinkReady comes last, so a failure on the way makes
// the next call go through all the steps again.
int32_t Z12Comm::PrepareLink() {
    if (LinkReady())
        return 1;
    if (!EnsurePort())
        return 0;
    InstrumentWait shown(Prompt(), SearchWhat(), SearchCancel(), kSearchLimit);
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    std::optional<std::pair<uint32_t, char>> found;
    // The time limit is looked at between rounds, so a round that has begun is finished unless a
    // Cancel stops it.
    while (!(found = FindBaud(&shown))) {
        if (CancelSet()) {
            ErrorFromCode(kErrAborted);
            return 0;
        }
        if (clock.Monotonic() - start > kSearchLimit) {
            ErrorFromCode(kErrComms);
            return 0;
        }
    }
    const uint32_t configured = Settings()->baud;
    // The receiver is told the new rate while the PC still talks at the old one, and only then
    // does the PC's port follow. The other way round, the command would go out at a rate the
    // receiver is not listening to.
    if (found->first != configured) {
        char line[32];
        std::snprintf(line, sizeof line, "$PASHS,SPD,%c,%c\r\n", found->second, BaudCode(configured));
        if (!SendCommand(line) || !SetPortBaud(configured))
            return 0;
    }
    LeaveHostMode();
    // Host-mode answers are counted bytes with no mark, so a message the receiver sent by itself
    // would be taken for data. The replies are not read; the discard in the next SendCommand
    // removes them.
    for (char p : {'A', 'B', 'C', 'D'}) {
        char line[40];
        std::snprintf(line, sizeof line, "%s,NME,ALL,%c,OFF\r\n", kSet, p);
        if (!SendCommand(line))
            return 0;
    }
    std::optional<std::string> rid;
    // The PRT reply only has to arrive, which shows that the link works at the configured rate.
    // The RID reply is kept for the test below.
    if (!Query("$PASHQ,PRT\r\n") || !(rid = Query("$PASHQ,RID\r\n")))
        return 0;
    // In "$PASHR,RID,ZM" the type stands at index 11 and 12, so at least 13 characters are needed;
    // the length is tested first because compare throws when its start lies beyond the end.
    if (rid->size() < 13 || rid->compare(11, 2, "ZM") != 0) {
        StoreError("The receiver does not answer in host mode.");
        return 0;
    }
    char line[32];
    std::snprintf(line, sizeof line, "%s,%s,N\r\n", kSet, "REC");
    // The result is not tested: the link counts as ready whether or not this command goes through.
    SendCommand(line);
    ionosphere_ = true;
    SetLinkReady(true);
    return 1;
}

std::optional<std::string> Z12Comm::ReadAnswer(size_t count) {
    // Waits as long as the answer keeps coming, and no longer than one
    // reply time-out once it has stopped; more than was asked for is a
    // wrong answer.
    std::string answer;
    if (protocol::ReadCount(Link(), Waits(), count, transport::Millis(replyTimeoutMs_), &answer) != transport::Io::Ok ||
        Link().InputCount() != 0)
        return std::nullopt;
    return answer;
}

// Fetches until two answers agree (a line that damages bytes rarely damages
// two reads alike). After a failed or differing answer the receiver may
// still be sending what a damaged request asked for: the line is let go
// quiet first, so the next answer is not mixed with it.
template <class Fetch>
std::optional<std::string> Z12Comm::Agreed(Fetch fetch) {
    // Each differing answer is kept, so a match with any earlier one is enough: answers A, B, A
    // succeed at the third read.
    std::vector<std::string> answers;
    for (int i = 0; i < kReadTries && !CancelSet(); ++i) {
        std::optional<std::string> now = fetch();
        if (now && std::find(answers.begin(), answers.end(), *now) != answers.end())
            return now;
        // A good first answer is followed at once by the second read; quietening costs at least
        // one quiet period, so it is kept for failed or differing answers.
        if (!now || !answers.empty())
            Quieten();
        if (now)
            answers.push_back(std::move(*now));
    }
    // Reached both after the last try and after a Cancel, so callers ask CancelSet which error to
    // report.
    return std::nullopt;
}

void Z12Comm::Quieten() {
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    // Each pass throws away what has come and waits again, so the quiet time starts anew with
    // every burst. A Cancel or the limit ends the loop while bytes are still coming.
    do {
        port::PortDiscardInput(Port());
        if (!port::PortAwaitRx(Port(), 1, kQuietMs))
            return;
    } while (!CancelSet() && clock.Monotonic() - start < std::chrono::milliseconds(kQuietLimitMs));
}

std::optional<std::string> Z12Comm::ReadHeader(uint8_t index) {
    return Agreed([&]() -> std::optional<std::string> {
        // Only input is discarded: output is never left queued here, and a
        // flushed output ring reads as empty until its writer next runs.
        port::PortDiscardInput(Port());
        // Only the command byte is echoed; the index byte after it is not, so the next bytes to
        // arrive are the header's.
        if (!SendCommandByte(kHostHeader) || !port::PortPutByte(Port(), index))
            return std::nullopt;
        port::PortWaitMs(Port(), 200, Waits());
        if (CancelSet())
            return std::nullopt;
        return ReadAnswer(HostFileHeader::kSize);
    });
}

// The address and count are in words of two bytes. Ten words from 4010 are asked for as AA 0F 00
// 00 0A 00 and answered by 20 bytes.
std::optional<std::string> Z12Comm::ReadWords(uint32_t address, uint16_t count) {
    return Agreed([&]() -> std::optional<std::string> {
        port::PortDiscardInput(Port());
        std::string request;
        PutLe(&request, address, 4);
        PutLe(&request, count, 2);
        if (!SendCommandByte(kHostMemory) ||
            port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(request.data()), 6) != 6)
            return std::nullopt;
        return ReadAnswer(size_t{count} * 2);
    });
}

// This is a text command, so the receiver must be out of host mode. A binary reply has exactly the
// length asked for, so the part after the tag is always whole.
std::optional<std::string> Z12Comm::ReadIonosphere() {
    return Agreed([&]() -> std::optional<std::string> {
        std::optional<std::string> reply;
        if (!SendCommand("$PASHQ,ION\r\n") || !(reply = ReadReply(kTagLength + kIonoSize, true)))
            return std::nullopt;
        return reply->substr(kTagLength, kIonoSize);
    });
}

void Z12Comm::Progress(uint32_t done, uint32_t total, IProgress* progress) const {
    // The product is formed in 64 bits, as done * 100 can overflow 32. The 1 added to the total
    // avoids a division by zero and holds the figure below 100 until FinishDestination: 1000 of
    // 1000 bytes gives 100000 / 1001 = 99.
    ReportProgress(static_cast<int32_t>(uint64_t{done} * 100 / (uint64_t{total} + 1)));
    if (progress)
        progress->OnProgress(done);
}

// Counts `read` in words but `*done` in bytes, so each chunk adds twice its words. `*done` runs on
// across calls, which lets ReceiveFile show one progress figure for the whole file.
bool Z12Comm::ReadMemory(uint32_t first, uint32_t words, FILE* file, uint32_t* done, uint32_t total,
                         IProgress* progress) {
    for (uint32_t read = 0; read < words;) {
        const auto chunk = static_cast<uint16_t>(std::min(kChunkWords, words - read));
        std::optional<std::string> bytes = ReadWords(first + read, chunk);
        if (!bytes) {
            if (CancelSet())
                ErrorFromCode(kErrAborted);
            else
                ErrorFromCode(kErrCommsData);
            return false;
        }
        if (std::fwrite(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
            ErrorFromCode(kErrFile);
            return false;
        }
        read += chunk;
        *done += 2u * chunk;
        Progress(*done, total, progress);
    }
    return true;
}

// The entry must come from GetDirectory: its tag is the receiver's index of the file and its size
// is checked against a fresh header. The parts are written in the fixed order of the .hlq layout,
// with nothing sought back to.
int32_t Z12Comm::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));
    ReportProgress(0);
    if (!PrepareLink())
        return 0;
    HostMode host(this);
    if (!host.Entered())
        return 0;
    std::optional<std::string> raw = ReadHeader(static_cast<uint8_t>(entry->tag));
    if (!raw) {
        ErrorFromCode(CancelSet() ? kErrAborted : kErrCommsData);
        return 0;
    }
    const std::optional<HostFileHeader> header =
        DecodeHostHeader(reinterpret_cast<const uint8_t*>(raw->data()), raw->size());
    // An index may stand for another file once the receiver's files change, so the header's word
    // count must still give the listed size. The test comes before the PC file is created, so a
    // stale entry leaves an existing file untouched.
    if (!header || header->length == 0 || header->length > kMaxHostWords ||
        header->length * 2 + kHostPrefix != entry->size) {
        StoreError("The receiver's files have changed since they were listed: refresh the list and copy again.");
        return 0;
    }
    FilePtr file = CreateDestination(*entry);
    if (!file)
        return 0;
    const uint32_t total = entry->size;
    uint32_t done = HostFileHeader::kSize;
    if (std::fwrite(raw->data(), 1, raw->size(), file.get()) != raw->size()) {
        ErrorFromCode(kErrFile);
        return 0;
    }
    Progress(done, total, progress);

    // Zeros keep the block's place when none is read, so the parts after it stay at the same
    // offsets.
    std::string iono(kIonoSize, '\0');
    if (ionosphere_) {
        // The ionosphere query is a text command, so host mode is left for it and entered again
        // before the memory reads.
        host.Leave();
        std::optional<std::string> block = ReadIonosphere();
        if (!block || !host.Enter()) {
            ErrorFromCode(CancelSet() ? kErrAborted : kErrNoResponse);
            return 0;
        }
        iono = *block;
    }
    if (CancelSet()) {
        ErrorFromCode(kErrAborted);
        return 0;
    }
    if (std::fwrite(iono.data(), 1, iono.size(), file.get()) != iono.size()) {
        ErrorFromCode(kErrFile);
        return 0;
    }
    done += kIonoSize;
    Progress(done, total, progress);

    // The memory block must come before the file's own words. The first failure skips the second
    // read, and ReadMemory has already stored the error.
    if (!ReadMemory(kMemoryFirstWord, kMemoryWords, file.get(), &done, total, progress) ||
        !ReadMemory(header->start, header->length, file.get(), &done, total, progress))
        return 0;
    return FinishDestination(file.get());
}

int32_t Z12Comm::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    if (!PrepareLink())
        return 0;
    HostMode host(this);
    if (!host.Entered())
        return 0;
    // Points at the link the next entry goes into: first the caller's pointer, then the `next` of
    // the last entry, so entries keep the receiver's order.
    DeviceFileEntry** tail = list;
    DeviceFileEntry* head = nullptr;
    // The caller gets either the whole list or none: what was built so far is freed and the
    // caller's pointer is cleared again.
    auto fail = [&](int32_t code) {
        FreeDeviceFileList(head);
        *list = nullptr;
        ErrorFromCode(code);
        return 0;
    };
    HostNamer namer;
    for (int i = 0; i < kHostFiles; ++i) {
        if (CancelSet())
            return fail(kErrAborted);
        std::optional<std::string> raw = ReadHeader(static_cast<uint8_t>(i));
        if (!raw)
            return fail(CancelSet() ? kErrAborted : kErrCommsData);
        const std::optional<HostFileHeader> header =
            DecodeHostHeader(reinterpret_cast<const uint8_t*>(raw->data()), raw->size());
        // A header with no words marks the end of the files, so an empty receiver gives success
        // with a null list.
        if (header->length == 0)
            break;
        if (header->length > kMaxHostWords)
            return fail(kErrCommsData);
        std::optional<std::string> name = namer.Next(*header);
        if (!name) {
            FreeDeviceFileList(head);
            *list = nullptr;
            StoreError("The receiver holds more files of one day than can be named: copy them with the receiver's own tools.");
            return 0;
        }
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, name->c_str());
        // ReceiveFile tests this same sum, so the two must change together. The tag is the index
        // that ReadHeader takes.
        entry->size = header->length * 2 + kHostPrefix;
        entry->tag = i;
        if (!head)
            head = entry;
        *tail = entry;
        tail = &entry->next;
    }
    return 1;
}

// The receiver deletes by position, not by name, so a fresh listing is made and the name looked up
// in it, ignoring case. GetDirectory has left host mode by the time it returns, so the text
// command below is understood.
int32_t Z12Comm::DeleteFile(const char* name) {
    DeviceFileEntry* list = nullptr;
    if (!GetDirectory(&list))
        return 0;
    int position = -1, at = 0;
    for (const DeviceFileEntry* e = list; e; e = e->next, ++at)
        if (::strcasecmp(e->name, name) == 0)
            position = at;
    FreeDeviceFileList(list);
    if (position < 0) {
        StoreError((std::string("The receiver holds no file ") + name + ": refresh the list.").c_str());
        return 0;
    }
    char line[40];
    std::snprintf(line, sizeof line, "$PASHS,FIL,D,%d\r\n", position);
    std::optional<std::string> reply = Query(line);
    if (!Acknowledged(reply)) {
        // A missing reply has already stored its own error in Query; only a reply that is not an
        // ACK is reported as a refusal.
        if (reply)
            StoreError((std::string("The receiver refused to delete ") + name + ".").c_str());
        return 0;
    }
    // The receiver's time to rewrite its directory; a Cancel only cuts the wait.
    port::PortWaitMs(Port(), 1000, Waits());
    return 1;
}

int32_t Z12Comm::ClearMemory() {
    if (!PrepareLink())
        return 0;
    char line[40];
    std::snprintf(line, sizeof line, "%s,%s,D,999\r\n", kSet, "FIL");
    // Both results are kept in variables so that the second command is sent even when the first
    // was not acknowledged.
    const bool files = Acknowledged(Query(line));
    std::snprintf(line, sizeof line, "%s,CLM\r\n", kSet);
    const bool memory = Acknowledged(Query(line));
    if (!files || !memory) {
        StoreError("The receiver did not confirm that its memory was cleared: list it to see what is left.");
        return 0;
    }
    port::PortWaitMs(Port(), 15000, Waits());
    return 1;
}

// `*value` is written only when field 4 of the reply holds a number, so on 0 the caller's value
// stands.
int32_t Z12Comm::QueryFls(int32_t* value) {
    std::optional<std::string> reply;
    if (!PrepareLink() || !(reply = Query("$PASHQ,FLS,0\r\n")))
        return 0;
    std::optional<std::string> field = PashField(4, *reply);
    std::optional<uint32_t> number = field ? FieldNumber(*field) : std::nullopt;
    if (!number)
        return 0;
    *value = static_cast<int32_t>(*number);
    return 1;
}

// Works as QueryFls does, but takes its number from field 3.
int32_t Z12Comm::QueryCrs(int32_t* value) {
    std::optional<std::string> reply;
    if (!PrepareLink() || !(reply = Query("$PASHQ,CRS\r\n")))
        return 0;
    std::optional<std::string> field = PashField(3, *reply);
    std::optional<uint32_t> number = field ? FieldNumber(*field) : std::nullopt;
    if (!number)
        return 0;
    *value = static_cast<int32_t>(*number);
    return 1;
}

}  // namespace nerabell::hlq
