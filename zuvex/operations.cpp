/*
 * Runs the four user operations on the receiver: reading the settings, applying new ones,
 * resetting and reading the version. They share one link and one status box: the box is cleared,
 * the link connected, the frames exchanged in order, and the link closed again on success and
 * failure alike. When connecting itself fails, they return at once and leave the link and the box
 * as Connect left them.
 */
#include "zuvex/operations.h"

#include "zuvex/strings.h"

namespace zuvex {

// Any code other than 0 and 2 reads as low.
std::string AlarmVolumeText(int code) { return Text(code == 0 ? 3004 : code == 2 ? 3003 : 3002); }

// For use once the link is open; the constant false lets callers return the result directly.
bool ConfigOperations::Fail(uint32_t text)
{
    status_.AddLine(Text(text));
    link_.Disconnect();
    return false;
}

bool ConfigOperations::DetectCurrent(const std::function<void(const ConfigValues&)>& show)
{
    status_.Clear();
    if (!link_.Connect())
        return false;
    status_.AddLine(BrandText(link_.brand, 1013, 1026));
    ConfigValues values;
    if (!link_.ReadReceiverStatus(&values.mask))
        return Fail(1011);
    NCMCMsgStatusConfig config;
    if (!link_.ReadStatusConfig(config))
        return Fail(1011);
    values.rate = config.ObservationRate();
    values.alarm = config.AlarmVolume();
    if (show)
        show(values);
    status_.AddLine("");
    status_.AddLine(Text(1012));
    link_.Disconnect();
    return true;
}

// Does not connect by itself: the link must already be open, as it must for SendConfiguration.
bool ConfigOperations::SendElevationMask(int32_t mask)
{
    NCMCMsgSetElevMask message;
    message.SetMaskDegrees(mask);
    return link_.Send(message);
}

bool ConfigOperations::SendConfiguration(int32_t rate, uint8_t alarm)
{
    // The set message also holds values the window does not edit, so the current configuration is
    // read first and those values are sent back unchanged.
    NCMCMsgStatusConfig status;
    if (!link_.ReadStatusConfig(status))
        return false;
    NCMCMsgSetConfig message;
    message.Fill(static_cast<int16_t>(rate), alarm, status);
    return link_.Send(message);
}

bool ConfigOperations::ApplyNew(const ConfigValues& values)
{
    status_.Clear();
    if (!link_.Connect())
        return false;
    status_.AddLine(BrandText(link_.brand, 1014, 1027));
    if (!SendElevationMask(values.mask))
        return Fail(1007);
    status_.AddLine(Text(1008) + std::to_string(values.mask) + ".");
    // The mask has already been sent by now, so a failure here can leave the receiver with the new
    // mask but its old rate and alarm.
    if (!SendConfiguration(values.rate, values.alarm))
        return Fail(1007);
    status_.AddLine(Text(1009) + std::to_string(values.rate) + ".");
    status_.AddLine(Text(1010) + AlarmVolumeText(values.alarm) + ".");
    status_.AddLine(BrandText(link_.brand, 1006, 1023));
    link_.Disconnect();
    return true;
}

bool ConfigOperations::ResetAll()
{
    status_.Clear();
    if (!link_.Connect())
        return false;
    status_.AddLine(BrandText(link_.brand, 1017, 1028));
    // Both outcomes have a text for each brand, so Fail, which takes a single id, is not used.
    const bool done = link_.Send(NCMCMsgResetCfg());
    status_.AddLine(done ? BrandText(link_.brand, 1018, 1024) : BrandText(link_.brand, 1016, 1025));
    link_.Disconnect();
    return done;
}

bool ConfigOperations::ReadVersionInfo()
{
    status_.Clear();
    if (!link_.Connect())
        return false;
    status_.AddLine("Getting Pellion version information...");
    if (!link_.Send(NCMCDataRequest(ncmc::kMsgInformation))) {
        status_.AddLine("Failure:  Message request not accepted.");
        link_.Disconnect();
        return false;
    }
    NCMCMsgVersionInfo version;
    if (!link_.Receive(version)) {
        status_.AddLine("Failure:  Pellion failed to output version log.");
        link_.Disconnect();
        return false;
    }
    status_.AddLine("");
    status_.AddLine("Software ID: " + version.SoftwareId());
    status_.AddLine("Boot SW ID: " + version.BootSoftwareId());
    link_.Disconnect();
    return true;
}

}  // namespace zuvex
