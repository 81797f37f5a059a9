#pragma once
// The serial layer (comport.h) in memory, for programs that drive the
// protocol code against a scripted line: linked in place of comport.cpp, it
// opens every port over the line given here, on the caller's thread alone.
// Each wait is a wait of the process clock (os::CurrentClock), so under a
// manual clock a silent line costs nothing. A wait that finds too few bytes
// looks at the line (PollReady) before the time passes, which lets a peer
// that holds its next bytes back until it is looked at deliver them. What is
// written goes to the line at once; nothing is ever queued for output.

#include "platform/os/clock.h"
#include "platform/transport/transport.h"

namespace nerabell::port::testing {

// The line the next ports open over (not owned; null: opening fails). A line
// that reads -1 has hung up: from then on every wait times out.
void UseMemoryLine(transport::ByteTransport* line);

// For one run of a program: a manual clock, which looks at the line whenever
// it lets time pass, is the process clock, the layer is initialised and
// ports open over `line`; all of it is undone at the end.
class MemoryLineScope {
public:
    explicit MemoryLineScope(transport::ByteTransport& line);
    ~MemoryLineScope();
    MemoryLineScope(const MemoryLineScope&) = delete;
    MemoryLineScope& operator=(const MemoryLineScope&) = delete;

private:
    os::ManualClock clock_;
    os::Clock* previous_;
};

}  // namespace nerabell::port::testing
