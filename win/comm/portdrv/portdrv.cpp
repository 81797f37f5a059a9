/*
 * Implements timed port input and output on top of a table of operations, together with the
 * defaults that fill the table. The timed functions share one pattern: try the operation, and if
 * it cannot finish, check the deadline, run the idle work, wait a slice and try again. They work
 * through the port's status and count fields, and differ in which failures they leave in the
 * sticky status. PortFillDefaults has to run before a port's operations are used.
 */
#include "win/comm/portdrv/portdrv.h"

#include "platform/protocol/lineassembler.h"
#include "win/comm/portdrv/portinit.h"
#include "win/comm/portdrv/portw32.h"

namespace {

using transport::Deadline;
using Ms = std::chrono::milliseconds;

// 1048576 bytes, or 16384 full reads of the 64-byte scratch buffer.
constexpr long kDrainLimit = 1L << 20;

// Records and returns a code, as every not-supported default does.
int Record(PortObject* p, int code) {
    p->status = code;
    return code;
}

int NoReadChar(PortObject* p) { return Record(p, kPortNotSupported); }
int NoWriteChar(PortObject* p, int) { return Record(p, kPortNotSupported); }
int NoSetLine(PortObject* p, long, char, int, int) { return Record(p, kPortNotSupported); }
int NoFlag(PortObject* p, int) { return Record(p, kPortNotSupported); }
int NoQuery(PortObject* p) { return Record(p, kPortNotSupported); }
int NoWriteBuffer(PortObject* p, const char*, unsigned) { return Record(p, kPortNotSupported); }
int NoReadBuffer(PortObject* p, char*, unsigned) { return Record(p, kPortNotSupported); }
int NoDump(PortObject* p, const PortDumpLine& line) {
    line("Port dump not supported for this driver");
    line("");
    return Record(p, kPortNotSupported);
}
void ClearStatusOp(PortObject* p) { p->status = 0; }

// Lets one slice pass (or less, up to the deadline).
void SleepWait(PortObject* p, const Deadline& deadline, bool) {
    os::Clock& clock = p->waits->Clock();
    Ms left = deadline.Left(clock, transport::kSlice);
    if (left.count() > 0)
        clock.SleepFor(left);
}

int DefaultClose(PortObject*) { return 0; }  // nothing to release

int CallHook(PortObject* p) { return p->waits->Idle(); }

Deadline DeadlineOf(PortObject* p, int timeoutMs) { return p->waits->After(Ms(timeoutMs)); }

bool Passed(PortObject* p, const Deadline& deadline) { return deadline.Passed(p->waits->Clock()); }

// Does not wait once the deadline has passed, for instance during the idle work; the caller's loop
// then gets one more attempt before it gives up.
void WaitSlice(PortObject* p, const Deadline& deadline, bool forOutput) {
    if (!Passed(p, deadline))
        p->ops.WaitReady(p, deadline, forOutput);
}

// Lets `deadline` come, running the idle work; its negative result ends
// the wait at once.
int Delay(transport::WaitContext& waits, const Deadline& deadline) {
    // The idle work runs once per slice, so a long pause keeps the session alive. A deadline that
    // has already passed returns 0 without running it.
    os::Clock& clock = waits.Clock();
    while (!deadline.Passed(clock)) {
        int hook = waits.Idle();
        if (hook < 0)
            return hook;
        Ms left = deadline.Left(clock, transport::kSlice);
        if (left.count() > 0)
            clock.SleepFor(left);
    }
    return 0;
}

}  // namespace

// Defined here and not in the header, where Win32PortRecord is only declared and the record could
// not be destroyed.
PortObject::PortObject() = default;
// A holder that forgets Close still lowers the lines and frees the device.
PortObject::~PortObject() {
    // A port without a record has no device, and its table may still be all null pointers, so
    // Close must not be called for it.
    if (record)
        Close();
}

