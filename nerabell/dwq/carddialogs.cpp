/*
 * Runs the dialogs that send files to a card, receive them, list its directory, and format,
 * delete, protect or query it. Start opens the port and sets up card_, then Step does a small
 * piece of work: a transfer calls KeepRunning while more remains, and Finish or Fail sets the
 * outcome. The base dialog holds the port, the card and the progress counters that the others
 * update. A received file is written to a staged copy and committed after a complete transfer,
 * while a sent file is checked and opened on the card in its first step.
 */
#include "nerabell/dwq/carddialogs.h"

#include <cerrno>
#include <cstring>

#include "nerabell/core/selectedfiles.h"
#include "nerabell/doscard/dosmanager.h"
#include "nerabell/dwq/cardblockdevice.h"
#include "nerabell/dwq/cardframe.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/warning.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"
#include "platform/com/bstr.h"

namespace dwq {

namespace port = nerabell::port;
using nerabell::LoadText;

namespace {

constexpr int32_t kLineRecords = 108;
constexpr int32_t kLineStatus = 111;
constexpr int32_t kLineSize = 112;
constexpr int32_t kLineBattery = 106;
constexpr int32_t kLineProtected = 107;

constexpr uint32_t kTextRecord = 3000;
constexpr uint32_t kTextOpenPort = 3002;
constexpr uint32_t kTextExists = 3003;
constexpr uint32_t kTextDataExists = 3004;
constexpr uint32_t kTextFileError = 3005;
constexpr uint32_t kTextDwq1Send = 3006;
constexpr uint32_t kTextChecking = 3007;
constexpr uint32_t kTextOpenCardFile = 3008;
constexpr uint32_t kTextAborted = 3009;
constexpr uint32_t kTextOpening = 3010;
constexpr uint32_t kTextSending = 3011;
constexpr uint32_t kTextCardError = 3012;
constexpr uint32_t kTextComplete = 3013;
constexpr uint32_t kTextDwq1Receive = 3014;
constexpr uint32_t kTextReceiving = 3015;
constexpr uint32_t kTextError = 3073;
constexpr uint32_t kTextCancelled = 3112;
constexpr uint32_t kTextDwq2Send = 4006;
constexpr uint32_t kTextDwq2Receive = 4007;
constexpr uint32_t kTextBadExtension = 264;
constexpr uint32_t kTextDirectory = 3045;
constexpr uint32_t kTextGettingDirectory = 3046;
constexpr uint32_t kTextBadData = 3093;
constexpr uint32_t kTextBadRecords = 118;

std::string Text(uint32_t id) { return LoadText(id); }
// A result code is itself the id of its message text, so codes given to FailCode must be usable as
// text ids.
std::string CodeText(int32_t code) { return LoadText(static_cast<uint32_t>(code)); }

// These kinds are moved as raw blocks with a percentage; the rest go record by record as text
// lines.
bool BinaryKind(int32_t kind) { return kind == kKindQnt || kind == kKindQn2 || kind == kKindPlk; }

// The dot is part of the result: A.B.QNT gives .QNT, and a name without a dot gives an empty
// string.
std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// ---- DWQBaseDlg ----

DWQBaseDlg::DWQBaseDlg(IPrompt* prompt, const nerabell::SerialSettings* settings)
    : CommBaseDlg(prompt), settings_(settings), prompt_(prompt) {}

// The card is closed while its port is still open, and a borrowed port is left open for its owner.
DWQBaseDlg::~DWQBaseDlg() {
    if (card_)
        CardClose(card_.get());
    if (port_ && !borrowedPort_)
        port::PortClose(port_);
}

// Sets up card_ on the borrowed port, or opens one from the settings, where port 1 becomes index
// 0. On failure the error has already been reported and the dialog finished, so callers just stop.
bool DWQBaseDlg::OpenCard() {
    if (borrowedPort_) {
        card_ = std::make_unique<CardBase>();
        CardInit(card_.get(), port_, prompt_);
        return true;
    }
    port::PortSettings record;
    record.portIndex = static_cast<int32_t>(settings_->port) - 1;
    record.baud = static_cast<int32_t>(settings_->baud);
    record.dataBits = settings_->dataBits;
    record.parity = settings_->parity;
    record.stopBits = settings_->stopBits;
    record.receiveBufferSize = 2048;
    record.sendBufferSize = 2048;
    port_ = port::PortIndexValid(record.portIndex) ? port::PortOpen(&record) : nullptr;
    if (!port_) {
        // There is no handle to ask after a failed open, so the error number is fetched with a
        // null one.
        port::PortSettings back;
        port::PortGetConfig(nullptr, &back);
        Fail(Text(kTextOpenPort) + " " + std::to_string(back.lastError), Text(kTextError));
        return false;
    }
    card_ = std::make_unique<CardBase>();
    CardInit(card_.get(), port_, prompt_);
    return true;
}

void DWQBaseDlg::Start() {
    CommBaseDlg::Start();
    StartProgress(0, 100);
    barShown_ = true;
    if (OpenCard())
        KeepRunning();
}

// Shows either a percentage bar or a record count, and barShown_ keeps the bar from being started
// or ended twice. With 256 of 1000 bytes done the bar stands at 25; it is capped at 100, and a
// size of 0 leaves it alone to avoid dividing by zero.
void DWQBaseDlg::ShowProgress(bool percent) {
    if (percent) {
        if (!barShown_) {
            StartProgress(0, 100);
            barShown_ = true;
        }
        if (size_ != 0)
            SetProgress(static_cast<int32_t>(std::min<uint64_t>(bytesDone_ * 100 / size_, 100)));
        return;
    }
    if (barShown_) {
        EndProgress();
        barShown_ = false;
    }
    Item(kLineRecords).SetText((Text(kTextRecord) + " " + std::to_string(records_)).c_str());
}

// Can be called without Start, since it opens the card on demand and keeps it for later calls.
int32_t DWQBaseDlg::RenameOnCard(const std::string& oldName, const std::string& newName) {
    if (!card_ && !OpenCard())
        return CardMapResult(kCommFailure);
    return CardRenameFile(card_.get(), oldName, newName);
}

// Reports and finishes but does not stop the caller, which must return by itself. Cancel paths
// call Finish again afterwards to give kDialogCancelled as the outcome.
void DWQBaseDlg::Fail(const std::string& status, const std::string& message) {
    ReportError(status.c_str(), message.c_str());
    Finish(kDialogFailed);
}

void DWQBaseDlg::FailCode(int32_t code, uint32_t messageId) { Fail(CodeText(code), Text(messageId)); }

// ---- DWQSendingDlg ----

DWQSendingDlg::DWQSendingDlg(const nerabell::SerialSettings* settings, IPrompt* prompt)
    : DWQBaseDlg(prompt, settings) {
    // Takes a reference on the prompt that the destructor gives back.
    if (prompt)
        prompt->AddRef();
}

DWQSendingDlg::~DWQSendingDlg() {
    CloseLocal();
    if (Prompt())
        Prompt()->Release();
}

// Clearing the pointer lets Step close a finished file and the destructor call this again without
// a double close.
void DWQSendingDlg::CloseLocal() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

// Moves to the next selected file that can be sent and opens it. False means either that the
// selection is used up or that opening failed; failed_ tells the two apart. A name without an
// extension is taken as kKindPlk; an unknown extension needs the user's consent for that, and a
// refusal skips the file. The extension is then cut, so JOB1.TXT goes on as JOB1.
bool DWQSendingDlg::NextFile() {
    for (;;) {
        if (!NextSelectedFile())
            return false;
        baseName_ = CurrentName();
        const std::string ext = Extension(baseName_);
        kind_ = ext.empty() ? kKindPlk : KindOfExtension(ext);
        if (kind_ == 0) {
            if (nerabell::AskWarning(Prompt(), nerabell::TextWith(kTextBadExtension, baseName_),
                           nerabell::prompt::kOk | nerabell::prompt::kCancel) != 0)
                continue;
            kind_ = kKindPlk;
        }
        baseName_.resize(baseName_.size() - ext.size());
        file_ = std::fopen(CurrentPath().c_str(), "rb");
        if (!file_) {
            const int error = errno;
            size_ = 0;
            failed_ = true;
            Fail(Text(kTextFileError), std::strerror(error));
            return false;
        }
        std::fseek(file_, 0, SEEK_END);
        const long length = std::ftell(file_);
        std::fseek(file_, 0, SEEK_SET);
        // A length that cannot be read becomes 0, which ShowProgress takes as no percentage to
        // show.
        size_ = length > 0 ? static_cast<uint64_t>(length) : 0;
        return true;
    }
}

// The first file is found before the port is opened, so an empty selection ends as done without
// using the reader.
void DWQSendingDlg::Start() {
    nerabell::CommBaseDlg::Start();
    if (!NextFile()) {
        Finish(failed_ ? kDialogFailed : kDialogDone);
        return;
    }
    DWQBaseDlg::Start();
    if (port_)
        port::PortSetHandshake(port_, 0);
}

// The first step for a file checks the card, settles the name and write mode, and opens the card
// file; it then goes straight on to send the first piece. Later steps send one block of up to 256
// bytes or one line each, which lets a cancel take effect between pieces.
void DWQSendingDlg::Step() {
    if (nerabell::CancelSet()) {
        Fail(Text(kTextCancelled), Text(kTextError));
        Finish(kDialogCancelled);
        return;
    }
    CardBase* card = card_.get();
    if (!opened_) {
        bytesDone_ = 0;
        Item(kLineStatus).SetText(Text(kTextChecking).c_str());
        int16_t format = 0;
        int32_t result = CardGetFormat(card, &format);
        if (result != 0)
            return FailCode(result, kTextOpenCardFile);
        format_ = format;
        bool exists = false;
        // A file-format card needs a valid name, so a bad one is replaced before the lookup, and
        // the same name is used for the question and the open. Other cards are addressed without a
        // name.
        if (format_ == kFormatFile) {
            if (!CardNameIsValid(baseName_))
                baseName_ = CardNameSanitize(baseName_);
            SetTitle(Text(kTextDwq2Send).c_str());
            result = CardFileExists(card, &exists, baseName_.c_str(), kind_);
        } else {
            SetTitle(Text(kTextDwq1Send).c_str());
            result = CardFileExists(card, &exists, nullptr, kind_);
        }
        if (result != 0)
            return FailCode(result, kTextOpenCardFile);
        // Refused before anything reaches the card: such a line would come
        // back as records that fail their checksums.
        if (!(format_ == kFormatFile && BinaryKind(kind_))) {
            if (const size_t line = CardFirstLineNotARecord(file_))
                return Fail("Line " + std::to_string(line) + " of " + CurrentName() +
                                " holds a blank or an end mark (0x03), which the card takes for the end of a "
                                "record: the file was not sent. Replace them in the file and send it again.",
                            Text(kTextFileError));
        }
        char mode = 'W';
        if (exists) {
            const std::string question =
                format_ == kFormatFile ? nerabell::TextWith(kTextExists, baseName_) : Text(kTextDataExists);
            const HRESULT answer = nerabell::AskWarning(Prompt(), question,
                                              nerabell::prompt::kCancel | nerabell::prompt::kAppend |
                                                  nerabell::prompt::kOverwrite);
            // Answer 3 appends to the existing data and 4 overwrites it; any other answer aborts
            // before the card file is opened.
            if (answer == 3) {
                mode = 'A';
            } else if (answer == 4) {
                mode = 'W';
            } else {
                Fail(Text(kTextAborted), Text(kTextError));
                Finish(kDialogCancelled);
                return;
            }
        }
        Item(kLineStatus).SetText(Text(kTextOpening).c_str());
        result = format_ == kFormatFile ? CardOpen(card, mode, baseName_.c_str(), kind_)
                                        : CardOpen(card, mode, nullptr, kKindDwq);
        if (result != 0)
            return FailCode(result, kTextOpenCardFile);
        opened_ = true;
        Item(kLineStatus)
            .SetText((format_ == kFormatFile ? Text(kTextSending) + " " + baseName_ + "." : Text(kTextSending)).c_str());
    }

    int32_t result = 0;
    bool atEnd = false;
    if (format_ == kFormatFile && BinaryKind(kind_)) {
        uint8_t block[256];
        const size_t n = std::fread(block, 1, sizeof block, file_);
        if (n > 0)
            result = CardWriteBlock(card, block, n);
        bytesDone_ += n;
        // A 512-byte file takes three steps: two full blocks, then an empty read that writes
        // nothing and reports the end. An empty file ends in its first step.
        atEnd = n < sizeof block && (std::feof(file_) || std::ferror(file_));
        if (std::ferror(file_))
            return Fail(Text(kTextFileError), std::strerror(EIO));
    } else {
        char line[kUploadLineSize];
        if (std::fgets(line, sizeof line, file_)) {
            bytesDone_ += std::strlen(line);
            result = CardWriteRecord(card, CardRecordOfLine(line));
        }
        // When the last line ends in a newline, the end shows up one step later, with no record
        // sent; without the newline it shows up in the same step.
        atEnd = std::feof(file_) || std::ferror(file_);
        if (std::ferror(file_))
            return Fail(Text(kTextFileError), std::strerror(EIO));
    }
    // The end code -1 would make no usable text id, so it is replaced by 2008 before the message
    // is looked up.
    if (result != 0) {
        // A full card (-1) or a card error: the file did not get onto the card whole.
        return FailCode(result == kCardEnd ? 2008 : result, kTextCardError);
    }
    // Asked for before the end check, so that when another file follows, the next step runs and
    // opens it. The last file overrides this with Finish.
    KeepRunning();
    ShowProgress(true);
    if (!atEnd)
        return;
    // The close result counts too: a card file that fails to close is reported as an error, not as
    // sent.
    result = CardClose(card);
    CloseLocal();
    if (result != 0)
        return FailCode(result, kTextCardError);
    if (NextFile()) {
        opened_ = false;
        return;
    }
    // NextFile has already reported its failure here, so completion must not be announced over it.
    if (failed_)
        return;
    Item(kLineStatus).SetText(Text(kTextComplete).c_str());
    Finish(kDialogDone);
}

// ---- DWQRecvDlg ----

DWQRecvDlg::DWQRecvDlg(IPrompt* prompt, const nerabell::SerialSettings* settings, const std::string& path,
                       uint32_t size, int32_t kind, bool sequential, IProgress* progress, const std::string& cardName)
    : DWQBaseDlg(prompt, settings), path_(path), kind_(kind), sequential_(sequential), progress_(progress) {
    size_ = size;
    const size_t slash = path.find_last_of("/\\");
    // The card name wins over the file name in the path. Either loses its extension, so
    // C:\out\JOB1.QNT asks the card for JOB1.
    baseName_ = !cardName.empty() ? cardName : slash == std::string::npos ? path : path.substr(slash + 1);
    baseName_.resize(baseName_.size() - Extension(baseName_).size());
    if (baseName_.size() > 260)
        baseName_.resize(260);
}

// Closes a stream left over from a transfer that stopped early; the staged file has not been
// committed then.
DWQRecvDlg::~DWQRecvDlg() {
    if (file_)
        std::fclose(file_);
}

// Nothing is staged unless the card was opened and the dialog is still running.
void DWQRecvDlg::Start() {
    DWQBaseDlg::Start();
    if (!Running())
        return;
    staged_ = std::make_unique<os::StagedFile>(path_);
    file_ = staged_->OpenStream();
    if (!file_)
        Fail(Text(kTextFileError), staged_->Ready() ? std::strerror(errno) : staged_->Error());
}

// The stream is closed before the commit because closing writes out buffered data and can fail. A
// failed close skips the commit, and EIO stands in when the staged file has no error text.
void DWQRecvDlg::Complete() {
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || !staged_->Commit())
        return Fail(Text(kTextFileError), staged_->Error().empty() ? std::strerror(EIO) : staged_->Error());
    Item(kLineStatus).SetText(Text(kTextComplete).c_str());
    Finish(kDialogDone);
}

// Opens the card file on the first step, then takes one record or one block per step. Text records
// are handled here and binary kinds in ReceiveBlock.
void DWQRecvDlg::Step() {
    if (nerabell::CancelSet()) {
        Fail(Text(kTextCancelled), Text(kTextError));
        Finish(kDialogCancelled);
        return;
    }
    CardBase* card = card_.get();
    if (!opened_) {
        int16_t format = 0;
        int32_t result = CardGetFormat(card, &format);
        if (result != 0)
            return FailCode(result, kTextOpenCardFile);
        SetTitle(Text(format == kFormatFile ? kTextDwq2Receive : kTextDwq1Receive).c_str());
        Item(kLineStatus).SetText(Text(kTextOpening).c_str());
        // The caller's flag, not the format just read, decides how to open: sequential data has no
        // name and uses kKindDwq whatever kind_ says.
        if (sequential_) {
            result = CardOpen(card, 'R', nullptr, kKindDwq);
        } else {
            if (BinaryKind(kind_))
                ShowProgress(true);
            result = CardOpen(card, 'R', baseName_.c_str(), kind_);
            bytesDone_ = 0;
        }
        if (result != 0)
            return FailCode(result, kTextOpenCardFile);
        opened_ = true;
        Item(kLineStatus)
            .SetText((sequential_ ? Text(kTextReceiving) : Text(kTextReceiving) + " " + path_).c_str());
    }
    if (!sequential_ && BinaryKind(kind_))
        return ReceiveBlock();

    std::string record;
    const int32_t result = CardReadRecord(card, &record);
    // Damaged records are counted as well, so the number shown can exceed the lines written.
    if (result == 0 || result == kCardBadChecksum || result == kCardBadRecord) {
        ++records_;
        ShowProgress(false);
    }
    if (result == kCardBadChecksum || result == kCardBadRecord) {
        const HRESULT answer = nerabell::AskWarning(Prompt(), record + "\n" + CodeText(result),
                                          nerabell::prompt::kYes | nerabell::prompt::kNo);
        // Answer 5 goes on with the next record; the damaged one is left out of the file.
        if (answer != 5)
            return Fail(Text(kTextAborted), Text(kTextError));
        KeepRunning();
        return;
    }
    if (result == 0) {
        if (std::fprintf(file_, "%s\r\n", record.c_str()) < 0)
            return Fail(Text(kTextFileError), std::strerror(errno));
        KeepRunning();
        return;
    }
    // Here the end code is the normal finish, unlike in sending, where it means a full card.
    if (result == kCardEnd) {
        CardClose(card);
        return Complete();
    }
    FailCode(result, kTextError);
}

// Bytes that arrive together with an end status are still stored before the transfer is closed.
// For kKindQnt the parser cuts the stream into records and writes them; other kinds are written
// unchanged.
void DWQRecvDlg::ReceiveBlock() {
    std::string bytes;
    const int32_t status = CardReadBlock(card_.get(), &bytes);
    const bool end = status == 1 || status == kStatusNoMoreData;
    if (status != 0 && !end)
        return FailCode(CardMapResult(status), kTextError);
    if (kind_ == kKindQnt) {
        if (!parser_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file_)) {
            if (parser_.WriteFailed())
                return Fail(Text(kTextFileError), std::strerror(errno));
            // A yes keeps what was parsed so far and ends the transfer early, with the parser's
            // dummy site question turned off.
            askDummySite_ = false;
            if (nerabell::AskWarning(Prompt(), Text(kTextBadData), nerabell::prompt::kYes | nerabell::prompt::kNo) !=
                nerabell::kAnswerYes)
                return Fail(Text(kTextAborted), Text(kTextError));
            // Kept: nothing after the bad data can be cut into records.
            return FinishQnt();
        }
    } else if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return Fail(Text(kTextFileError), std::strerror(errno));
    }
    bytesDone_ += bytes.size();
    if (progress_)
        progress_->OnProgress(static_cast<ULONG>(bytesDone_));
    ShowProgress(true);
    if (!end) {
        KeepRunning();
        return;
    }
    if (kind_ == kKindQnt)
        return FinishQnt();
    CardClose(card_.get());
    Complete();
}

