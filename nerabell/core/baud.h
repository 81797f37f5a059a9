#pragma once
// Conversions between the baud bits of the settings word
// (nerabell/core/settingsword.h), baud-rate numbers and their texts.
// "230400" runs at 230400 baud.

#include <cstdint>
#include <string>
#include <vector>

namespace nerabell {

// The number of every set baud bit, the last in table order winning; 1 when
// exactly one baud bit is set, else 0 (with none, `number` is untouched).
int BaudBitsToNumber(uint32_t word, uint32_t& number);
// The same with the rate's text ("9600").
int BaudBitsToText(uint32_t word, std::string& text);
// Clears the baud group of `word`, then sets the bit the text names (the
// capability word is not consulted for it); for any other text the first
// bit that `capability` allows in the order 38400, 57600, 230400, 115200,
// 19200, 9600, 4800, 2400, 1200, 300. 0 when it allows none (baud group
// left clear), else 1.
int BaudTextToBits(uint32_t& word, uint32_t capability, const std::string& text);

// The rows of a baud-rate list: the texts of the capability word's baud
// bits in table order, and the row of the settings word's one baud bit
// (-1 when it has none or several).
struct BaudList {
    std::vector<std::string> rows;
    int selected = -1;
};
BaudList FillBaudList(uint32_t capability, uint32_t settings);

}  // namespace nerabell
