#include "nerabell/objects/devicefileentry.h"

#include <bit>
#include <cstring>

#include "nerabell/core/settingsword.h"

namespace nerabell {

void FreeDeviceFileList(DeviceFileEntry* list) {
    while (list) {
        DeviceFileEntry* next = list->next;
        delete list;
        list = next;
    }
}

bool SetEntryText(char (&field)[kMaxDevicePath], const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    const size_t kept = length < kMaxDevicePath ? length : kMaxDevicePath - 1;
    std::memcpy(field, text ? text : "", kept);
    field[kept] = '\0';
    return kept == length;
}

namespace {

struct BaudBit {
    uint32_t bit;
    uint32_t baud;
};
// 0x100000 is offered as "230400" and runs at that speed.
constexpr BaudBit kBaudBits[] = {
    {settings::kBaud300, 300},       {settings::kBaud1200, 1200},     {settings::kBaud2400, 2400},
    {settings::kBaud4800, 4800},     {settings::kBaud9600, 9600},     {settings::kBaud19200, 19200},
    {settings::kBaud38400, 38400},   {settings::kBaud57600, 57600},   {settings::kBaud115200, 115200},
    {settings::kBaud230400, 230400},
};

bool OneBit(uint32_t word, uint32_t mask) { return std::popcount(word & mask) == 1; }

}  // namespace

bool DecodeSettingsWord(uint32_t word, SerialSettings* out) {
    using namespace settings;
    if (!OneBit(word, kBaudMask) || !OneBit(word, kDataBitsMask) || !OneBit(word, kParityMask) ||
        !OneBit(word, kStopBitsMask))
        return false;
    for (const BaudBit& b : kBaudBits)
        if (word & b.bit)
            out->baud = b.baud;
    out->dataBits = (word & kDataBits7) ? 7 : 8;
    out->parity = (word & kParityEven) ? kSerialParityEven : (word & kParityOdd) ? kSerialParityOdd : kSerialParityNone;
    out->stopBits = (word & kStopBits2) ? 2 : 1;
    return true;
}

}  // namespace nerabell