// Ends a kKindQnt transfer, both at its normal end and after kept bad data. The card is closed
// first because the parser may still use the prompt; its failure is then split into a write error
// or bad records, and neither is committed.
void DWQRecvDlg::FinishQnt() {
    CardClose(card_.get());
    if (!parser_.Finish(file_, askDummySite_, Prompt())) {
        if (parser_.WriteFailed())
            return Fail(Text(kTextFileError), std::strerror(errno));
        return Fail(Text(kTextBadRecords), Text(kTextError));
    }
    Complete();
}

// ---- DWQ2GetFileListDlg ----

DWQ2GetFileListDlg::DWQ2GetFileListDlg(IPrompt* prompt, const nerabell::SerialSettings* settings,
                                       std::vector<CardDirEntry>* entries)
    : DWQBaseDlg(prompt, settings), entries_(entries) {}

// Does the whole listing in one step, filling the caller's vector, which must outlive the dialog.
void DWQ2GetFileListDlg::Step() {
    SetTitle(Text(kTextDirectory).c_str());
    Item(kLineStatus).SetText(Text(kTextGettingDirectory).c_str());
    const int32_t result = CardListDirectory(card_.get(), entries_);
    if (result != 0)
        return FailCode(result, kTextCardError);
    Finish(kDialogDone);
}

}  // namespace dwq

