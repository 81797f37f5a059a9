// QNTVX replies: arbitrary reply characters decoded as hexadecimal pairs,
// then read as a card directory page and a card status. No crash, no read
// outside the reply, and a directory entry's name stays within its field.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "nerabell/qnt/qnt1comm.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view chars(reinterpret_cast<const char*>(data), size);
    for (size_t maximum : {size_t{10}, size_t{504}, size_t{1024}}) {
        std::vector<uint8_t> bytes;
        if (DecodeHexReply(chars, maximum, &bytes) != HexReply::Ok)
            continue;
        FUZZ_CHECK(bytes.size() <= maximum && bytes.size() * 2 == size);
        int32_t kind = 0;
        DeviceFileEntry* list = nullptr;
        DeviceFileEntry** tail = &list;
        ParseQntDirectory(bytes, &kind, &tail);
        int count = 0;
        for (DeviceFileEntry* e = list; e; e = e->next, ++count)
            FUZZ_CHECK(std::strlen(e->name) <= 7 + 4);
        FUZZ_CHECK(count <= 16);
        FreeDeviceFileList(list);
        QntCardStatus status;
        ParseQnt1CardStatus(bytes, &status);
    }
    // The raw bytes as a reply too (a decoded reply may hold any byte).
    std::vector<uint8_t> raw(data, data + size);
    int32_t kind = 0;
    DeviceFileEntry* list = nullptr;
    DeviceFileEntry** tail = &list;
    ParseQntDirectory(raw, &kind, &tail);
    FreeDeviceFileList(list);
    std::string name;
    if (Qnt1CardName(std::string(chars), KindOfName(std::string(chars)), &name))
        FUZZ_CHECK(name.size() == 8);
    return 0;
}
