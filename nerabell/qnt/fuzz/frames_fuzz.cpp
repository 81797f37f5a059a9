// QNT2 reply frames: arbitrary bytes checked as a frame, and their data
// read as a directory page of either area and a card status. No crash and
// no read outside the frame; a sound frame's data is what its length says.

#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/base/bytefield.h"
#include "nerabell/qnt/qnt2comm.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    uint8_t code = 0;
    std::string reply;
    if (ParseCardReply(bytes, &code, &reply) == CardReply::Ok) {
        FUZZ_CHECK(reply.size() + 4 == bytefield::GetLE<uint16_t>(data + 4));
        FUZZ_CHECK(reply.size() <= kQnt2MaxReplyData && code != kQnt2Refused);
        // A frame built from the reply parses back to it.
        std::string again;
        uint8_t againCode = 0;
        std::string built = BuildCardFrame(code, reply);
        FUZZ_CHECK(ParseCardReply(built, &againCode, &again) == CardReply::Ok && again == reply);
    }
    for (char area : {'R', 'C'}) {
        int32_t kind = 0;
        DeviceFileEntry* list = nullptr;
        DeviceFileEntry** tail = &list;
        ParseQnt2Directory(bytes, area, &kind, &tail);
        for (DeviceFileEntry* e = list; e; e = e->next)
            FUZZ_CHECK(e->name[0] == area);
        FreeDeviceFileList(list);
    }
    QntCardStatus status;
    if (ParseQnt2CardStatus(bytes, &status))
        FUZZ_CHECK(status.sizeK >= 8 && status.sizeK <= 1024);
    std::string name;
    if (Qnt2CardName(std::string(bytes), &name))
        FUZZ_CHECK(name.size() == 9 && name[8] == '\0');
    return 0;
}
