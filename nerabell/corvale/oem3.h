#pragma once
// The text command set of the older receivers: the checked lines of their
// listings ("$DIRA,name,size*hh", the XOR of the characters between "$" and
// "*"), the port command that switches the receiver's speed, and the delete
// command each kind of file needs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nerabell/objects/devicefileentry.h"

namespace nerabell::corvale {

// The line without its "*hh" when the checksum holds; nullopt when the "*"
// is missing, the digits after it are not one hexadecimal number or the
// XOR of the characters after the first "$" (from the start without one)
// differs from its low byte.
std::optional<std::string> CheckedLine(std::string_view line);

struct ListingLine {
    enum Kind : uint8_t {
        Message,  // "$MSGA": the receiver has something to say about its card
        File,
        End,      // "$DIRA,FREEMEM,...": the last line
        Other,
    };
    Kind kind = Other;
    std::string name;
    uint32_t size = 0;
};
// Reads one checked listing line.
ListingLine ParseListingLine(std::string_view checked);

// Whether a status line ("$...,a,b,c,d,...") says the listing is still
// incomplete: the character after its fourth comma is "1".
bool StatusSaysIncomplete(std::string_view checked);

// The port command, e.g. "COM1 115200,n,8,1,n,off,on".
std::string PortCommand(int portDigit, const SerialSettings& settings);

// The command that deletes `name` by its extension (".pdc", ".grp",
// ".sch"); nullopt for a file the receiver cannot delete.
std::optional<std::string> DeleteCommand(std::string_view name);

}  // namespace nerabell::corvale
