#include "lissomar/core/oem4log.h"

#include <algorithm>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"
#include "platform/protocol/checksum.h"

namespace lissomar {

namespace {
constexpr size_t kMinHeader = 10;  // the message length lies at 8-9
constexpr size_t kPiece = 64 * 1024;
}

uint16_t Oem4Log::Id() const { return bytefield::GetLE<uint16_t>(bytes.data() + 4); }

size_t Oem4Log::MessageLength() const { return oemframe::Oem4BodyLength(bytes.data()); }

uint32_t Oem4Crc32(const uint8_t* data, size_t length) { return checksum::Crc32Register(data, length, 0); }

size_t Oem4LogLength(const uint8_t* bytes, size_t held, size_t limit) {
    if (held < kMinHeader)
        return 0;
    const size_t header = oemframe::Oem4HeaderLength(bytes);
    const size_t message = oemframe::Oem4BodyLength(bytes);
    if (header < kMinHeader || message > kMaxLogBytes)
        return 0;
    const size_t whole = header + message + oemframe::kCrcSize;
    return whole <= limit ? whole : 0;
}

transport::Io BufferedReader::Read(void* out, size_t max, size_t* got, const transport::Deadline& deadline) {
    *got = 0;
    if (Held() == 0) {
        Clear();
        if (!piece_)
            piece_ = std::make_unique<uint8_t[]>(kPiece);
        const transport::Io io = transport::Read(link_, waits_, piece_.get(), kPiece, &end_, deadline);
        if (io != transport::Io::Ok) {
            end_ = 0;
            return io;
        }
    }
    *got = std::min(max, Held());
    std::memcpy(out, piece_.get() + at_, *got);
    at_ += *got;
    return transport::Io::Ok;
}

bool ReadOem4Log(BufferedReader& reader, std::chrono::milliseconds budget, size_t limit, Oem4Log* log,
                 transport::Io* io) {
    transport::Io ignored;
    transport::Io& last = io ? *io : ignored;
    last = transport::Io::Ok;
    const transport::Deadline deadline = reader.Waits().After(budget);
    std::vector<uint8_t>& b = log->bytes;
    b.clear();
    size_t got = 0;

    // The sync: one byte at a time, keeping only the last three.
    uint8_t window[3] = {0, 0, 0};
    for (;;) {
        uint8_t byte;
        if ((last = reader.Read(&byte, 1, &got, deadline)) != transport::Io::Ok || got != 1)
            return false;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = byte;
        if (window[0] == oemframe::kSync0 && window[1] == oemframe::kSync1 && window[2] == oemframe::kOem4Sync2)
            break;
    }
    b.assign(window, window + 3);

    // Reads until `want` bytes are held.
    auto fill = [&](size_t want) {
        while (b.size() < want) {
            const size_t before = b.size();
            b.resize(want);
            if ((last = reader.Read(b.data() + before, want - before, &got, deadline)) !=
                transport::Io::Ok) {
                b.resize(before);
                return false;
            }
            b.resize(before + got);
        }
        return true;
    };
    if (!fill(kMinHeader))
        return false;
    const size_t header = oemframe::Oem4HeaderLength(b.data());
    if (header < kMinHeader || header > limit || !fill(header))
        return false;
    const size_t whole = Oem4LogLength(b.data(), b.size(), limit);
    if (whole == 0 || !fill(whole))
        return false;
    const size_t body = whole - oemframe::kCrcSize;
    return Oem4Crc32(b.data(), body) == bytefield::GetLE<uint32_t>(b.data() + body);
}

}  // namespace lissomar
