#include "halvork/forms/receiveraccess.h"

#include "halvork/link/comport.h"
#include "halvork/link/notice.h"
#include "platform/ui/messagebox.h"

namespace halvork {

namespace {

class LibraryReceivers : public ReceiverAccess {
public:
    explicit LibraryReceivers(std::filesystem::path libraryFolder) : libraryFolder_(std::move(libraryFolder)) {}

    std::vector<std::string> PortNames(owl::TWindow*) override
    {
        CComPort port(waits_, libraryFolder_);
        std::vector<std::string> names;
        const int count = port.GetPortCount();
        for (int i = 0; i < count; ++i)
            if (std::string name; port.GetComPortName(&name, i))
                names.push_back(name);
        return names;
    }

    void BindBluetooth(owl::TWindow*) override { CComPort port(waits_, libraryFolder_); }

    // Until the transmission engine is built: the operations say so.
    bool SendConfiguration(owl::TWindow*, uint8_t, const std::string&, const BluetoothAddress&,
                           const ISGroup&) override
    {
        return Unavailable();
    }
    bool ClearConfiguration(owl::TWindow*, uint8_t, const std::string&, const BluetoothAddress&) override
    {
        return Unavailable();
    }
    bool DownloadConfigurationSerial(owl::TWindow*, const std::string&, ISGroup&) override { return Unavailable(); }
    bool DownloadConfigurationBluetooth(owl::TWindow*, const BluetoothAddress&, ISGroup&) override
    {
        return Unavailable();
    }

private:
    static bool Unavailable()
    {
        ShowError("This version of the library cannot reach a receiver yet. Please use the receiver's own tools.");
        return false;
    }

    transport::WaitContext waits_;
    std::filesystem::path libraryFolder_;
};

}  // namespace

std::unique_ptr<ReceiverAccess> MakeReceiverAccess(std::filesystem::path libraryFolder)
{
    return std::make_unique<LibraryReceivers>(std::move(libraryFolder));
}

void ShowLinkNoticesInWindows()
{
    SetNoticeBox([](const std::string& text, const std::string& caption, unsigned style) {
        owl::MessageBox(nullptr, text, caption, owl::MB_OK | (style & os::MB_ICONMASK));
    });
}

}  // namespace halvork
