/*
 * Translates between the baud bits of a settings word, rate numbers and texts, all through one
 * table. Turning text into bits falls back on the capability word when no row matches, and the
 * list builder reuses the bits-to-text conversion to find its selected row.
 */
#include "nerabell/core/baud.h"

#include <bit>

#include "nerabell/core/settingsword.h"

namespace nerabell {

namespace {

struct BaudRow {
    uint32_t bit;
    const char* text;
    uint32_t number;
};

namespace s = settings;

// Table order.
constexpr BaudRow kBaudTable[] = {
    {s::kBaud300, "300", 300},          {s::kBaud1200, "1200", 1200},       {s::kBaud2400, "2400", 2400},
    {s::kBaud4800, "4800", 4800},       {s::kBaud9600, "9600", 9600},       {s::kBaud19200, "19200", 19200},
    {s::kBaud38400, "38400", 38400},    {s::kBaud57600, "57600", 57600},    {s::kBaud115200, "115200", 115200},
    {s::kBaud230400, "230400", 230400},
};

// The order in which a default rate is chosen: the fastest rate that
// instruments commonly hold first.
constexpr uint32_t kDefaultOrder[] = {s::kBaud38400, s::kBaud57600, s::kBaud230400, s::kBaud115200, s::kBaud19200,
                                      s::kBaud9600,  s::kBaud4800,  s::kBaud2400,   s::kBaud1200,   s::kBaud300};

// Masked first, so that other settings held in the same word do not count.
bool ExactlyOneBaud(uint32_t word) { return std::popcount(word & s::kBaudMask) == 1; }

}  // namespace

int BaudBitsToNumber(uint32_t word, uint32_t& number)
{
    // The loop has no early exit: with the 1200 and 9600 bits both set, `number` ends as 9600
    // while the result is 0.
    for (const auto& row : kBaudTable)
        if (word & row.bit)
            number = row.number;
    return ExactlyOneBaud(word) ? 1 : 0;
}

int BaudBitsToText(uint32_t word, std::string& text)
{
    for (const auto& row : kBaudTable)
        if (word & row.bit)
            text = row.text;
    return ExactlyOneBaud(word) ? 1 : 0;
}

int BaudTextToBits(uint32_t& word, uint32_t capability, const std::string& text)
{
    word &= ~s::kBaudMask;
    // The match is exact, and "9600" sets its bit even when `capability` lacks it.
    for (const auto& row : kBaudTable)
        if (text == row.text) {
            word |= row.bit;
            return 1;
        }
    // With 1200 and 9600 allowed, an unmatched text gives 9600, which stands earlier in this
    // order.
    for (uint32_t bit : kDefaultOrder)
        if (capability & bit) {
            word |= bit;
            return 1;
        }
    return 0;
}

BaudList FillBaudList(uint32_t capability, uint32_t settings)
{
    BaudList list;
    for (const auto& row : kBaudTable)
        if (capability & row.bit)
            list.rows.emplace_back(row.text);
    std::string current;
    // The selection also stays -1 when the one rate set is not among the capability rows.
    if (BaudBitsToText(settings, current) == 1) {
        // A prefix search from the first row, as a list box finds a text.
        for (size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i].compare(0, current.size(), current) == 0) {
                list.selected = static_cast<int>(i);
                break;
            }
    }
    return list;
}

}  // namespace nerabell
