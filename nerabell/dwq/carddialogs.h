#pragma once
// The progress dialogs of the DWQ card readers, on the library's dialog
// base (a loop of steps in the prompt window): the base opens the port and
// makes the protocol context; the send dialog writes the selected PC files
// to the card, the receive dialog reads one card file (or the whole
// sequential area) into a PC file, the list dialog reads the directory, and
// the utility dialog formats, deletes, protects or shows the status.
//
// Results: 1 done, 2 cancelled by the user, 0 failed (the failure was
// shown). A received file reaches its final name only when complete.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/dwq/cardbase.h"
#include "nerabell/objects/commbasedlg.h"
#include "nerabell/objects/devicefileentry.h"
#include "nerabell/qnt/qntrecordparser.h"
#include "platform/os/stagedfile.h"

namespace dwq {

inline constexpr int32_t kDialogFailed = 0;
inline constexpr int32_t kDialogDone = 1;
inline constexpr int32_t kDialogCancelled = 2;

class DWQBaseDlg : public nerabell::CommBaseDlg {
public:
    DWQBaseDlg(IPrompt* prompt, const nerabell::SerialSettings* settings);
    ~DWQBaseDlg() override;

    // Opens the port and makes the protocol context; false when the port
    // failed to open (reported).
    bool OpenCard();
    void Start() override;
    // Percent: the bar at bytes done of the size; record mode: the record count.
    void ShowProgress(bool percent);
    // Renames a card file without running the dialog: 0 done, 1 left by
    // the user, else a result code.
    int32_t RenameOnCard(const std::string& oldName, const std::string& newName);
    CardBase* Card() { return card_.get(); }

protected:
    // Shows `status` with the text of a result code and stops with a failure.
    void Fail(const std::string& status, const std::string& message);
    void FailCode(int32_t code, uint32_t messageId);
    IPrompt* Prompt() const { return prompt_; }

    nerabell::port::PortHandle port_ = nullptr;
    bool borrowedPort_ = false;
    const nerabell::SerialSettings* settings_;
    std::unique_ptr<CardBase> card_;
    uint64_t bytesDone_ = 0;
    uint64_t size_ = 0;
    int32_t records_ = 0;

private:
    IPrompt* prompt_;
    bool barShown_ = false;
};

class DWQSendingDlg : public DWQBaseDlg {
public:
    DWQSendingDlg(const nerabell::SerialSettings* settings, IPrompt* prompt);
    ~DWQSendingDlg() override;
    bool NextFile();
    void Start() override;
    void Step() override;

private:
    void CloseLocal();
    int32_t kind_ = kKindDwq;
    std::FILE* file_ = nullptr;
    int32_t format_ = kFormatSequential;
    bool opened_ = false;
    bool failed_ = false;
    std::string baseName_;
};

class DWQRecvDlg : public DWQBaseDlg {
public:
    // `cardName`: the card file to read (its base name); empty: the base
    // name of `path`.
    DWQRecvDlg(IPrompt* prompt, const nerabell::SerialSettings* settings, const std::string& path, uint32_t size,
               int32_t kind, bool sequential, IProgress* progress, const std::string& cardName = {});
    ~DWQRecvDlg() override;
    void Start() override;
    void Step() override;
    void ReceiveBlock();

private:
    void Complete();
    // The end of a QNT stream: the parser's last records and site record.
    void FinishQnt();
    std::string path_;
    std::unique_ptr<os::StagedFile> staged_;
    std::FILE* file_ = nullptr;
    int32_t kind_;
    bool sequential_;
    std::string baseName_;
    IProgress* progress_;
    bool opened_ = false;
    // QNT streams (kind 17) become records, with a site record at the end.
    nerabell::QNTRecordParser parser_;
    bool askDummySite_ = true;
};

class DWQ2GetFileListDlg : public DWQBaseDlg {
public:
    DWQ2GetFileListDlg(IPrompt* prompt, const nerabell::SerialSettings* settings, std::vector<CardDirEntry>* entries);
    void Step() override;

private:
    std::vector<CardDirEntry>* entries_;
};

// Operation codes of the utility dialog.
inline constexpr int32_t kOpFormat = 115;
inline constexpr int32_t kOpDelete = 116;
inline constexpr int32_t kOpStatus = 117;
inline constexpr int32_t kOpWriteProtect = 119;
inline constexpr int32_t kOpWriteEnable = 120;

// The answer to the format question: the id of the button pressed.
class DWQFormat final : public IResponse {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT Respond(int32_t id) override {
        id_ = id;
        return S_OK;
    }
    int32_t Id() const { return id_; }

private:
    int32_t id_ = 0;
    ULONG refs_ = 1;
};

class DWQUtilDlg : public DWQBaseDlg {
public:
    // With `borrowed`, the operation runs over that open port (a connected
    // reader's), which the dialog neither opens nor closes.
    DWQUtilDlg(IPrompt* prompt, const nerabell::SerialSettings* settings, int32_t operation,
               nerabell::port::PortHandle borrowed = nullptr);
    void Step() override;
    void Format();
    void Delete();
    void WriteProtect(bool on);
    void Status();

    // Format buttons.
    static constexpr int32_t kChoiceCancel = 1;
    static constexpr int32_t kChoiceDos = 2;
    static constexpr int32_t kChoiceFile = 3;

private:
    void Begin(uint32_t title, uint32_t status);
    int32_t operation_;
};

// The status and progress callbacks of a DOS format (exported by the library).
void FormatStatus(uintptr_t context);
void FormatProgress(int32_t position, uintptr_t context);

}  // namespace dwq
