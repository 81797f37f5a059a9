/*
 * Reads an input of at most 1048576 bytes into memory, and lets those bytes stand in for the named
 * file while a hold lives.
 */
#include "kestrova/convert/heldinput.h"

namespace kestrova {

namespace {
constexpr size_t kHeldInputLimit = size_t{1} << 20;
}  // namespace

InputBytes ReadInput(const std::string& input) { return NCFileHold::Read(NString(input.c_str()), kHeldInputLimit); }

InputHold::InputHold(const InputBytes& bytes, const std::string& input)
{
    if (bytes)
        hold_.emplace(NCFileSource(bytes, NString(input.c_str())));
}

}  // namespace kestrova
