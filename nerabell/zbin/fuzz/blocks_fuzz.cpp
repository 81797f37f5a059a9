// Z-Bin and feature-code blocks of any kind. The input is cut into the
// collector's 41-byte directory entries (and read as every other block):
// listed names are never paths, never empty, and unique without their
// extension; a data block passes only with its announced length and CRC.

#include <set>
#include <string>
#include <string_view>

#include "nerabell/zbin/zbinblocks.h"
#include "testsupport/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell::zbin;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<DirectoryEntry> entries;
    for (size_t at = 0; at + kZBinEntrySize <= input.size(); at += kZBinEntrySize)
        entries.push_back(*ParseDirectoryEntry(input.substr(at, kZBinEntrySize)));
    std::set<std::string> stems;
    const auto listed = ZBinListing(entries);
    for (size_t i = 0; i < listed.size(); ++i) {
        const ListedFile& f = listed[i];
        FUZZ_CHECK(!f.name.empty());
        const std::string stem = f.name.substr(0, f.name.find('.'));
        FUZZ_CHECK(!stem.empty() && stem.find_first_of("/\\:.") == std::string::npos);
        // A DAT file's VMX copy shares its name; every other name is new.
        const bool copy = i > 0 && listed[i - 1].entry.type == kTypeDat && f.entry.type == kTypeVmx64;
        if (!copy) FUZZ_CHECK(stems.insert(stem).second);
    }
    if (input.size() >= kHeaderSize) {
        auto h = ParseFileHeader(input.substr(0, kHeaderSize));
        FUZZ_CHECK(h && h->name.size() <= 17);
    }
    if (input.size() >= kNegotiationSize) FUZZ_CHECK(ParseNegotiation(input.substr(0, kNegotiationSize)).has_value());
    if (input.size() >= kDataHeaderSize) {
        if (auto d = ParseDataHeader(input.substr(0, kDataHeaderSize))) {
            const std::string_view body = input.substr(kDataHeaderSize);
            if (DataMatches(*d, body)) FUZZ_CHECK(body.size() == d->length);
        }
    }
    const std::string fcs = FeatureCodeName(input);
    FUZZ_CHECK(fcs.size() <= input.size());
    return 0;
}
