/*
 * Frees listing entries, fills their fixed text fields and turns a settings word into serial
 * settings.
 */
#include "nerabell/objects/devicefileentry.h"

#include <bit>
#include <cstring>

#include "nerabell/core/baud.h"
#include "nerabell/core/settingsword.h"

namespace nerabell {

void FreeDeviceFileList(DeviceFileEntry* list) {
    while (list) {
        // Read before the delete frees the node that holds it.
        DeviceFileEntry* next = list->next;
        delete list;
        list = next;
    }
}

bool SetEntryText(char (&field)[kMaxDevicePath], const char* text) {
    // Null counts as empty text and fits. 259 bytes fit with their zero; 300 are cut to 259 and
    // give false.
    const size_t length = text ? std::strlen(text) : 0;
    const size_t kept = length < kMaxDevicePath ? length : kMaxDevicePath - 1;
    std::memcpy(field, text ? text : "", kept);
    field[kept] = '\0';
    return kept == length;
}

namespace {

bool OneBit(uint32_t word, uint32_t mask) { return std::popcount(word & mask) == 1; }

}  // namespace

bool DecodeSettingsWord(uint32_t word, SerialSettings* out) {
    using namespace settings;
    if (!OneBit(word, kBaudMask) || !OneBit(word, kDataBitsMask) || !OneBit(word, kParityMask) ||
        !OneBit(word, kStopBitsMask))
        return false;
    uint32_t baud = 0;
    BaudBitsToNumber(word, baud);
    out->baud = baud;
    // With exactly one bit set in each group, the last choice on these lines needs no test of its
    // own.
    out->dataBits = (word & kDataBits7) ? 7 : 8;
    out->parity = (word & kParityEven) ? kSerialParityEven : (word & kParityOdd) ? kSerialParityOdd : kSerialParityNone;
    out->stopBits = (word & kStopBits2) ? 2 : 1;
    return true;
}

}  // namespace nerabell