namespace dwq {

namespace {
constexpr uint32_t kTextFormat = 3016;
constexpr uint32_t kTextFormatting = 3017;
constexpr uint32_t kTextDelete = 3018;
constexpr uint32_t kTextDeleting = 3019;
constexpr uint32_t kTextFormatError = 3020;
constexpr uint32_t kTextFormatComplete = 3021;
constexpr uint32_t kTextDeleteError = 3022;
constexpr uint32_t kTextDeleteComplete = 3023;
constexpr uint32_t kTextProtect = 3024, kTextProtecting = 3025, kTextProtectError = 3026, kTextProtectDone = 3027;
constexpr uint32_t kTextEnable = 3028, kTextEnabling = 3029, kTextEnableError = 3030, kTextEnableDone = 3031;
constexpr uint32_t kTextStatus = 3032, kTextGettingStatus = 3033, kTextStatusError = 3034;
constexpr uint32_t kTextReader = 3035, kTextSize = 3036, kTextFree = 3037, kTextBattery = 3038;
constexpr uint32_t kTextLow = 3039, kTextGood = 3040, kTextWriteProtected = 3041, kTextYes = 3042, kTextNo = 3043;
constexpr uint32_t kTextProcessAborted = 3057;
constexpr uint32_t kTextCommsError = 3059;
constexpr uint32_t kTextFormatAs = 368, kTextDwq2 = 369, kTextDos = 370, kTextCancelButton = 4217;

// Used as a temporary, the string lasts until the end of the full call, so its pointer must not be
// kept beyond that.
com::Bstr Wide(const std::string& text) { return com::Bstr::Copy(com::Utf8ToWide(text)); }
}  // namespace

// Hands out this object as IUnknown or IResponse with a reference added. For other interfaces the
// caller's pointer is left null.
HRESULT DWQFormat::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IResponse)
        return E_NOINTERFACE;
    *object = static_cast<IResponse*>(this);
    AddRef();
    return S_OK;
}

