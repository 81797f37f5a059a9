/*
 * Runs the receiver operations, each under its own progress window, and lists the serial ports
 * through a port object that lives for one call. Sends, clears and downloads pass through one
 * template. It swaps in a notice box that collects messages, runs the operation on an engine tied
 * to the window and a cancellable wait, destroys the window, puts the former notice box back and
 * only then shows what was collected. The rest of the program gets the class through a factory and
 * can route the link's notices into ordinary message boxes.
 */
#include "halvork/forms/receiveraccess.h"

#include "halvork/forms/formtransmission.h"
#include "halvork/forms/operationclock.h"
#include "halvork/link/comport.h"
#include "halvork/link/notice.h"
#include "platform/serial/portlist.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/msgthread.h"

#include <wx/utils.h>

namespace halvork {

namespace {

// The owner windows handed to these methods are not used: the progress window is created without
// one, and the notices go through the global notice box.
class LibraryReceivers : public ReceiverAccess {
public:
    explicit LibraryReceivers(std::filesystem::path libraryFolder) : libraryFolder_(std::move(libraryFolder)) {}

    std::vector<std::string> PortNames(owl::TWindow*) override
    {
        CComPort port(waits_, libraryFolder_);
        std::vector<std::string> names;
        const int count = port.GetPortCount();
        // A port whose name cannot be read is skipped, so the result may be shorter than the
        // count, and a position in it need not be the port object's index.
        for (int i = 0; i < count; ++i)
            if (std::string name; port.GetComPortName(&name, i))
                names.push_back(name);
        return names;
    }

    // Constructing the port object is the whole effect; it is gone again when the method returns.
    void BindBluetooth(owl::TWindow*) override { CComPort port(waits_, libraryFolder_); }

    bool SendConfiguration(owl::TWindow*, uint8_t kind, const std::string& port, const BluetoothAddress& address,
                           const ISGroup& group) override
    {
        // The lambda may hold the arguments by reference because the operation has finished by the
        // time InProgressWindow returns.
        return InProgressWindow(Place(kind == 1, port), [&](TransmissionEngine& engine) {
            return engine.SendConfiguration(kind, port, address.data(), group);
        });
    }
    bool ClearConfiguration(owl::TWindow*, uint8_t kind, const std::string& port,
                            const BluetoothAddress& address) override
    {
        return InProgressWindow(Place(kind == 1, port), [&](TransmissionEngine& engine) {
            return engine.ClearConfiguration(kind, port, address.data());
        });
    }
    bool DownloadConfigurationSerial(owl::TWindow*, const std::string& port, ISGroup& group) override
    {
        return InProgressWindow(Place(true, port), [&](TransmissionEngine& engine) {
            return engine.DownloadConfigurationSerial(port, &group);
        });
    }
    bool DownloadConfigurationBluetooth(owl::TWindow*, const BluetoothAddress& address, ISGroup& group) override
    {
        // No port name is known here, so the window's place reads just "Bluetooth".
        return InProgressWindow(Place(false, {}), [&](TransmissionEngine& engine) {
            return engine.DownloadConfigurationBluetooth(address.data(), &group);
        });
    }

private:
    struct Notice {
        std::string text, caption;
        unsigned style;
    };

    // "Port: COM3 (/dev/ttyUSB0)", or the Bluetooth device.
    static std::string Place(bool serial, const std::string& port)
    {
        if (!serial)
            return port.empty() ? "Bluetooth" : "Bluetooth: " + port;
        // A name that gives no positive port number is shown as it came.
        const int number = serial::PortNumberOfLabel(port);
        return "Port: " + (number > 0 ? serial::PortLabel(number) : port);
    }

    // One operation in its progress window, shown (not modal) for its time,
    // on a clock that keeps the window answering. The operation's messages
    // wait until the window has gone, so that none opens beneath it; a
    // cancelled operation says nothing more.
    template <class Operation>
    bool InProgressWindow(const std::string& place, Operation operation)
    {
        std::vector<Notice> held;
        // SetNoticeBox hands back the box that was installed before, kept in `shown`. The
        // temporary one refers to `held`, so it must be replaced before this method returns.
        NoticeBox shown = SetNoticeBox([&held](const std::string& text, const std::string& caption, unsigned style) {
            held.push_back({text, caption, style});
        });
        bool done = false, cancelled = false;
        {
            // The order of declaration matters: the wait context points at the clock, and the
            // window's cancel handler refers to both, so the window is declared last and goes
            // first.
            OperationClock clock(os::CurrentClock(), [] { owl::PumpWaitingMessages(); });
            transport::WaitContext waits(&clock);
            TFormTransmission window;
            window.SetOnCancel([&] {
                clock.Cancel();
                waits.Cancel();
            });
            window.SetPlace(place);
            window.Create();
            window.ShowWindow(owl::SW_SHOW);
            {
                // The other windows wait for the operation.
                wxWindowDisabler others(window.GetHandle());
                // The inner block ends the engine and enables the other windows again while the
                // progress window still exists.
                TransmissionEngine engine(window, waits, libraryFolder_);
                done = operation(engine);
            }
            // Read while the window is still there; a press of Cancel overrides whatever result
            // the operation gave.
            cancelled = window.CancelPressed();
            window.Destroy();
        }
        SetNoticeBox(shown);
        if (cancelled)
            return false;
        // Errors get the place on a line of their own, for example the text followed by "Port:
        // COM3 (/dev/ttyUSB0)"; other notices are shown unchanged.
        for (const Notice& notice : held)
            ShowNotice(notice.style & os::MB_ICONERROR ? notice.text + "\n" + place : notice.text, notice.caption,
                       notice.style);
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
    // Only the icon is taken from the notice's style; whatever buttons it asks for, the box has
    // just OK.
    SetNoticeBox([](const std::string& text, const std::string& caption, unsigned style) {
        owl::MessageBox(nullptr, text, caption, owl::MB_OK | (style & os::MB_ICONMASK));
    });
}

}  // namespace halvork