// Sets every entry, so the PortObject wrappers never call a null pointer. A back end must put in
// its own entries afterwards, or they would be overwritten.
void PortFillDefaults(PortObject* p) {
    PortOps& o = p->ops;
    o.ReadChar = NoReadChar;
    o.WriteChar = NoWriteChar;
    o.Close = DefaultClose;
    o.SetLine = NoSetLine;
    o.SetXonXoff = o.SetRtsCts = o.SetDtrDsr = o.SetDtr = o.SetRts = NoFlag;
    o.TxFree = o.TxCount = o.RxFree = o.RxCount = o.PurgeTx = NoQuery;
    o.WriteBuffer = NoWriteBuffer;
    o.ReadBuffer = NoReadBuffer;
    o.Dump = NoDump;
    o.SendBreak = NoFlag;
    o.ModemStatus = o.LineStatus = o.ClearLineStatus = NoQuery;
    o.ClearStatus = ClearStatusOp;
    o.WaitReady = SleepWait;
}

PortObject* PortGetDummy() {
    static PortObject* dummy = [] {
        static PortObject object;
        PortFillDefaults(&object);
        object.number = -1;
        object.driver = kPortDriverDummy;
        return &object;
    }();
    // Set on each call because the object is shared: an operation tried by an earlier holder has
    // left -24 in the status.
    dummy->status = kPortNoMemory;
    return dummy;
}

// Reads until a read brings nothing: with 100 bytes queued, the reads bring 64, 36 and 0. Reaching
// the limit also returns 0, so success does not prove that the queue is empty.
int PortDrainInput(PortObject* p) {
    char scratch[64];
    // A peer that never stops sending must not hold the caller for ever.
    for (long drained = 0; drained < kDrainLimit; drained += p->count) {
        int r = p->ReadBuffer(scratch, sizeof scratch);
        if (r != 0 && r != kPortNothingReceived)
            return r;
        if (p->count == 0)
            return 0;
    }
    return 0;
}

int PortReadCharTimed(PortObject* p, int timeoutMs) {
    auto deadline = DeadlineOf(p, timeoutMs);
    // A negative count, such as -24 from a port without this operation, also ends the loop, and
    // ReadChar then reports the error.
    while (p->RxCount() == 0) {
        int hook = CallHook(p);
        if (hook < 0)
            return Record(p, hook);
        // A time-out is returned but not recorded, unlike a negative idle result.
        if (Passed(p, deadline))
            return kPortNothingReceived;
        WaitSlice(p, deadline, false);
    }
    return p->ReadChar();
}

// Collects bytes until the terminator, a full buffer, an error or the time-out. The deadline is
// looked at only when no byte is waiting, so input already queued is still read after it.
int PortReadLine(PortObject* p, char* buffer, unsigned size, int terminator, int timeoutMs) {
    // Two is the smallest size that holds one character and the closing zero.
    if (size < 2 || terminator > 255 || terminator < -2)
        return Record(p, kPortInvalidArgument);
    auto deadline = DeadlineOf(p, timeoutMs);
    // Both -1 and -2 select CR LF. One byte is held back for the closing zero, so a size of 80
    // allows 79 characters.
    protocol::LineAssembler line(terminator < 0 ? protocol::LineAssembler::kCrLf : terminator, size - 1);
    using Step = protocol::LineAssembler::Step;
    int result = 0;
    // Cleared for a time-out or a negative idle result, which are returned without being recorded.
    // All other endings return the sticky status, so even a complete line reports an error left
    // from before.
    bool useStatus = true;
    for (;;) {
        int c = p->ReadChar();
        if (c == kPortNothingReceived) {
            if (Passed(p, deadline)) {
                if (line.AtDeadline() == Step::Full) {
                    Record(p, kPortLineFull);
                    break;
                }
                result = kPortNothingReceived;
                useStatus = false;
                break;
            }
            int hook = CallHook(p);
            if (hook < 0) {
                result = hook;
                useStatus = false;
                break;
            }
            WaitSlice(p, deadline, false);
            continue;
        }
        if (c < 0) {
            Record(p, c);
            break;
        }
        Step step = line.Take(static_cast<unsigned char>(c));
        if (step == Step::Ended)
            break;
        if (step == Step::Full) {
            Record(p, kPortLineFull);
            break;
        }
    }
    // Whatever ended the loop, the caller gets the text so far, closed with a zero, and its length
    // in count.
    const std::string& text = line.Text();
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    p->count = static_cast<int>(text.size());
    return useStatus ? p->status : result;
}

