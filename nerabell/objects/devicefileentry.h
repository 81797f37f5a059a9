#pragma once
// What a model's protocol object gives for one file of an instrument's
// listing, and the serial settings a model opens its port with.

#include <cstdint>

namespace nerabell {

// DOS attribute bits of a listing entry.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

inline constexpr int kMaxDevicePath = 260;

// One file of a listing. The protocol object allocates each entry with new
// and links them in listing order; whoever consumes the list deletes them
// (FreeDeviceFileList).
struct DeviceFileEntry {
    DeviceFileEntry* next = nullptr;
    int32_t iconNumber = 0;  // the icon is 4800 plus the low 16 bits
    // Filled by the download with the file to be written before the
    // protocol receives it (UTF-8, zero-terminated).
    char localPath[kMaxDevicePath] = {};
    char name[kMaxDevicePath] = {};  // the name on the instrument, zero-terminated
    uint32_t size = 0;
    uint8_t modelData1[26] = {};
    uint8_t attributes = 0;
    uint8_t modelData2[4] = {};
    int32_t tag = 0;  // the model's own number (e.g. the file's index)
};

void FreeDeviceFileList(DeviceFileEntry* list);

// Copies `text` into a zero-terminated field, cutting it to fit; false when
// it had to be cut.
bool SetEntryText(char (&field)[kMaxDevicePath], const char* text);

// Parity codes of SerialSettings.
inline constexpr uint8_t kSerialParityEven = 1;
inline constexpr uint8_t kSerialParityOdd = 2;
inline constexpr uint8_t kSerialParityNone = 3;

// The serial settings of one model, kept in step with its settings word.
struct SerialSettings {
    uint8_t port = 1;  // COM number, 1-based
    uint32_t baud = 9600;
    uint8_t dataBits = 8;
    uint8_t parity = kSerialParityNone;
    uint8_t stopBits = 1;
};

// Decodes a settings word: exactly one bit of each of the baud, data-bit,
// parity and stop-bit groups. False (and *out unchanged) otherwise. The
// port is not part of the word and is left as it is.
bool DecodeSettingsWord(uint32_t word, SerialSettings* out);

}  // namespace nerabell
