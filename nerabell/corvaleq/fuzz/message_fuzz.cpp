// The binary message reader fed a receiver's bytes of any kind: it reads
// message after message until the bytes run out, and every log field it
// gives lies inside the message it read.

#include <cstring>

#include "nerabell/corvaleq/message.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell::corvaleq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    const auto next = [&]() -> std::optional<uint8_t> {
        if (at >= size)
            return std::nullopt;
        return data[at++];
    };
    CorvaleQMessage sent;
    BuildLog(sent, kDirEnt);
    for (int messages = 0; at < size && messages < 1000; ++messages) {
        CorvaleQMessage m;
        const ReadResult r = ReadMessage(next, &m, 4096);
        if (r != ReadResult::Ok)
            continue;
        FUZZ_CHECK(m.position == m.Total() && m.position < kMessageSize);
        FUZZ_CHECK(Crc32(m.bytes, m.position) == 0);
        IsOkResponse(sent, m);
        if (auto e = ParseDirEntry(m))
            FUZZ_CHECK(e->name.size() <= kNameField && e->name.find('\0') == std::string::npos);
        for (uint16_t id : {kFileDump, kFileTransfer})
            if (auto b = ParseDumpBlock(m, id)) {
                FUZZ_CHECK(b->count <= kDumpDataMax);
                FUZZ_CHECK(b->data + b->count <= m.bytes + m.position - kCrcSize);
            }
        ParseRxStatus(m);
    }
    return 0;
}
