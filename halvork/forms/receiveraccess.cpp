#include "halvork/forms/receiveraccess.h"

#include "halvork/forms/formtransmission.h"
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

    bool SendConfiguration(owl::TWindow*, uint8_t kind, const std::string& port, const BluetoothAddress& address,
                           const ISGroup& group) override
    {
        return InProgressWindow([&](TransmissionEngine& engine) {
            return engine.SendConfiguration(kind, port, address.data(), group);
        });
    }
    bool ClearConfiguration(owl::TWindow*, uint8_t kind, const std::string& port,
                            const BluetoothAddress& address) override
    {
        return InProgressWindow(
            [&](TransmissionEngine& engine) { return engine.ClearConfiguration(kind, port, address.data()); });
    }
    bool DownloadConfigurationSerial(owl::TWindow*, const std::string& port, ISGroup& group) override
    {
        return InProgressWindow(
            [&](TransmissionEngine& engine) { return engine.DownloadConfigurationSerial(port, &group); });
    }
    bool DownloadConfigurationBluetooth(owl::TWindow*, const BluetoothAddress& address, ISGroup& group) override
    {
        return InProgressWindow([&](TransmissionEngine& engine) {
            return engine.DownloadConfigurationBluetooth(address.data(), &group);
        });
    }

private:
    // One operation in its progress window, shown (not modal) for its time.
    template <class Operation>
    bool InProgressWindow(Operation operation)
    {
        TFormTransmission window;
        window.Create();
        window.ShowWindow(owl::SW_SHOW);
        window.UpdateWindow();
        TransmissionEngine engine(window, waits_, libraryFolder_);
        const bool done = operation(engine);
        window.Destroy();
        return done;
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
