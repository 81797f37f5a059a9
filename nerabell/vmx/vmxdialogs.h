#pragma once
// The transfer dialogs of the VMX family on the library's prompt, each run
// by CommBaseDlg's loop: VMXSendingDlg sends the selected files as VMX
// blocks, VMXRecvDlg receives an instrument's jobs into a folder, and
// KORBSendDlg identifies a KOR total station and sends it a file line by
// line or clears its memory. Run gives 1 when the work was done, 2 after
// Cancel and 0 after an error the dialog has shown.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "nerabell/objects/commbasedlg.h"
#include "nerabell/objects/devicefileentry.h"
#include "nerabell/port/porttransport.h"
#include "nerabell/port/portwrapper.h"
#include "platform/transport/transport.h"
#include "nerabell/vmx/blockreader.h"
#include "nerabell/vmx/korline.h"
#include "nerabell/vmx/vmxblock.h"
#include "nerabell/vmx/vmxport.h"

namespace nerabell {

inline constexpr int32_t kKorClearMode = 118;  // 'v'

class VMXCommBaseDlg : public CommBaseDlg {
public:
    VMXCommBaseDlg(IPrompt* prompt, const SerialSettings* settings) : CommBaseDlg(prompt), settings_(settings) {}
    ~VMXCommBaseDlg() override;
    // Opens the port with the hardware handshake; shows the error and ends
    // the run when it cannot.
    void Start() override;

protected:
    // Shows `status` with the message "Error" and ends the run with 0.
    void Fail(const std::string& status);
    // "File error." with the system's text.
    void FailFile(const std::string& why);
    // Cancel pressed or set by an earlier error: shown, and the run ends with 2.
    bool Cancelled();

    port::PortHandle port_ = nullptr;
    // The open port for the protocol reads, on waits a Cancel ends; each
    // byte is waited for the port's read time-out.
    std::unique_ptr<port::PortTransport> link_;
    transport::WaitContext waits_;
    transport::Millis readWait_{3000};
    uint16_t checksum_ = 0;

private:
    const SerialSettings* settings_;
};

class VMXSendingDlg final : public VMXCommBaseDlg {
public:
    using VMXCommBaseDlg::VMXCommBaseDlg;
    ~VMXSendingDlg() override;
    void Start() override;
    void Step() override;

private:
    bool Prepare();

    std::FILE* file_ = nullptr;
    long length_ = 0, sent_ = 0;
    int cans_ = 0;
};

class VMXRecvDlg final : public VMXCommBaseDlg {
public:
    // `destination`: the path the download was given; its folder takes the
    // jobs. With `useJobName` zero the first job goes to the path itself.
    VMXRecvDlg(IPrompt* prompt, const SerialSettings* settings, const std::string& destination, int32_t useJobName);
    void Start() override;
    void Step() override;

    const std::vector<std::string>& ReceivedFiles() const { return writer_.ReceivedFiles(); }

private:
    bool ConfirmReplace(const std::string& path);

    VmxJobWriter writer_;
    VmxBlockReader reader_;
};

class KORBSendDlg final : public VMXCommBaseDlg {
public:
    using VMXCommBaseDlg::VMXCommBaseDlg;
    void SetMode(int32_t mode) { mode_ = mode; }
    void Start() override;
    void Step() override;

    // One command answered by one byte: ACK or NAK (a NAK is tried once
    // more), else -1.
    int32_t SendXf();
    int32_t SendXt();
    // 6: a KOR instrument; 0: another; 21: NAK (in a menu); -1: no answer.
    int32_t CheckInstrument();

private:
    KorLine Line();
    uint8_t Answer();

    std::ifstream stream_;
    int32_t mode_ = 0, lines_ = 0;
    bool connected_ = false;
};

}  // namespace nerabell
