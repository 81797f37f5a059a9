#pragma once
// The commands that hand their work to one of the suite's libraries. Each
// loads the library from the program's folder by its absolute path (the OS
// layer maps the Windows name), calls its one entry and unloads it. A
// library that is not there, or lacks its entry, is "not installed": the user
// is told so and nothing else happens.

#include <filesystem>
#include <string>

#include "platform/os/registry.h"
#include "platform/os/winuser.h"

class VPluginCalls {
public:
    enum class Result { Called, NotInstalled, EntryMissing };

    // folder: where the libraries lie (the program's folder when empty).
    explicit VPluginCalls(std::filesystem::path folder = {}, os::RegistryStore registry = os::UserRegistry());

    // Convert Files to RINEX: the message goes over the frame.
    Result ConvertToRinex(os::HWND frame, const std::string& xmlFolder);
    // Binary-protocol configuration: brand 0 (command 137) or 1 (176).
    Result ConfigureBinaryReceiver(os::HWND client, int brand);
    // Receiver-series configuration: model 0 (command 184) or 1 (185).
    Result ConfigureReceiverSeries(os::HWND client, int model, const std::string& programFolder);
    // Bluetooth download into the transfer folder.
    Result DownloadBluetooth(const std::string& transferFolder);

private:
    void WriteBrand(int brand);

    std::filesystem::path folder_;
    os::RegistryStore registry_;
};

// The wide form of a UTF-8 text (invalid bytes become U+FFFD).
std::wstring sWidenUtf8(const std::string& text);
