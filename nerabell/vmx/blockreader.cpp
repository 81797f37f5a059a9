/*
 * Reads one VMX block from a link in resumable steps: started_, endLeft_ and line_ record how far
 * it got, so after a timeout or a stop the next call carries on from there.
 */
#include "nerabell/vmx/blockreader.h"

#include "nerabell/vmx/vmxblock.h"
#include "platform/protocol/linkio.h"

namespace nerabell {

VmxBlockReader::Got VmxBlockReader::Next(transport::ByteTransport& link, transport::WaitContext& waits,
                                         transport::Millis wait, std::string* line) {
    using transport::Io;
    line->clear();
    if (!started_) {
        const Io io = protocol::AwaitMark(link, waits, std::string(1, static_cast<char>(kVmxStx)), kVmxLineBuffer,
                                          waits.After(wait));
        if (io != Io::Ok)
            return io == Io::Stopped ? Got::Stopped : Got::Waiting;
        started_ = true;
        endLeft_ = 2;
        return Got::Started;
    }
    if (endLeft_ > 0) {
        std::string end;
        const Io io = protocol::ReadCount(link, waits, endLeft_, wait, &end);
        // What came counts even when the wait failed: after a lone CR, one byte is left to drop.
        endLeft_ -= end.size();
        if (io != Io::Ok)
            return io == Io::Stopped ? Got::Stopped : Got::Waiting;
    }
    std::string part;
    bool full = false;
    // The limit shrinks by the part already kept, so pauses cannot stretch a line past the buffer.
    const Io io = protocol::ReadLine(link, waits, '\n', kVmxLineBuffer - line_.size(), wait, &part, &full);
    line_ += part;
    if (full)
        return Got::TooLong;
    if (io != Io::Ok)
        return io == Io::Stopped ? Got::Stopped : Got::Waiting;
    *line = std::move(line_) + '\n';
    // A moved-from string has no guaranteed content, so it is emptied for the next line.
    line_.clear();
    return Got::Line;
}

}  // namespace nerabell
