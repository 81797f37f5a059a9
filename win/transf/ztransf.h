#pragma once
// A ZMODEM transfer job from start to end: opens the port, waits for a
// connection when there is no carrier, shows progress, runs the engine,
// reports the outcome and tidies up. The windows it talks to are behind two
// small interfaces, so the job runs the same with dialogs or in a test.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "indep/zmodem/session.h"
#include "win/comm/win32/comm_win.h"

// Message ids of what the job reports.
inline constexpr int IDS_TRANSF_NOPORT = 4353;      // "Unable to open communication port.  Aborting transfer."
inline constexpr int IDS_TRANSF_NOPROGRESS = 4354;  // "Unable to setup progress dialog.  Aborting transfer."
inline constexpr int IDS_TRANSF_FAILED = 13009;     // "Unable to complete transfer."
inline constexpr int IDS_TRANSF_ABORTED = 13010;    // "Transfer aborted."

// What the owner window answers (its messages 1224 to 1226).
class TTransferOwner {
public:
    virtual ~TTransferOwner() = default;
    // The receive folder; false when there is none.
    virtual bool GetFolder(std::string* folder) = 0;
    virtual int GetSpeed() = 0;  // bits per second, 0 for none
    virtual int GetPort() = 0;   // 0 for COM1, -1 for none
};

// The windows of a transfer.
class TTransferUi {
public:
    virtual ~TTransferUi() = default;
    virtual void ShowMessage(int id, const std::string& text) = 0;
    // Waits for a carrier: 1 it came, 101 the user chose to go on without
    // it, 2 the user cancelled.
    virtual int WaitForCarrier(TCommunication& channel) = 0;
    // The progress window, or nullptr when it cannot be made.
    virtual zmodem::ZmodemObserver* OpenProgress() = 0;
    virtual void StatusLine(const std::string& text) = 0;
    // Returns once the user has seen the outcome.
    virtual void CloseProgress() = 0;
};

class TTransferZModem {
public:
    TTransferZModem(TTransferOwner& owner, TTransferUi& ui) : owner_(owner), ui_(ui) {}
    virtual ~TTransferZModem() = default;
    void Execute();

protected:
    // 2 done, 1 cancelled, 0 failed.
    virtual int DoTransfer(zmodem::ZmodemSession& session, zmodem::ZmodemObserver& progress) = 0;
    TTransferOwner& owner_;
    TTransferUi& ui_;

private:
    std::unique_ptr<TCommunicationComWindows> OpenPort();
};

class TTransferZModemReceive : public TTransferZModem {
public:
    using TTransferZModem::TTransferZModem;
    // The full path of the file received when exactly one was, else empty.
    const std::string& ResultPath() const { return result_; }

protected:
    int DoTransfer(zmodem::ZmodemSession& session, zmodem::ZmodemObserver& progress) override;

private:
    std::string result_;
};

class TTransferZModemSend : public TTransferZModem {
public:
    TTransferZModemSend(std::vector<std::filesystem::path> files, TTransferOwner& owner, TTransferUi& ui)
        : TTransferZModem(owner, ui), files_(std::move(files)) {}

protected:
    int DoTransfer(zmodem::ZmodemSession& session, zmodem::ZmodemObserver& progress) override;

private:
    std::vector<std::filesystem::path> files_;
};
