#pragma once
// Why no reader takes an input, in words for the user: the file cannot be
// read, is empty, is RINEX, holds text, was cut short inside a receiver message, or
// holds receiver messages but none to convert.

#include <string>

namespace kestrova {

std::string WhyNoReaderTakes(const std::string& input);

}  // namespace kestrova
