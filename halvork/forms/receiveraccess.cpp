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

    bool SendConfiguration(owl::TWindow* owner, uint8_t kind, const std::string& port,
                           const BluetoothAddress& address, const ISGroup& group) override;
    bool ClearConfiguration(owl::TWindow* owner, uint8_t kind, const std::string& port,
                            const BluetoothAddress& address) override;
    bool DownloadConfigurationSerial(owl::TWindow* owner, const std::string& port, ISGroup& group) override;
    bool DownloadConfigurationBluetooth(owl::TWindow* owner, const BluetoothAddress& address,
                                        ISGroup& group) override;

private:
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
