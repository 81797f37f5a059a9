// The QNT record parser fed arbitrary download bytes in pieces: no crash,
// and the file holds only whole records (plus at most one dummy site).

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "nerabell/qnt/qntrecordparser.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the piece size, as blocks of a download.
    const size_t piece = 1 + data[0] % 64;
    const std::string path = (fuzzinput::Folder() / "out.qnt").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file);
    QNTRecordParser parser;
    bool fed = true;
    for (size_t at = 1; at < size && fed; at += piece)
        fed = parser.Feed(data + at, std::min(piece, size - at), file);
    const bool kept = parser.Finish(file, false, nullptr);
    std::fclose(file);
    const auto written = std::filesystem::file_size(path);
    FUZZ_CHECK(written <= size - 1 + kQntSiteRecordLength);
    FUZZ_CHECK(!kept || parser.SiteSeen());
    return 0;
}
