#pragma once
// The receiving side of a VMX block as a line delivers it, one step at a
// time so that the dialog keeps answering between steps: whatever comes
// before the block's STX is passed over, the line end behind the STX is
// dropped, then each line is read up to its LF however long it keeps
// coming; a line cut by a pause is kept and goes on at the next step.

#include <cstddef>
#include <string>

#include "platform/transport/transport.h"

namespace nerabell {

class VmxBlockReader {
public:
    enum class Got {
        Started,  // the STX (and its line end) came
        Line,     // a whole line, its LF kept
        Waiting,  // nothing whole came within the wait (a part is kept)
        TooLong,  // a line longer than the line buffer
        Stopped,  // the waits' idle work or cancel ended the wait
    };
    // One step; each byte is waited for `wait` at most.
    Got Next(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis wait, std::string* line);
    bool Started() const { return started_; }

private:
    bool started_ = false;
    size_t endLeft_ = 0;  // bytes of the STX's line end still to drop
    std::string line_;
};

}  // namespace nerabell