DWQUtilDlg::DWQUtilDlg(IPrompt* prompt, const nerabell::SerialSettings* settings, int32_t operation,
                       port::PortHandle borrowed)
    : DWQBaseDlg(prompt, settings), operation_(operation) {
    // With a borrowed port OpenCard opens nothing and the destructor closes nothing; a null one
    // makes the dialog open its own.
    port_ = borrowed;
    borrowedPort_ = borrowed != nullptr;
}

void DWQUtilDlg::Begin(uint32_t title, uint32_t status) {
    EndProgress();
    SetTitle(Text(title).c_str());
    Item(kLineStatus).SetText(Text(status).c_str());
}

// Done is set first as the default outcome, and an operation calls Finish again if it fails. No
// operation asks for another step, and an unknown one simply ends as done.
void DWQUtilDlg::Step() {
    Finish(kDialogDone);
    switch (operation_) {
        case kOpFormat:
            return Format();
        case kOpDelete:
            return Delete();
        case kOpStatus:
            return Status();
        case kOpWriteProtect:
            return WriteProtect(true);
        case kOpWriteEnable:
            return WriteProtect(false);
        default:
            return;
    }
}

void DWQUtilDlg::Format() {
    Begin(kTextFormat, kTextFormatting);
    // The result is not checked: if the call fails and leaves the sequential default in place, the
    // format is refused below.
    int16_t format = kFormatSequential;
    CardGetFormat(card_.get(), &format);
    if (format != kFormatFile)
        return Fail(Text(kTextCommsError), Text(kTextError));
    // The buttons get the address of this local object, so it must stay alive until PopPlace.
    DWQFormat answer;
    IPrompt* prompt = Prompt();
    prompt->PushPlace();
    prompt->AddText(Wide(Text(kTextFormatAs)).Get());
    prompt->AddButton(Wide(Text(kTextDwq2)).Get(), &answer, kChoiceFile);
    prompt->AddButton(Wide(Text(kTextDos)).Get(), &answer, kChoiceDos);
    prompt->AddButton(Wide(Text(kTextCancelButton)).Get(), &answer, kChoiceCancel);
    // The window's own events press the button; wait for it (or a cancel).
    const auto answeredOrCancelled = [&answer] { return answer.Id() != 0 || nerabell::CancelSet(); };
    while (!answeredOrCancelled())
        port::PortWaitMs(port_, 20, answeredOrCancelled);
    prompt->PopPlace();
    // A cancel with no button pressed leaves 0 here and takes the same abort path as the cancel
    // button.
    const int32_t choice = answer.Id();
    if (choice == kChoiceDos) {
        StartProgress(0, 100);
        auto device = std::make_unique<CardBlockDevice>(port_, prompt);
        doscard::DOSCardManager manager(std::move(device), prompt);
        // The manager's own status text is ignored in favour of the fixed formatting message.
        manager.SetStatusCallback([this](const char*, int32_t) { FormatStatus(reinterpret_cast<uintptr_t>(this)); });
        manager.SetProgressCallback(
            [this](int32_t position) { FormatProgress(position, reinterpret_cast<uintptr_t>(this)); });
        if (!manager.Format())
            return Fail(Text(kTextFormatError) + " " + manager.ErrorText(), Text(kTextError));
        Item(kLineStatus).SetText(Text(kTextFormatComplete).c_str());
        return;
    }
    if (choice == kChoiceFile) {
        const int32_t result = CardClear(card_.get());
        if (result != 0)
            return FailCode(result, kTextFormatError);
        Item(kLineStatus).SetText(Text(kTextFormatComplete).c_str());
        return;
    }
    Fail(Text(kTextProcessAborted), Text(kTextError));
    Finish(kDialogCancelled);
}

