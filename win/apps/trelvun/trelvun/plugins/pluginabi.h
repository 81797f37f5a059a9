#pragma once
// The entries of the suite's libraries that the main program calls, with C
// linkage under their exported names, and the identity record it hands to
// the RINEX conversion library. A library implements the entry it exports
// with exactly this type.

#include <array>
#include <cstdint>
#include <string_view>

// The program's identity: name blank-padded to 8 characters and a zero byte,
// then the major and minor version as signed 32-bit little-endian numbers.
class PKestrovaProgramID {
public:
    static constexpr std::size_t kSize = 17;
    using Bytes = std::array<unsigned char, kSize>;

    // A longer name is cut to 8 characters.
    PKestrovaProgramID(std::string_view name, int32_t major, int32_t minor);
    explicit PKestrovaProgramID(const unsigned char* record);  // as received
    PKestrovaProgramID(const PKestrovaProgramID&) = default;

    const Bytes& Record() const { return bytes_; }
    std::string_view Name() const;  // the 8 characters, blanks included
    int32_t Major() const;
    int32_t Minor() const;

private:
    Bytes bytes_{};
};

extern "C" {
// RINEX conversion: the system XML folder, the 17-byte identity record, the file family (0).
using TShowRinexConversionDlg = int (*)(const char* xmlFolder, const unsigned char* programId, int fileFamily);
// Receiver-series configuration: show-About flag, model (0 or 1), the program's folder.
using TShowPowerupConfigDlg = int (*)(int showAbout, int model, const char* programFolder);
// Binary-protocol configuration; the brand is read from the registry.
using TShowZuvexDlg = int (*)();
// Bluetooth download into the folder given (UTF-16: wchar_t is four bytes here).
using TCreateBluetoothDialog = int (*)(const char16_t* folder);
}
