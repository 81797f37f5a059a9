#pragma once
// The line rule of the receivers' command dialogs, byte by byte: a line ends
// at its terminator byte, or at CR LF (neither kept). A CR is held until the
// next byte shows whether it starts CR LF; otherwise it is kept, and a CR
// still held when the time runs out is kept only when the terminator is a
// byte (with CR LF it may be the first half of a line end still coming).

#include <string>

namespace protocol {

class LineAssembler {
public:
    static constexpr int kCrLf = -1;

    // `room`: the most bytes a line may hold.
    LineAssembler(int terminator, size_t room) : terminator_(terminator), room_(room) {}

    enum class Step { More, Ended, Full };
    Step Take(unsigned char c);
    // The time ran out: More, or Full when a held CR finds no room.
    Step AtDeadline();

    // No byte more fits: the line is cut here, before a byte is taken that
    // would be lost. A held CR is kept (it fits: it was counted).
    bool Filled() const { return text_.size() + (pendingCr_ ? 1 : 0) >= room_; }
    Step Cut();

    const std::string& Text() const { return text_; }

private:
    bool Store(char c);

    int terminator_;
    size_t room_;
    bool pendingCr_ = false;
    std::string text_;
};

}  // namespace protocol