// Tries every selected file even after a failure, and one failure is enough to make the outcome
// failed. Unlike sending, the name keeps its extension: C:\x\JOB1.QNT is deleted as JOB1.QNT.
void DWQUtilDlg::Delete() {
    Begin(kTextDelete, kTextDeleting);
    bool failed = false;
    char path[nerabell::kMaxSelectedPath + 1];
    while (nerabell::GetSelectedFile(path, sizeof path)) {
        const std::string full(path);
        const size_t slash = full.find_last_of("/\\");
        const int32_t result = CardDeleteFile(card_.get(), slash == std::string::npos ? full : full.substr(slash + 1));
        if (result != 0) {
            // The report sets the cancel flag: the files after it are refused too.
            ReportError(CodeText(result).c_str(), Text(kTextDeleteError).c_str());
            failed = true;
        } else {
            Item(kLineStatus).SetText(Text(kTextDeleteComplete).c_str());
        }
    }
    if (failed)
        Finish(kDialogFailed);
}

void DWQUtilDlg::WriteProtect(bool on) {
    Begin(on ? kTextProtect : kTextEnable, on ? kTextProtecting : kTextEnabling);
    const int32_t result = CardSetWriteProtect(card_.get(), on);
    if (result != 0)
        return FailCode(result, on ? kTextProtectError : kTextEnableError);
    Item(kLineStatus).SetText(Text(on ? kTextProtectDone : kTextEnableDone).c_str());
}

