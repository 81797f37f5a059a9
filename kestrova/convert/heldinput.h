#pragma once
// The conversion's input held in memory for a run: every type test and
// reader opens the input anew, and a held input is read from disk once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/io/ncfile.h"

namespace kestrova {

using InputBytes = std::shared_ptr<const std::vector<unsigned char>>;

// An input up to 1 MB, read whole; null for a larger one (read from disk: a
// run holds each header's input until it converts, so a batch of large files
// must not all sit in memory) and for one that cannot be read.
InputBytes ReadInput(const std::string& input);

// The input's bytes stand for it while the hold lives; without bytes the
// readers open the file as ever (with its errors).
class InputHold {
public:
    InputHold(const InputBytes& bytes, const std::string& input);

private:
    std::optional<NCFileHold> hold_;
};

}  // namespace kestrova
