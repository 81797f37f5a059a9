#pragma once
// The Vexmor/31 collector's transfer dialogs on the library's prompt, run
// by CommBaseDlg's loop: the Z-Bin send and receive (BComms) and the
// feature-code send and receive (FComms). Each drives a protocol object it
// does not own and publishes its progress through the status and progress
// callbacks the library exports. Run gives 1 when the work was done, 2
// after Cancel and 0 after an error the dialog has shown.

#include <cstdint>
#include <string>
#include <vector>

#include "nerabell/objects/commbase.h"
#include "nerabell/objects/commbasedlg.h"
#include "nerabell/zbin/fcomms.h"

namespace nerabell::zbin {

// The callbacks' work (the exported ones forward here). `context` is the
// address of the dialog that runs the transfer; 0 does nothing. `label`:
// "Sending" or "Receiving", shown before the name.
inline constexpr uint32_t kTextSending = 3011;
inline constexpr uint32_t kTextReceiving = 3015;
void FileStat(uint32_t label, const char* name, uintptr_t context);
void FileProgress(int32_t percent, uintptr_t context);

// What every collector dialog shares: the title, the status line fed by
// the protocol's callbacks, connecting and disconnecting, the result.
class ZBinDlg : public CommBaseDlg {
public:
    void Start() override;
    void End(int32_t result) override;

protected:
    // `statLabel`: "Sending" or "Receiving" before the file's name.
    ZBinDlg(IPrompt* prompt, CommBase* protocol, uint32_t titleId, uint32_t statLabel);
    // Shows `status` with the message "Error" and ends the run with 0.
    void Fail(const std::string& status);
    // Connects, or shows why not (and ends the run).
    bool Connect();
    // Disconnects a connected collector, saying so.
    void Disconnect();
    void Complete();
    // The selected-file list, chained as the protocol's send takes it.
    std::vector<LocalFileRecord> TakeSelectedFiles();
    // Sends `files` (the Z-Bin send skips all but .FCS and .XFM);
    // `disconnect`: end the collector's operation afterwards.
    void Send(std::vector<LocalFileRecord>& files, bool disconnect);

    CommBase* protocol_;

private:
    uint32_t titleId_, statLabel_;
};

// The Z-Bin dialogs (BComms).
class BCommBaseDlg : public ZBinDlg {
protected:
    using ZBinDlg::ZBinDlg;
};

// The feature-code dialogs (FComms).
class FCommBaseDlg : public ZBinDlg {
protected:
    using ZBinDlg::ZBinDlg;
};

class BCommSendingDlg final : public BCommBaseDlg {
public:
    BCommSendingDlg(IPrompt* prompt, CommBase* protocol);
    void Start() override;
    void Step() override;

private:
    std::vector<LocalFileRecord> files_;
};

// Disconnects when it is done.
class FCommSendingDlg final : public FCommBaseDlg {
public:
    FCommSendingDlg(IPrompt* prompt, CommBase* protocol);
    void Start() override;
    void Step() override;

private:
    std::vector<LocalFileRecord> files_;
};

// Receives the listed files from `first` on (each with its local path set)
// and disconnects after the last.
class BCommRecvDlg final : public BCommBaseDlg {
public:
    BCommRecvDlg(IPrompt* prompt, CommBase* protocol, DeviceFileEntry* first, int32_t option = 0);
    void Start() override;
    void Step() override;

private:
    DeviceFileEntry* current_;
};

// Receives the collector's feature-code stack file into `destination`: the
// given listed file, or without one the first stack file of the listing.
class FCommRecvDlg final : public FCommBaseDlg {
public:
    FCommRecvDlg(IPrompt* prompt, FComms* protocol, DeviceFileEntry* listed, std::string destination,
                 int32_t option = 0);
    void Start() override;
    void Step() override;

private:
    bool ReceiveFirstStackFile(const std::string& path);

    FComms* comms_;
    DeviceFileEntry* listed_;
    std::string destination_;
};

}  // namespace nerabell::zbin
