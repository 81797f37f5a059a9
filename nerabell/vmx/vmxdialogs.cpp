/*
 * Moves data between the PC and an instrument in small steps. Start opens the port, builds link_
 * on it and readies the first file or the screen; the run loop then calls Step, which does one
 * bounded piece of work and returns, so that a Cancel is noticed in between. Finish ends the run
 * but returns to its caller, which is why a derived Start tests Running() after the base Start and
 * error paths return at once. The port stays open until the destructor.
 */
#include "nerabell/vmx/vmxdialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/cancelwaits.h"
#include "nerabell/objects/commbase.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/texts.h"
#include "platform/protocol/linkio.h"

namespace nerabell {

namespace {

enum : uint32_t {
    kTextWarning = 1003,
    kTextProceed = 1030,
    kTextWillErase = 1031,
    kTextInvalidInstrument = 1201,
    kTextNoResponse = 1223,
    kTextInMenu = 1224,
    kTextCheckParameters = 1225,
    kTextRecord = 3000,
    kTextOpenPort = 3002,
    kTextFileError = 3005,
    kTextSending = 3011,
    kTextComplete = 3013,
    kTextReceiving = 3015,
    kTextCommsData = 3081,
    kTextSendError = 3051,
    kTextReceivingJob = 3052,
    kTextBadChecksum = 3053,
    kTextVerified = 3054,
    kTextClearMemory = 3055,
    kTextChecking = 3056,
    kTextAborted = 3057,
    kTextCleared = 3058,
    kTextCommsError = 3059,
    kTextError = 3073,
    kTextCancelled = 3112,
    kTextWaiting = 4005,
    kTextOverwrite = 5007,
};

// Bytes left free in the send ring, and the most one step queues.
constexpr int32_t kRingMargin = 10;
constexpr int32_t kMaxChunk = 2048;
constexpr int kMaxCans = 5;
// The longest KOR line the instrument's buffer takes.
constexpr size_t kMaxKorLine = 2047;

std::string Join(uint32_t label, const std::string& value) { return LoadText(label) + " " + value; }

}  // namespace

// The transport works on port_, so it goes before the port is closed; left to the member
// destructors it would outlive the handle.
VMXCommBaseDlg::~VMXCommBaseDlg() {
    link_.reset();
    if (port_)
        port::PortClose(port_);
}

void VMXCommBaseDlg::Start() {
    CommBaseDlg::Start();
    port_ = OpenVmxPort(settings_, &readWait_);
    if (port_) {
        link_ = std::make_unique<port::PortTransport>(port_);
        WatchCancel(waits_);
        return;
    }
    // A failed open leaves no handle to ask, so the wrapper is queried with null for its last
    // error, whose number goes into the message.
    port::PortSettings back;
    port::PortGetConfig(nullptr, &back);
    Fail(Join(kTextOpenPort, std::to_string(back.lastError)));
}

// Comes back after ending the run, so the caller must leave its own Start or Step right after.
void VMXCommBaseDlg::Fail(const std::string& status) {
    ReportError(status.c_str(), LoadText(kTextError).c_str());
    Finish(0);
}

void VMXCommBaseDlg::FailFile(const std::string& why) { Fail(Join(kTextFileError, why + ".")); }

bool VMXCommBaseDlg::Cancelled() {
    if (!CancelSet())
        return false;
    ReportError(LoadText(kTextCancelled).c_str(), LoadText(kTextError).c_str());
    Finish(2);
    return true;
}

VMXSendingDlg::~VMXSendingDlg() {
    if (file_)
        std::fclose(file_);
}

void VMXSendingDlg::Start() {
    VMXCommBaseDlg::Start();
    if (!Running())
        return;
    StartProgress(0, 100);
    // Prepare gives false both when no file is selected and when one cannot be opened. The second
    // case has already ended the run with 0, which the test of Running() keeps from becoming 1.
    if (!Prepare() && Running())
        Finish(1);  // nothing selected
}

bool VMXSendingDlg::Prepare() {
    if (!NextSelectedFile())
        return false;
    file_ = std::fopen(CurrentPath().c_str(), "rb");
    if (!file_) {
        FailFile(std::strerror(errno));
        return false;
    }
    std::fseek(file_, 0, SEEK_END);
    // ftell reports failure as -1, which becomes 0 here. With length 0 the first step is also the
    // last: an empty file goes out as the opening and the trailer alone.
    length_ = std::max(0L, std::ftell(file_));
    std::fseek(file_, 0, SEEK_SET);
    sent_ = 0;
    checksum_ = 0;
    cans_ = 0;
    Item(111).SetText(Join(kTextSending, CurrentName()).c_str());
    return true;
}

void VMXSendingDlg::Step() {
    if (!file_ || !port_) {
        Finish(Result());
        return;
    }
    if (Cancelled())
        return;
    const int32_t free = port::PortTxFree(port_);
    const int32_t pending = port::PortTxPending(port_);
    // With 1500 bytes free and 500 pending the chunk may take 1490; with 900 free and 1100 pending
    // the step waits instead. Past this test free - kRingMargin is at least 1, so the size below
    // cannot turn negative.
    if (pending >= free || free <= kRingMargin) {
        // The ring drains meanwhile; a Cancel ends the pause and the send.
        port::PortWaitMs(port_, 5, [] { return CancelSet(); });
        Cancelled();
        return;
    }
    std::string chunk(static_cast<size_t>(std::min(free - kRingMargin, kMaxChunk)), '\0');
    chunk.resize(std::fread(chunk.data(), 1, chunk.size(), file_));
    if (std::ferror(file_)) {
        FailFile(std::strerror(errno));
        return;
    }
    const bool first = sent_ == 0;
    sent_ += static_cast<long>(chunk.size());
    const bool atEnd = sent_ >= length_;
    // A file without an STX in its first chunk gets one in front. These three bytes come on top of
    // the chunk and are not passed to VmxChecksum.
    if (first && chunk.find(static_cast<char>(kVmxStx)) == std::string::npos) {
        const uint8_t opening[] = {kVmxStx, '\r', '\n'};
        port::PortWrite(port_, opening, 3);
    }
    // The sum of the earlier chunks seeds this one, so the trailer has to wait for the last data.
    // Without an ETX find gives npos, and the minimum leaves the chunk whole.
    if (atEnd) {
        // What follows an ETX of the file is not sent; the block ends with
        // the computed checksum.
        chunk.resize(std::min(chunk.size(), chunk.find(static_cast<char>(kVmxEtx))));
        checksum_ = VmxChecksum(chunk, checksum_);
        chunk += VmxTrailer(checksum_);
    } else {
        checksum_ = VmxChecksum(chunk, checksum_);
    }
    port::PortFlushRx(port_);
    bool error = false;
    for (char c : chunk) {
        // Incoming bytes are looked at before each byte is queued, which lets the instrument stop
        // a chunk halfway. cans_ counts over the whole file, so the CANs need not come in a row.
        while (!error && port::PortRxPending(port_) > 0) {
            uint8_t in = 0;
            if (!port::PortReadByte(port_, &in) || (in == kCan && ++cans_ >= kMaxCans))
                error = true;
        }
        if (error || !port::PortPutByte(port_, static_cast<uint8_t>(c))) {
            error = true;
            break;
        }
    }
    port::PortFlushRx(port_);
    if (error) {
        port::PortFlushTx(port_);
        Fail(LoadText(kTextSendError));
        return;
    }
    // Widened before the multiplication, since a 32-bit long would overflow from 21,474,837 bytes
    // on. 3000 of 8000 bytes give 37; the maximum avoids dividing by zero for an empty file.
    SetProgress(static_cast<int32_t>(int64_t{sent_} * 100 / std::max(1L, length_)));
    if (!atEnd)
        return;
    // Closed and cleared before Prepare overwrites the handle with the next file, which gets a
    // block of its own. When that file cannot be opened the run is already over, so completion is
    // not reported.
    std::fclose(file_);
    file_ = nullptr;
    if (Prepare())
        return;
    if (Running()) {
        Item(111).SetText(LoadText(kTextComplete).c_str());
        Finish(1);
    }
}

// The writer's folder is cut from the destination: "/data/a.vmx" gives "/data/", and "jobs",
// having no slash, becomes "jobs/". The callback holds this, so the dialog must stay where it was
// built.
VMXRecvDlg::VMXRecvDlg(IPrompt* prompt, const SerialSettings* settings, const std::string& destination,
                       int32_t useJobName)
    : VMXCommBaseDlg(prompt, settings),
      writer_(destination.find('/') == std::string::npos ? destination + "/"
                                                          : destination.substr(0, destination.rfind('/') + 1),
              destination, useJobName != 0, [this](const std::string& path) { return ConfirmReplace(path); }) {}

// The loaded text is the format and the path its argument; a question over 599 characters is cut.
// An answer other than the overwrite button counts as no.
bool VMXRecvDlg::ConfirmReplace(const std::string& path) {
    const std::string text = LoadText(kTextOverwrite);
    char question[600];
    std::snprintf(question, sizeof question, text.c_str(), path.c_str());
    return AskInGroup(Prompt(), LoadText(kTextWarning), {question}, prompt::kOverwrite | prompt::kCancel) ==
           prompt::kStandardButtons[4].runResult;
}

void VMXRecvDlg::Start() {
    VMXCommBaseDlg::Start();
    if (!Running())
        return;
    Item(102).Clear(0);
    // The line is emptied before the user is asked to send.
    port::PortFlushRx(port_);
    Item(111).SetText(LoadText(kTextWaiting).c_str());
    SetTitle(LoadText(kTextReceiving).c_str());
    KeepRunning();
}

void VMXRecvDlg::Step() {
    if (Cancelled())
        return;
    std::string line;
    switch (reader_.Next(*link_, waits_, readWait_, &line)) {
        case VmxBlockReader::Got::Started:
            Item(111).SetText(LoadText(kTextReceiving).c_str());
            return;
        case VmxBlockReader::Got::TooLong:
            Fail(LoadText(kTextCommsData));
            return;
        case VmxBlockReader::Got::Line:
            break;
        default:
            return;  // the next step goes on waiting, or sees the cancel
    }
    const VmxJobWriter::Result result = writer_.Line(line);
    Item(108).SetText(Join(kTextRecord, std::to_string(writer_.RecordCount())).c_str());
    if (IsVmxJobLine(line) && writer_.RecordCount() == 1)
        Item(111).SetText(Join(kTextReceivingJob, writer_.JobName()).c_str());
    switch (result) {
        case VmxJobWriter::Result::More:
            return;
        case VmxJobWriter::Result::Verified: {
            const std::string verdict = LoadText(kTextVerified);
            port::PortWrite(port_, reinterpret_cast<const uint8_t*>(verdict.data()),
                            static_cast<int32_t>(verdict.size()));
            Item(111).SetText(LoadText(kTextComplete).c_str());
            Finish(1);
            return;
        }
        case VmxJobWriter::Result::BadChecksum: {
            const std::string verdict = LoadText(kTextBadChecksum);
            port::PortWrite(port_, reinterpret_cast<const uint8_t*>(verdict.data()),
                            static_cast<int32_t>(verdict.size()));
            Fail(verdict);
            return;
        }
        case VmxJobWriter::Result::FileError:
            FailFile(writer_.Error());
            return;
        case VmxJobWriter::Result::LineTooLong:
            Fail(LoadText(kTextCommsData));
            return;
    }
}

// Built anew for each call. link_ is null until Start has opened the port, so the commands below
// must not be used earlier.
KorLine KORBSendDlg::Line() { return KorLine(port_, *link_, waits_, readWait_); }

uint8_t KORBSendDlg::Answer() { return Line().Answer(); }
int32_t KORBSendDlg::SendXf() { return Line().Command("Xf\r\n", kAck); }
int32_t KORBSendDlg::SendXt() { return Line().Command("Xt\r\n", kAck); }
int32_t KORBSendDlg::CheckInstrument() { return Line().CheckInstrument(); }

void KORBSendDlg::Start() {
    VMXCommBaseDlg::Start();
    if (!Running())
        return;
    if (mode_ == kKorClearMode) {
        SetTitle(LoadText(kTextClearMemory).c_str());
        KeepRunning();
        return;
    }
    if (!NextSelectedFile()) {
        Finish(CancelSet() ? 2 : 1);
        return;
    }
    stream_.open(CurrentPath(), std::ios::binary);
    if (!stream_) {
        ReportError(LoadText(kTextFileError).c_str(), std::strerror(errno));
        Finish(0);
        return;
    }
    // A line longer than the instrument's buffer is refused before any of
    // the file is sent, rather than cut.
    for (std::string line; std::getline(stream_, line);)
        if (line.size() - (!line.empty() && line.back() == '\r' ? 1 : 0) > kMaxKorLine) {
            // A closing CR is not counted: 2047 characters plus CR pass, 2048 without one are
            // refused.
            Fail(Join(kTextFileError, CurrentName() + ": a line is longer than 2047 characters."));
            return;
        }
    // Reading to the end has left the stream in a failed state, in which seekg does nothing, so
    // clear must come first.
    stream_.clear();
    stream_.seekg(0);
    KeepRunning();
}

// The first step identifies the instrument, then either clears it and ends, or falls through to
// send the first line. Later steps skip the check through connected_.
void KORBSendDlg::Step() {
    if (!connected_) {
        Item(111).SetText(LoadText(kTextChecking).c_str());
        switch (CheckInstrument()) {
            case -1:
                ReportError(LoadText(kTextNoResponse).c_str(), LoadText(kTextCheckParameters).c_str());
                Finish(0);
                return;
            case kNak:
                ReportError(LoadText(kTextInMenu).c_str(), LoadText(kTextCheckParameters).c_str());
                Finish(0);
                return;
            case kAck:
                break;
            default:
                Fail(LoadText(kTextInvalidInstrument));
                return;
        }
        if (mode_ == kKorClearMode) {
            const std::string question = LoadText(kTextWillErase) + "\n" + LoadText(kTextProceed) + "\n";
            if (AskInGroup(Prompt(), LoadText(kTextWarning), {question}, prompt::kYes | prompt::kNo) != kAnswerYes) {
                ReportError(LoadText(kTextAborted).c_str(), LoadText(kTextError).c_str());
                Finish(2);
                return;
            }
            // The clear is done only when the instrument confirms it.
            if (SendXt() != kAck) {
                ReportError(LoadText(kTextCommsError).c_str(), LoadText(kTextCheckParameters).c_str());
                Finish(0);
                return;
            }
            Item(111).SetText(LoadText(kTextCleared).c_str());
            Finish(1);
            return;
        }
        // An upload never clears the instrument's memory first.
        Item(111).SetText(LoadText(kTextSending).c_str());
        connected_ = true;
    }
    std::string line;
    if (!std::getline(stream_, line)) {
        Item(111).SetText(LoadText(kTextComplete).c_str());
        Finish(1);
        return;
    }
    // getline takes off the LF; dropping a CR as well makes files with LF and with CR LF line ends
    // go out alike, and an empty line as bare CR LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    line += "\r\n";
    port::PortWrite(port_, reinterpret_cast<const uint8_t*>(line.data()), static_cast<int32_t>(line.size()));
    // The answer is awaited before the next line is read, so no line follows an unconfirmed one. A
    // reply other than ACK ends the send.
    if (Answer() != kAck) {
        Fail(LoadText(kTextCommsError));
        return;
    }
    ++lines_;
    Item(102).SetText(Join(kTextRecord, std::to_string(lines_)).c_str());
    Cancelled();
}

}  // namespace nerabell
