/*
 * Drives a receiver over a serial port with text commands: finds its speed, lists its files,
 * downloads and deletes them. PrepareLink comes first; it opens the port, searches the baud rate
 * and asks the receiver to move to the configured one. An operation that reads an answer then
 * sends its command with SendCommand, waits for the prompt with ReadPrompt and takes the data with
 * ReadCheckedLine or ReadBlock. Methods answer 1 for success and 0 for failure, with the cause
 * usually kept through StoreError. A Cancel is looked for before each command.
 */
#include "nerabell/corvale/corcomm.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "nerabell/core/strings.h"
#include "nerabell/corvale/oem3.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/instrumentwait.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/clockwait.h"
#include "platform/com/bstr.h"
#include "platform/os/clock.h"
#include "platform/protocol/linkio.h"

namespace nerabell::corvale {

namespace {

// The order of the search after the configured rate, which FindBaud tries first and skips here.
constexpr uint32_t kRates[] = {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300};
constexpr auto kSearchLimit = std::chrono::seconds(13);
constexpr size_t kMaxListingLine = 4300;
constexpr size_t kStatusBlock = 84;
constexpr int kChannels = 12;

bool SameNoCase(const std::string& a, const char* b) {
    if (a.size() != std::char_traits<char>::length(b))
        return false;
    // toupper is defined only for unsigned char values and EOF, so the casts keep bytes from 0x80
    // up valid.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

CorComm::CorComm(const SerialSettings* settings, int32_t iconOffset, int32_t readTimeoutMs)
    : CommBase(settings), iconOffset_(iconOffset) {
    SetReadTimeout(readTimeoutMs);
}

int32_t CorComm::SendFiles(const LocalFileRecord*) { return 0; }
int32_t CorComm::SendFile(const char*) { return 0; }

int32_t CorComm::SendCommand(const std::string& text) {
    if (CancelSet()) {
        StoreError(kErrAbortedByUser);
        return 0;
    }
    // Drops what is left of earlier answers, so that it is not taken for the answer to this
    // command.
    port::PortFlushRx(Port());
    const std::string line = text + '\r';
    if (port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(line.data()), static_cast<int32_t>(line.size())) !=
        static_cast<int32_t>(line.size())) {
        StoreError(kErrSend);
        return 0;
    }
    return 1;
}

int32_t CorComm::ReadLine(std::string* line, size_t max) {
    if (CancelSet()) {
        StoreError(kErrAbortedByUser);
        return 0;
    }
    switch (protocol::ReadLine(Link(), Waits(), protocol::LineAssembler::kCrLf, max, ReadWait(), line)) {
    case transport::Io::Ok:
        return 1;
    case transport::Io::Stopped:
        StoreError(kErrAbortedByUser);
        return 0;
    default:
        StoreError(kErrNoResponse);
        return 0;
    }
}

int32_t CorComm::ReadCheckedLine(std::string* line, size_t max) {
    if (!ReadLine(line, max))
        return 0;
    // When the check fails, the caller gets 0 and the line as received, and no error is stored
    // here.
    auto checked = CheckedLine(*line);
    if (!checked)
        return 0;
    *line = *checked;
    return 1;
}

// Reads n bytes in pieces of at most 256, so 600 bytes come as 256, 256 and 88. The file gets all
// of them, the string only grows to `keep`. With n 0 it succeeds without touching the line.
int32_t CorComm::ReadBlock(std::string* into, FILE* out, uint32_t n, IProgress* progress, size_t keep) {
    uint32_t got = 0;
    uint8_t chunk[256];
    while (got < n) {
        if (CancelSet()) {
            StoreError(kErrAbortedByUser);
            return 0;
        }
        // On the session's waits, so that a Cancel while the receiver is
        // silent ends the read within one slice.
        const size_t want = std::min<size_t>(sizeof chunk, n - got);
        // Each piece has its own deadline, so a long file is not limited as a whole. Bytes that
        // came before a failure are still stored and counted.
        size_t read = 0;
        const transport::Io io = transport::Read(Link(), Waits(), chunk, want, &read, Waits().After(ReadWait()));
        if (read > 0) {
            if (into && into->size() < keep)
                into->append(reinterpret_cast<const char*>(chunk), std::min(read, keep - into->size()));
            if (out && std::fwrite(chunk, 1, read, out) != read) {
                StoreError(kErrFile);
                return 0;
            }
            got += static_cast<uint32_t>(read);
            if (progress)
                progress->OnProgress(got);
            // 64 bits, because got * 100 passes 32 bits from 42949673 bytes on; n is above 0
            // inside the loop.
            if (receiving_)
                ReportProgress(static_cast<int32_t>(uint64_t{got} * 100 / n));
            port::PumpMessages();
        }
        if (io == transport::Io::Stopped) {
            StoreError(kErrAbortedByUser);
            return 0;
        }
        if (io != transport::Io::Ok) {
            StoreError(kErrNoResponse);
            return 0;
        }
    }
    return 1;
}

int32_t CorComm::ReadPrompt(bool silenceAnswers) {
    // "COMn>" and its line end; what comes before it is passed over.
    std::string rest;
    transport::Io io = protocol::AwaitMark(Link(), Waits(), "COM", kMaxListingLine, Waits().After(ReadWait()));
    // The four characters are the digit, the > and the two of the line end. The digit is kept
    // because PrepareLink passes it to PortCommand.
    if (io == transport::Io::Ok)
        io = protocol::ReadCount(Link(), Waits(), 4, ReadWait(), &rest);
    if (io == transport::Io::Stopped) {
        StoreError(kErrAbortedByUser);
        return 0;
    }
    // With silenceAnswers set, a missing prompt counts as success, and portDigit_ keeps its
    // earlier value.
    if (io != transport::Io::Ok)
        return silenceAnswers ? 1 : 0;
    if (!std::isdigit(static_cast<unsigned char>(rest[0])))
        return 0;
    portDigit_ = rest[0] - '0';
    return 1;
}

int32_t CorComm::SetPortBaud(uint32_t rate) {
    port::PortSettings s;
    if (!port::PortGetConfig(Port(), &s))
        return 0;
    s.baud = static_cast<int32_t>(rate);
    return port::PortSetConfig(Port(), s);
}

// Asks for the version at one rate and looks for the answer. The wait is the time of 130 bits plus
// 140 ms: 13 + 140 = 153 ms at 9600, 433 + 140 = 573 ms at 300.
int32_t CorComm::ProbeBaud(uint32_t rate) {
    port::PortFlushRx(Port());
    if (!SetPortBaud(rate) || !SendCommand("version"))
        return 0;
    // The answer has the time it takes on the line at this rate; what comes
    // at another rate is noise, passed over until the "OEM" line.
    const transport::Deadline answer = Waits().After(transport::Millis(130000 / rate + 140));
    std::string line;
    if (protocol::AwaitMark(Link(), Waits(), "OEM", 256, answer) != transport::Io::Ok ||
        protocol::ReadLine(Link(), Waits(), '\n', 256, ReadWait(), &line) != transport::Io::Ok)
        return 0;
    // The "OEM" line is the answer; some firmware sends no prompt after it.
    return ReadPrompt(true);
}

// Leaves the port at the rate that answered, since each probe sets it. 0 means that a whole pass
// brought no answer or that a Cancel came; PrepareLink tells the two apart.
int32_t CorComm::FindBaud(uint32_t* rate, InstrumentWait* shown) {
    auto probe = [&](uint32_t r) {
        if (shown)
            shown->Trying(r);  // a Cancel pressed meanwhile is seen before the probe
        return ProbeBaud(r) != 0;
    };
    const uint32_t configured = Settings()->baud;
    if (probe(configured)) {
        *rate = configured;
        return 1;
    }
    for (uint32_t r : kRates) {
        if (r == configured)
            continue;
        if (CancelSet())
            return 0;
        if (probe(r)) {
            *rate = r;
            return 1;
        }
    }
    return 0;
}

void CorComm::Drain() {
    // Noise on the line must not hold the search beyond its limit.
    const auto until = os::CurrentClock().Monotonic() + kSearchLimit;
    for (uint8_t b = 0; !CancelSet() && os::CurrentClock().Monotonic() < until && port::PortReadByte(Port(), &b);) {
    }
}

int32_t CorComm::PrepareLink() {
    if (LinkReady())
        return 1;
    if (!Port() && !OpenPort())
        return 0;
    InstrumentWait shown(Prompt(), SearchWhat(), SearchCancel(), kSearchLimit);
    // Taken before the drain, so that its time counts toward the limit. The limit is looked at
    // only between passes, so at least one pass is begun.
    const auto t0 = os::CurrentClock().Monotonic();
    Drain();
    uint32_t found = 0;
    while (!FindBaud(&found, &shown)) {
        if (CancelSet()) {
            StoreError(kErrAbortedByUser);
            return 0;
        }
        if (os::CurrentClock().Monotonic() - t0 > kSearchLimit) {
            StoreError(kErrCommunications);
            return 0;
        }
    }
    foundBaud_ = found;
    const uint32_t configured = Settings()->baud;
    if (found != configured) {
        // Sent at the found speed, which the port still has from the probe. The wait after it is,
        // with 115200 configured and 9600 found, 0 + 31 + 200 = 231 ms.
        SendCommand(PortCommand(portDigit_, *Settings()));
        // The command's time on the line before the receiver changes speed;
        // a Cancel ends it, and the search is left unfinished.
        port::PortWaitMs(Port(), 100000 / configured + 300000 / found + 200, Waits());
        if (CancelSet()) {
            StoreError(kErrAbortedByUser);
            return 0;
        }
        // The port follows only now: a switch before the command had left would garble it.
        if (!SetPortBaud(configured))
            return 0;
        ProbeBaud(configured);
    }
    SetLinkReady(true);
    return 1;
}

int32_t CorComm::EndOperation() { return SendCommand("UNLOGALL"); }

// Searches the rate again after the reset; the result tells only that RESET was sent.
int32_t CorComm::ResetReceiver() {
    if (!SendCommand("RESET"))
        return 0;
    uint32_t rate = 0;
    FindBaud(&rate);
    return 1;
}

int32_t CorComm::DeleteFile(const char* name) {
    // The command is built first, so that a refused name costs no search for the receiver. A null
    // name counts as empty.
    const auto command = DeleteCommand(name ? name : "");
    if (!command) {
        StoreError(kErrUnknown);
        return 0;
    }
    if (!PrepareLink())
        return 0;
    const int32_t sent = SendCommand(*command);
    EndOperation();
    return sent;
}

int32_t CorComm::ListFiles(DeviceFileEntry** list) {
    std::string logging;
    std::string status;
    // The name of the log being written starts at offset 40; strnlen stops after 13 bytes if no
    // zero ends it. If the query fails, the name stays empty and the listing goes on.
    if (SendCommand("pdc log statusb") && ReadPrompt() && ReadBlock(&status, nullptr, kStatusBlock, nullptr))
        logging = std::string(status.c_str() + 40, strnlen(status.c_str() + 40, 13));
    noCard_ = false;
    // Set until the end line or the check after a message clears it, so an early return leaves it
    // set.
    listingIncomplete_ = true;
    if (!SendCommand("DIR"))
        return 0;
    if (!ReadPrompt()) {
        StoreError(kErrNoAnswer);
        return 0;
    }
    DeviceFileEntry** tail = list;
    while (*tail)
        tail = &(*tail)->next;
    for (std::string line; ReadCheckedLine(&line, kMaxListingLine);) {
        const ListingLine parsed = ParseListingLine(line);
        switch (parsed.kind) {
        case ListingLine::Message: {
            std::string state;
            // A message came in place of a file line. If the log status says incomplete, the call
            // ends with listingIncomplete_ still set; otherwise, also when the status line cannot
            // be read, noCard_ is set.
            if (!SendCommand("PDC LOG STATUSA") || !ReadPrompt())
                return 0;
            if (ReadCheckedLine(&state, kMaxListingLine) && StatusSaysIncomplete(state))
                return 1;
            listingIncomplete_ = false;
            noCard_ = true;
            return 1;
        }
        case ListingLine::End:
            listingIncomplete_ = false;
            return 1;
        case ListingLine::Other:
            StoreError(kErrUnknown);
            return 0;
        case ListingLine::File:
            break;
        }
        if (SameNoCase(parsed.name, logging.c_str()))
            continue;  // still being written
        auto* entry = new DeviceFileEntry();
        entry->iconNumber = iconOffset_;
        SetEntryText(entry->name, parsed.name.c_str());
        entry->size = parsed.size;
        *tail = entry;
        tail = &entry->next;
    }
    // After a Cancel the abort error must stay, not be replaced by this one.
    if (!CancelSet())
        StoreError(kErrUnknown);
    return 0;
}

int32_t CorComm::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    PrepareLink();
    if (!ListFiles(list))
        return 0;
    EndOperation();
    return 1;
}

int32_t CorComm::ReceiveFile(DeviceFileEntry* entry) { return ReceiveFile(entry, nullptr); }

// Sets channels 0 to 11 idle, drains their answers, asks for the dump and lets ReceiveDump write
// it. Whatever the outcome, EndOperation runs and progress goes to 100; UNASSIGNALL follows once
// the assigning was begun, even if it broke off early.
int32_t CorComm::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));
    int32_t result = 0;
    bool assigned = false;
    if (PrepareLink()) {
        for (int channel = 0; channel < kChannels; ++channel)
            if (!SendCommand("ASSIGN " + std::to_string(channel) + ",IDLE"))
                break;
        assigned = true;
        Drain();
        if (SendCommand(std::string("DUMP ") + entry->name)) {
            if (!ReadPrompt()) {
                // The error is stored after the reset, whose own commands can store others.
                ResetReceiver();
                StoreError(kErrNoAnswer);
            } else {
                result = ReceiveDump(*entry, progress);
            }
        }
    }
    EndOperation();
    ReportProgress(100);
    if (assigned)
        SendCommand("UNASSIGNALL");
    return result;
}

int32_t CorComm::ReceiveDump(const DeviceFileEntry& entry, IProgress* progress) {
    // Written as it comes: the listed size is the receiver's word. The path
    // is the download's staged file, so what a failure leaves is dropped.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(entry.localPath, "wb"), &std::fclose);
    if (!out) {
        StoreError(kErrFile);
        return 0;
    }
    std::string head;
    receiving_ = true;
    // `keep` is 1, as only the first byte is needed for the test on zero below. receiving_ makes
    // ReadBlock report percentages during this read.
    const int32_t read = ReadBlock(&head, out.get(), entry.size, progress, 1);
    receiving_ = false;
    if (!read)
        return 0;
    if (!head.empty() && head[0] == '\0') {
        // What the receiver dumps when it cannot read its card.
        StoreErrorCode(0);
        return 0;
    }
    if (entry.size == 0) {
        StoreError(kErrFileReadLength);
        return 0;
    }
    // Buffered bytes may fail to reach the disk only at the close, so its result counts. release()
    // gives up the file first, so that it is not closed twice.
    if (std::fclose(out.release()) != 0) {
        StoreError(kErrFile);
        return 0;
    }
    return 1;
}

}  // namespace nerabell::corvale
