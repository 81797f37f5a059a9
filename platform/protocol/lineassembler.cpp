/*
 * Builds one line from single bytes, holding back a CR until the byte after it, a cut or the
 * deadline decides whether it belongs to the text.
 */
#include "platform/protocol/lineassembler.h"

namespace protocol {

bool LineAssembler::Store(char c) {
    if (text_.size() >= room_)
        return false;
    text_ += c;
    return true;
}

LineAssembler::Step LineAssembler::Take(unsigned char c) {
    if (pendingCr_ && c == '\n' && terminator_ == kCrLf)
        return Step::Ended;  // CR LF: neither byte is kept
    if (pendingCr_) {
        pendingCr_ = false;
        if (!Store('\r'))
            return Step::Full;
    }
    // Tested before the CR is held, so a CR terminator ends the line at once. kCrLf is negative
    // and equals no byte.
    if (c == terminator_)
        return Step::Ended;
    if (c == '\r') {
        pendingCr_ = true;
        return Step::More;
    }
    return Store(static_cast<char>(c)) ? Step::More : Step::Full;
}

LineAssembler::Step LineAssembler::Cut() {
    if (pendingCr_) {
        pendingCr_ = false;
        Store('\r');
    }
    return Step::Full;
}

LineAssembler::Step LineAssembler::AtDeadline() {
    if (pendingCr_ && terminator_ != kCrLf) {
        pendingCr_ = false;
        if (!Store('\r'))
            return Step::Full;
    }
    return Step::More;
}

}  // namespace protocol
