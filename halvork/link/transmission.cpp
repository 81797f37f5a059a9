/*
 * Carries out the progress window's three operations: sending a configuration to the receiver,
 * downloading one and clearing it. Each makes its own ISReceiver and runs its steps inside
 * Guarded, which sets the busy flag and title and closes the link however the steps end. Finding
 * the receiver comes first, because connecting also reads the version that the model and
 * capability checks rely on. A step that fails shows a message and ends the operation with false.
 */
#include "halvork/link/transmission.h"

#include "halvork/core/catalogue.h"
#include "halvork/core/model.h"
#include "halvork/link/notice.h"
#include "platform/os/textcase.h"

namespace halvork {

namespace {
constexpr const char* kNotFound = "Unable to find a receiver on the specified port.";
constexpr const char* kDx = "HalvorE DX";
constexpr const char* kRrx = "HalvorK R/RX";

// Ports with CorrType 0 are passed over, but the base's own format counts even when the base is
// disabled.
bool HasCorrectionsFormat(const ISGroup& group, const char* format) {
    for (const ComPortCorrections& port : group.CorrectionPorts)
        if (port.CorrType != 0 && os::EqualsNoCase(WideToAnsi(port.TraFormat), format))
            return true;
    return os::EqualsNoCase(WideToAnsi(group.RtkBase.Format), format);
}
}  // namespace

// The type selects the port list: 1 adds the corrections ports and 2 the rover ports, while for
// other types only the file logs count. Ports are counted whether in use or not, so 1 file log and
// 20 on a corrections port make 21.
int CountedLogs(const ISGroup& group) {
    size_t count = group.File.Logs.size();
    if (group.GroupType == 1)
        for (const ComPortCorrections& port : group.CorrectionPorts)
            count += port.Logs.size();
    else if (group.GroupType == 2)
        for (const ComPortRoverSettings& port : group.RoverPorts)
            count += port.Logs.size();
    return static_cast<int>(count);
}

TransmissionEngine::TransmissionEngine(TransmissionView& view, transport::WaitContext& waits,
                                       std::filesystem::path libraryFolder)
    : view_(view), waits_(waits), libraryFolder_(std::move(libraryFolder)) {}

// Every way out closes the link and gives the cursor back, an exception too.
template <class Steps>
bool TransmissionEngine::Guarded(const char* title, ISReceiver& link, Steps steps) {
    // Set up before the view is touched, so an exception from the calls below is covered as well.
    // The link belongs to the calling method and outlives this guard.
    struct Restore {
        TransmissionView& view;
        ISReceiver& link;
        ~Restore() {
            link.Disconnect();
            view.SetBusy(false);
        }
    } restore{view_, link};
    view_.SetBusy(true);
    view_.SetCaption(title);
    view_.SetInfoText("Searching for receiver.  Please wait...");
    return steps();
}

bool TransmissionEngine::FindReceiverSerial(const std::string& port, ISReceiver& link) {
    return link.ConnectSerial(port);
}

bool TransmissionEngine::FindReceiverBluetooth(const uint8_t address[6], ISReceiver& link) {
    return link.ConnectBluetooth(address);
}

bool TransmissionEngine::CheckReceiverModel(const ISReceiver& link) {
    // Only 1 means DX on either side; any other value, such as 255, is taken as R/RX. Two
    // different values that are both not 1 therefore suit each other.
    const bool dxConfiguration = GetConfigurationModel() == 1;
    const bool dxReceiver = link.nReceiverModel == 1;
    if (dxConfiguration == dxReceiver)
        return true;
    ShowError(std::string("The configuration type does not suit the receiver type! The configuration is for ") +
              (dxConfiguration ? kDx : kRrx) + " receivers, but the attached receiver is a " +
              (dxConfiguration ? kRrx : kDx) + ".");
    return false;
}

bool TransmissionEngine::SendConfiguration(uint8_t kind, const std::string& port, const uint8_t address[6],
                                           const ISGroup& group) {
    ISReceiver link(waits_, libraryFolder_);
    // Checked outside Guarded, so a refusal opens no port and leaves the window's title and texts
    // as they were.
    if (CountedLogs(group) > kMaxConfigurationLogs) {
        ShowError("The selected configuration contains too many logs. Configurations support a maximum of 20 "
                  "logs. The configuration will not be sent.");
        return false;
    }
    return Guarded("Send Configuration", link, [&] {
        // Kind 1 is the serial port; any other value goes to Bluetooth and ignores `port`.
        if (!(kind == 1 ? FindReceiverSerial(port, link) : FindReceiverBluetooth(address, link))) {
            ShowError(kNotFound);
            return false;
        }
        if (!CheckReceiverModel(link))
            return false;
        // The logs may be trimmed below, and the caller's group must keep them.
        ISGroup copy = group;
        if (copy.File.Glonass && !link.bSupportsGlonass) {
            // Only a warning: the GLONASS logs are taken out and the send goes on, unlike the
            // checks that follow, which end it.
            ShowWarning("The connected receiver does not support GLONASS. GLONASS data will not be included in "
                        "the receiver's configuration.");
            std::erase_if(copy.File.Logs, [](const Log& log) { return IsGlonassLog(log); });
        }
        // Compared ignoring case: a format stored in small letters needs RTCMV3 all the same.
        if (HasCorrectionsFormat(copy, "RTCMV3") && !link.bSupportsRtcmV3) {
            ShowError("The connected receiver does not support RTCMV3. The configuration will not be sent.");
            return false;
        }
        bool glonassCorrections = false;
        // A port that is switched off may keep its GLONASS flag without blocking the send.
        for (const ComPortCorrections& p : copy.CorrectionPorts)
            glonassCorrections = glonassCorrections || (p.CorrType != 0 && p.TraGLOCorr);
        if (glonassCorrections && !link.bSupportsGlonassCorrections) {
            ShowError("The connected receiver does not support GLONASS corrections. The configuration will not be "
                      "sent.");
            return false;
        }
        // A trial run that builds the lines and sends nothing. SendGroup refuses such texts too,
        // but its plain false could not tell the user what to change.
        if (!link.GroupCommands(copy)) {
            ShowError("The configuration holds a text that cannot be sent to the receiver (a double quote, a "
                      "control character or a character outside the receiver's character set). Change the "
                      "antenna serial number, point name, station id or format and send it again.");
            return false;
        }
        view_.SetInfoText("Sending POWERUP configuration to the receiver...");
        if (!link.SendGroup(copy)) {
            ShowError("The configuration could not be sent!");
            return false;
        }
        return true;
    });
}

bool TransmissionEngine::Download(bool serial, const std::string& port, const uint8_t address[6], ISGroup* group) {
    ISReceiver link(waits_, libraryFolder_);
    return Guarded("Download Configuration", link, [&] {
        if (!(serial ? FindReceiverSerial(port, link) : FindReceiverBluetooth(address, link))) {
            ShowError(kNotFound);
            return false;
        }
        view_.SetInfoText("Downloading configuration from the receiver...");
        // `group` is not handed on until the receiver is found and its model fits, so a failure up
        // to here leaves the caller's group as it was.
        if (!CheckReceiverModel(link))
            return false;
        if (!link.DownloadGroup(group)) {
            ShowError("The configuration could not be downloaded!");
            return false;
        }
        return true;
    });
}

bool TransmissionEngine::DownloadConfigurationSerial(const std::string& port, ISGroup* group) {
    // The null address is never used, since `serial` selects the branch that reads only the port.
    return Download(true, port, nullptr, group);
}

bool TransmissionEngine::DownloadConfigurationBluetooth(const uint8_t address[6], ISGroup* group) {
    return Download(false, {}, address, group);
}

// No comparison of models here: a receiver of either kind can be cleared, whatever configuration
// is being edited.
bool TransmissionEngine::ClearConfiguration(uint8_t kind, const std::string& port, const uint8_t address[6]) {
    ISReceiver link(waits_, libraryFolder_);
    return Guarded("Clear Configuration", link, [&] {
        if (!(kind == 1 ? FindReceiverSerial(port, link) : FindReceiverBluetooth(address, link))) {
            ShowError(kNotFound);
            return false;
        }
        view_.SetInfoText("Deleting configuration from the receiver...");
        // False covers a receiver that refuses because it has no POWERUP group as well as one that
        // does not answer, which is why the message offers both explanations.
        if (!link.DeleteGroup()) {
            ShowError("The configuration could not be deleted from the receiver. It may hold no POWERUP "
                      "configuration; otherwise check that it is on and connected, and try again.");
            return false;
        }
        return true;
    });
}

}  // namespace halvork
