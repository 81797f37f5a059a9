// Whatever a receiver answers, in slices as a line delivers them, to the
// model's loops: the connection search, the port match and the text
// handshake, the directory series and the dump series of the first file
// listed. A listing holds no more files than directory logs came (one
// entry more to say why there are none); a download reported done holds the
// listed size exactly.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/corvaleq/device.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/testing/memorycomport.h"
#include "platform/com/bstr.h"
#include "platform/com/ptr.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/slicedlink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell;
    using namespace nerabell::corvaleq;
    fuzzinput::SlicedLink line(data, size);
    port::testing::MemoryLineScope scope(line);
    ClearCancel();
    CorvaleQDevice model(ModelRows()[2]);
    model.Initialize(nullptr, u"\\Devices");
    model.SetPort(1);
    model.SetCommSettings(0x82A10);  // 9600 baud, 8 data bits, no parity, 1 stop bit

    std::vector<com::Ptr<ISystemInfo>> children;
    if (SUCCEEDED(model.BeginEnum())) {
        for (com::Ptr<ISystemInfo> child; SUCCEEDED(model.Next(child.Out()));)
            children.push_back(std::move(child));
        model.EndEnum();
    }
    constexpr size_t kDirLog = kHeaderSize + 28 + kCrcSize;
    FUZZ_CHECK(children.size() <= line.Delivered() / kDirLog + 1);

    for (auto& child : children) {
        auto file = child.Query<IFileInfoEx>(IID_IFileInfoEx);
        ULONG listed = 0;
        if (!file || FAILED(file->GetSize(&listed)) || listed == 0 || line.Exhausted())
            continue;
        const std::string local = (fuzzinput::Folder() / "download").string();
        ::unlink(local.c_str());
        if (SUCCEEDED(file->CopyToEx(com::Utf8ToWide(local).c_str(), nullptr))) {
            struct stat st {};
            FUZZ_CHECK(::stat(local.c_str(), &st) == 0);
            FUZZ_CHECK(static_cast<uint64_t>(st.st_size) == listed);
        }
        break;
    }
    children.clear();
    model.Terminate();
    return 0;
}