int PortWriteBufferTimed(PortObject* p, const char* data, int length, int timeoutMs) {
    auto deadline = DeadlineOf(p, timeoutMs);
    // Taken once before the loop: a full queue puts its code in the status for a while, and a
    // later successful attempt puts this older value back.
    int remembered = p->status;
    int total = 0;
    const int whole = length > 0 ? length : 0;
    for (;;) {
        p->status = 0;
        int r = p->WriteBuffer(data + total, static_cast<unsigned>(whole - total));
        p->status = r < 0 ? r : remembered;
        // Adds up the parts: if 6 of 10 bytes are taken with "full", the next attempt sends the
        // last 4 from data + 6. count always shows the running total to the caller.
        total += p->count;
        p->count = total;
        if (total >= whole && r == 0)
            return 0;
        if (r == kPortTxFull || r == kPortWriteLater) {
            if (Passed(p, deadline))
                return p->status;
        } else if (r < 0) {
            return r;
        }
        int hook = CallHook(p);
        if (hook < 0)
            return Record(p, hook);
        WaitSlice(p, deadline, true);
    }
}

int PortWriteCharTimed(PortObject* p, int byte, int timeoutMs) {
    auto deadline = DeadlineOf(p, timeoutMs);
    for (;;) {
        int remembered = p->status;
        p->status = 0;
        int r = p->WriteChar(byte);
        // The old status is put back whatever the result, so a failure here is only returned, not
        // recorded as in PortWriteBufferTimed.
        p->status = remembered;
        if (r == 0)
            return 0;
        if (r != kPortTxFull && r != kPortWriteLater)
            return r;
        if (Passed(p, deadline))
            return r;
        int hook = CallHook(p);
        if (hook < 0)
            return hook;
        WaitSlice(p, deadline, true);
    }
}

int PortWriteString(PortObject* p, const char* text, int terminator, int timeoutMs) {
    // Cleared before the argument check, so a rejected call reports no bytes moved.
    p->count = 0;
    if (terminator > 255 || terminator < -2)
        return Record(p, kPortInvalidArgument);
    auto deadline = DeadlineOf(p, timeoutMs);
    int length = 0;
    while (text[length])
        ++length;
    int total = 0;
    int r = 0;
    for (;;) {
        int remembered = p->status;
        p->status = 0;
        r = p->WriteBuffer(text + total, static_cast<unsigned>(length - total));
        p->status = remembered;
        total += p->count;
        p->count = total;
        if (total >= length && r == 0)
            break;
        if (r == kPortTxFull || r == kPortWriteLater) {
            if (Passed(p, deadline))
                return r;
        } else if (r < 0) {
            return r;
        }
        int hook = CallHook(p);
        if (hook < 0)
            return hook;
        WaitSlice(p, deadline, true);
    }
    // What remains of the time-out, but at least one attempt.
    int left = deadline.IsNever() ? -1 : static_cast<int>(deadline.Left(p->waits->Clock(), Ms(INT32_MAX)).count());
    // The terminator gets the time left over from the text; with none left it is still tried once.
    // A terminator of -1 matches neither branch and sends nothing.
    if (terminator >= 0) {
        r = PortWriteCharTimed(p, terminator, left);
        p->count = total;
    } else if (terminator == kPortCrLf) {
        r = PortWriteBufferTimed(p, "\r\n", 2, left);
        // The two terminator bytes are not counted: "abc" with CR LF reports 3.
        p->count = total;
    }
    return r;
}

// A tick counts as 55 ms, so 18 ticks pause for 990 ms. An idle result that cuts the pause short
// is dropped here, while PortDelayMs returns it.
void PortDelayTicks(transport::WaitContext& waits, int ticks) { Delay(waits, waits.After(Ms(ticks * 55))); }

// A negative pause becomes 0, because a negative time-out would mean no limit.
int PortDelayMs(transport::WaitContext& waits, int ms) { return Delay(waits, waits.After(Ms(ms < 0 ? 0 : ms))); }
