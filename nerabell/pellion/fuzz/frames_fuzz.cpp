// The link's frame reader and message readers fed a receiver's bytes of any
// kind. The first byte is the caller's limit. Every frame the reader gives
// is whole, within the limit and sound; nothing it keeps to read again
// outgrows its buffer; every message reader stays inside the frame.

#include <cstdlib>
#include <deque>

#include "indep/ncmc/ncmc.h"
#include "nerabell/pellion/messages.h"

using namespace nerabell::pellion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t limit = data[0] + 4;
    std::deque<uint8_t> bytes(data + 1, data + size);
    ncmc::NcmcReader reader({[&](uint8_t* b) {
                                 if (bytes.empty())
                                     return false;
                                 *b = bytes.front();
                                 bytes.pop_front();
                                 return true;
                             },
                             {}});
    Frame frame;
    while (reader.ReadFrame(frame, limit) == ncmc::NcmcReader::Status::kOk) {
        if (frame.size() < ncmc::kHeaderSize || frame.size() != ncmc::kHeaderSize + frame[3] || frame.size() > limit + 2)
            std::abort();
        Frame sealed = frame;
        if (!ncmc::Seal(sealed) || ncmc::FrameAt(sealed) != frame.size())
            std::abort();
        if (reader.Pending() > ncmc::kPushbackSize)
            std::abort();
        ReadDirectoryEntry(frame);
        ReadSummary(frame);
        ReadIdentity(frame);
        ReadTransferInfo(frame);
        if (auto block = ReadDataBlock(frame))
            if (block->data.data() + block->data.size() != frame.data() + frame.size())
                std::abort();
        AckLists(frame, data[0]);
    }
    return 0;
}
