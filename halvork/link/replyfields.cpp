/*
 * Cuts one reply log into comma-separated fields in a single forward pass and reads numbers from
 * field text, with 0 standing for text that holds none.
 */
#include "halvork/link/replyfields.h"

#include "classlib/base/numparse.h"
#include "platform/os/hexdigits.h"

namespace halvork {

ReplyFields::ReplyFields(std::string_view reply) {
    const size_t quote = reply.find('"');
    if (quote == std::string_view::npos) {
        done_ = true;
        return;
    }
    reply.remove_prefix(quote);
    text_ = std::string(reply.substr(0, reply.find_first_of("\r\n")));
}

std::optional<std::string> ReplyFields::Next() {
    // done_ is kept apart from at_ because a trailing comma still owes one empty field: "a", gives
    // "a" with its quotes, then an empty field, then nullopt, though at_ already equals the size
    // after the first.
    if (done_)
        return std::nullopt;
    const size_t comma = text_.find(',', at_);
    std::string field = text_.substr(at_, comma == std::string::npos ? std::string::npos : comma - at_);
    if (comma == std::string::npos) {
        at_ = text_.size();
        done_ = true;
    } else {
        at_ = comma + 1;
    }
    return field;
}

void ReplyFields::SkipFields(int count) {
    for (int i = 0; i < count; ++i)
        Next();
}

std::string RemoveQuotes(std::string_view field) {
    std::string out;
    for (char c : field)
        if (c != '"')
            out += c;
    return out;
}

double NumberField(std::string_view field) {
    double value = 0;
    return pScanDouble(field.data(), field.data() + field.size(), value) ? value : 0;
}

long IntegerField(std::string_view field) {
    long value = 0;
    return pScanInt(field.data(), field.data() + field.size(), value) ? value : 0;
}

unsigned long HexField(std::string_view field) {
    unsigned long value = 0;
    for (char c : field) {
        const int digit = os::HexValue(c);
        // Stops before value * 16 could pass 32 bits: "123456789" gives 0x12345678 and the ninth
        // digit is left out.
        if (digit < 0 || value > 0x0FFFFFFFul)
            break;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return value;
}

}  // namespace halvork
