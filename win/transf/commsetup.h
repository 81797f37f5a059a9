#pragma once
// The rules of the communication setup dialog, apart from its window: which
// ports it offers, what its choices mean, and whether a receive folder can
// be used. Nothing here changes the process's current folder.

#include <optional>
#include <string>
#include <vector>

// The ports the setup offers, COM1 to COM9 (0 to 8) that are present.
std::vector<int> PresentTransferPorts();
// The first of them, or -1: the port of an owner that has none.
int FirstPresentTransferPort();
// "COM<n>" for a port index.
std::string TransferPortName(int port);
// The port index an entry of the port list stands for; 0 without one.
int TransferPortOfEntry(const std::string& entry);
// The speed an entry of the speed list stands for; 38400 without one.
int TransferSpeedOfEntry(const std::string& entry);
// The folder to store for the text typed, without a trailing '/', when it
// names a folder that can be entered; nullopt when it does not. An empty
// text stays empty.
std::optional<std::string> CheckedReceiveFolder(const std::string& text);
