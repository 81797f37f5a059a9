// The card reader's reply parser fed any bytes, as a reply to one of the
// commands the first byte picks: it must end, keep no more data than the
// caller has room for, and pass a read of 256 bytes only with 256 bytes.

#include <string>

#include "nerabell/dwq/cardframe.h"
#include "testsupport/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const kCommands[] = {
        "0100MR,SME,00000000", "0100MR,BLK,00700,00", "0100MR,FIL,00000,00", "0100MR,SEQ,00000,2A",
        "0100MR,DIR,000000,0", "0100MR,FLA,JOB****A", "0100MW,FIL,00000,05,",
    };
    const std::string command = kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
    const size_t capacity = (data[0] & 0x80) ? 16 : 256;
    dwq::ReplyReader reader(command, capacity, true);
    for (size_t i = 1; i < size && reader.state() == dwq::ReplyReader::State::More; ++i)
        reader.Feed(data[i]);
    FUZZ_CHECK(reader.Data().size() <= capacity);
    if (reader.state() == dwq::ReplyReader::State::Done && reader.Result() == 0) {
        if (command == "0100MR,BLK,00700,00" || command == "0100MR,FIL,00000,00")
            FUZZ_CHECK(reader.Data().size() == 256);
        if (command == "0100MR,SEQ,00000,2A")
            FUZZ_CHECK(reader.Data().size() == 0x2A);
    }
    // The command it answers is re-framed the same way every time.
    FUZZ_CHECK(dwq::EncodeFrame(command) == dwq::EncodeFrame(command));
    return 0;
}