// Works out the reader name while collecting the figures. A card without the file format is DWQ1;
// otherwise a DOS manager is tried on the same port, and if its status is 0 the card is DWQ DOS,
// else DWQ2 with the figures from CardGetInfo.
void DWQUtilDlg::Status() {
    Begin(kTextStatus, kTextGettingStatus);
    int16_t format = 0;
    int32_t result = CardGetFormat(card_.get(), &format);
    if (result != 0)
        return FailCode(result, kTextStatusError);
    CardInfo info;
    std::string reader = "DWQ1";
    if (format == kFormatFile) {
        doscard::DOSCardManager manager(std::make_unique<CardBlockDevice>(port_, Prompt()), Prompt());
        doscard::CardStatus status;
        if (manager.Status() == 0) {
            reader = "DWQ DOS";
            if (!manager.GetCardInfo(&status)) {
                // If the manager gives no error code of its own, 2000 is used, so the failure is
                // not mistaken for success.
                result = manager.Status() != 0 ? manager.Status() : 2000;
            } else {
                info.sizeK = status.sizeK;
                info.freeBytes = status.freeBytes;
                info.batteryLow = status.batteryLow;
                info.writeProtected = status.writeProtected;
            }
        } else {
            reader = "DWQ2";
            result = CardGetInfo(card_.get(), &info);
        }
    } else {
        result = CardGetInfo(card_.get(), &info);
    }
    if (result != 0)
        return FailCode(result, kTextStatusError);
    Item(kLineRecords).SetText((Text(kTextReader) + " " + reader).c_str());
    Item(kLineSize).SetText((Text(kTextSize) + " " + std::to_string(info.sizeK) + "K").c_str());
    // The K figure is rounded down: 1500 free bytes show as 1500 (1K).
    Item(kLineStatus)
        .SetText((Text(kTextFree) + " " + std::to_string(info.freeBytes) + " (" + std::to_string(info.freeBytes / 1024) +
                  "K)")
                     .c_str());
    Item(kLineBattery).SetText((Text(kTextBattery) + " " + Text(info.batteryLow ? kTextLow : kTextGood)).c_str());
    Item(kLineProtected)
        .SetText((Text(kTextWriteProtected) + " " + Text(info.writeProtected ? kTextYes : kTextNo)).c_str());
    Prompt()->Run(nerabell::prompt::kOk);
}

void FormatStatus(uintptr_t context) {
    if (context == 0)
        return;
    auto* dialog = reinterpret_cast<nerabell::CommBaseDlg*>(context);
    dialog->Item(kLineStatus).SetText(Text(kTextFormatting).c_str());
}

// The position goes to the bar unscaled, so it has to fit the range of 0 to 100 that Format starts
// the bar with. A context of 0 is ignored.
void FormatProgress(int32_t position, uintptr_t context) {
    if (context == 0)
        return;
    reinterpret_cast<nerabell::CommBaseDlg*>(context)->SetProgress(position);
}

}  // namespace dwq
