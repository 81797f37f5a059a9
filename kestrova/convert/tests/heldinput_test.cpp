// An input held in memory for the run (as the driver holds it) converts as
// the file of the same bytes: header, messages, counts and every output
// byte, for whole, cut and damaged files of several formats, with their own
// orbits or those of another held file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/ncfile.h"
#include "kestrova/convert/converter.h"
#include "kestrova/convert/inputheader.h"
#include "testsupport/realdata.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// `length` bytes from `from` (0: to the end); every `flipEvery`th byte
// inverted (0: none). The orbits' file (null: the input) is taken whole.
struct Awkward {
    const char* path;
    size_t from, length;
    size_t flipEvery;
    const char* orbits;
};

// Everything a conversion lets its caller see, gathered so that two runs can be compared member by
// member.
struct Outcome {
    bool header = false;
    std::string why, antennaType, markerName, antennaHeight;
    ConvertResult result = kConverted;
    ConversionCounts counts;
    std::string obs, gpsNav, gloNav;
};

// A file's text without the run date line.
std::string Text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string out;
    // The date line depends on when a file was written, so two equal conversions could differ
    // there. Each line gets its line break back, so whether the last one had any is not compared.
    for (std::string line; std::getline(in, line);)
        if (line.find("PGM / RUN BY / DATE") == std::string::npos)
            out += line + "\n";
    // A missing file reads as "(none)" and an existing empty one as an empty string, so the two do
    // not compare as equal.
    return in.is_open() ? out : "(none)";
}

Outcome Convert(const fs::path& input, const fs::path& orbits, const fs::path& folder, bool held)
{
    fs::create_directory(folder);
    // The holds live until the function returns, so they cover both the header read and the
    // conversion. They are declared before the receiver and so are destroyed after it.
    std::optional<NCFileHold> holds[2];
    // For a run from disk the loop does not start and both holds stay empty. When the orbits come
    // from the input itself, the same file is held twice.
    for (int i = 0; held && i < 2; ++i) {
        const NString name((i == 0 ? input : orbits).c_str());
        // The second argument limits the read to 1 GiB.
        auto bytes = NCFileHold::Read(name, size_t{1} << 30);
        EXPECT_TRUE(bytes);
        holds[i].emplace(NCFileSource(bytes, name));
    }
    Outcome o;
    PKestrovaOptions opt;
    std::unique_ptr<NReceiver> receiver;
    // The receiver opened for the header is handed out here and moved into Convert below, so the
    // test covers the path on which the conversion goes on with a reader that already exists.
    o.header = ReadInputHeader(opt, input.c_str(), &o.why, &receiver);
    o.antennaType = opt.antennaType;
    o.markerName = opt.markerName;
    o.antennaHeight = opt.antennaHeight;
    // The output names are fixed, so each run needs its own folder or it would replace the files
    // of the run before.
    const ConversionFileNames files{(folder / "x.o").string(), (folder / "x.n").string(),
                                    (folder / "x.g").string(), input.string(), orbits.string()};
    PRinexConverter converter(MakeProgramId("orbelle", 3, 1));
    o.result = converter.Convert(opt, files, o.counts, nullptr, std::move(receiver));
    o.obs = Text(files.obsOutput);
    o.gpsNav = Text(files.gpsNavOutput);
    o.gloNav = Text(files.gloNavOutput);
    return o;
}

}  // namespace

TEST(HeldInput, ConvertsAsTheFileOfTheSameBytes)
{
    const Awkward kCases[] = {
        {"rcvraw/oem3_20090410.gps", 0, 0, 0, nullptr},
        {"rcvraw/oem3_20090410.gps", 0, 5000, 0, nullptr},
        {"rcvraw/oem3_20090410.gps", 777, 0, 1999, nullptr},
        {"rcvraw/oem3_20090410.gps", 0, 0, 0, "sp3/esa15253.sp3"},
        {"rcvraw/oem3_20090410.gps", 0, 0, 0, "rinex/brdc1830.10n"},
        {"rcvraw/oemv_200911218.gps", 0, 60000, 0, nullptr},
        {"rcvraw/oemv_200911218.gps", 1001, 60000, 4001, nullptr},
        {"rcvraw/ss2_20080517.log", 0, 50000, 0, nullptr},
        {"rcvraw/ss2_20080517.log", 3, 50000, 3001, nullptr},
        {"rcvraw/cres_20080526.bin", 0, 50000, 0, nullptr},
        {"rcvraw/cres_20080526.bin", 5, 50000, 2003, nullptr},
        {"ashtech/blt03a97.149", 0, 0, 0, "ashtech/elt03a97.149"},
        {"ashtech/blt03a97.149", 0, 0, 9973, "ashtech/elt03a97.149"},
        {"ashtech/elt03a97.149", 0, 0, 0, nullptr},
        {"rinex/07590920.05o", 0, 20000, 0, nullptr},
    };
    for (const Awkward& c : kCases) {
        ORBELLE_REAL_DATA(path, c.path);
        SCOPED_TRACE(std::string(c.path) + " from " + std::to_string(c.from) + " length " +
                     std::to_string(c.length) + " flip " + std::to_string(c.flipEvery));
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A length of 0 becomes npos, which takes everything from the start offset to the end.
        // With 777 and 0 the first 777 bytes are dropped.
        bytes = bytes.substr(c.from, c.length ? c.length : std::string::npos);
        // The first byte inverted is the one at index flipEvery, then every multiple of it: 1999,
        // 3998 and so on. The test for 0 in the condition matters, since a step of 0 would not
        // end.
        for (size_t i = c.flipEvery; c.flipEvery && i < bytes.size(); i += c.flipEvery)
            bytes[i] = static_cast<char>(~bytes[i]);
        testsupport::TempDir dir;
        // The name as it was: some families know their files by it.
        const fs::path input = dir / path.filename().string();
        std::ofstream(input, std::ios::binary) << bytes;

        fs::path orbits = input;
        if (c.orbits) {
            ORBELLE_REAL_DATA(orbitFile, c.orbits);
            orbits = dir / orbitFile.filename().string();
            fs::copy_file(orbitFile, orbits);
        }

        // Both runs get the same paths, so messages that contain a file name can be compared as
        // well.
        const Outcome disk = Convert(input, orbits, dir / "disk", false);
        const Outcome memory = Convert(input, orbits, dir / "memory", true);
        EXPECT_EQ(memory.header, disk.header);
        EXPECT_EQ(memory.why, disk.why);
        EXPECT_EQ(memory.antennaType, disk.antennaType);
        EXPECT_EQ(memory.markerName, disk.markerName);
        EXPECT_EQ(memory.antennaHeight, disk.antennaHeight);
        // The result need not be a success. A damaged input that is refused has to be refused in
        // the same way, for the same reason and with the same files missing.
        EXPECT_EQ(memory.result, disk.result);
        EXPECT_EQ(memory.counts.observations, disk.counts.observations);
        EXPECT_EQ(memory.counts.gpsOrbits, disk.counts.gpsOrbits);
        EXPECT_EQ(memory.counts.gloOrbits, disk.counts.gloOrbits);
        EXPECT_EQ(memory.obs, disk.obs);
        EXPECT_EQ(memory.gpsNav, disk.gpsNav);
        EXPECT_EQ(memory.gloNav, disk.gloNav);
    }
}
