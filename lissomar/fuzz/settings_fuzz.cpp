// Whatever the registry holds for the download library: its values read
// within their bounds, and what is read is written and read back the same
// (read -> write -> read), in stores held in memory. The input is the
// registry's text, or the bytes of the known-receivers value itself (cut
// anywhere: a short value reads as zero-filled).

#include <optional>
#include <string>

#include "lissomar/core/records.h"
#include "lissomar/core/settings.h"
#include "platform/os/registry.h"
#include "testsupport/fuzzinput.h"

namespace {

using namespace lissomar;

struct Read {
    KnownReceivers list;
    std::optional<uint8_t> mode;
    std::optional<std::string> port;
};

Read ReadAll(const Settings& settings) {
    return {settings.ReadDeviceList(), settings.ReadConnectMode(), settings.ReadComPortSetting()};
}

bool Same(const KnownReceivers& a, const KnownReceivers& b) {
    if (a.selected != b.selected || a.entries.size() != b.entries.size())
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].name != b.entries[i].name || a.entries[i].address != b.entries[i].address)
            return false;
    return true;
}

// The stored block keeps its size, and what it reads as is written back the same.
void CheckBlock(const KnownReceivers& list) {
    const std::string block = EncodeKnownReceivers(list);
    FUZZ_CHECK(block.size() == kKnownBlockSize);
    FUZZ_CHECK(Same(DecodeKnownReceivers(block), list));
}

void CheckRead(const Read& read) {
    FUZZ_CHECK(read.list.entries.size() <= static_cast<size_t>(kMaxKnown));
    for (const auto& e : read.list.entries)
        FUZZ_CHECK(e.name.size() <= static_cast<size_t>(kKnownNameChars) && e.name.find(u'\0') == e.name.npos);
    CheckBlock(read.list);
}

// What was read, written into a store of its own, reads back unchanged. The
// block's own round trip is CheckBlock's: in a store it would only add the
// registry's hex form (35 kB, and ten times the run's time), which the
// registry's fuzz target covers.
void CheckWrittenBack(const Read& first) {
    os::RegistryStore copy = os::RegistryStore::InMemory("");
    Settings written(copy);
    if (first.mode)
        FUZZ_CHECK(written.WriteConnectMode(*first.mode));
    if (first.port)
        FUZZ_CHECK(written.WriteComPortSetting(*first.port));
    const Read second = ReadAll(written);
    FUZZ_CHECK(second.mode == first.mode);
    FUZZ_CHECK(second.port == first.port);
}

}  // namespace

// data[0]: bit 0 the registry's text, else the value's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        const Read first = ReadAll(Settings(os::RegistryStore::InMemory(rest)));
        CheckRead(first);
        CheckWrittenBack(first);
    } else {
        CheckRead({DecodeKnownReceivers(rest), std::nullopt, std::nullopt});
    }
    return 0;
}
