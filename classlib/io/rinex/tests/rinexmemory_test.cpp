// The family's readers on bytes held in memory read what they read from a
// file of the same bytes: types, header, sites, epochs both ways, models,
// orbits and every error, on real files cut, damaged and re-ended.

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/rinex/getrfile.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using Bytes = std::vector<unsigned char>;

// Every answer of the readers on a source as text; an error is an answer.
std::string readAll(const NCFileSource& s)
{
    // Everything goes into one text, so a single string comparison covers all answers and their
    // order.
    std::ostringstream out;
    // Each block is guarded on its own, so an error in one does not keep the later ones from
    // running. What a block printed before it threw stays in the text and is compared too.
    const auto guarded = [&](const std::function<void()>& body) {
        try {
            body();
        } catch (const NCException& e) {
            out << "error " << typeid(e).name() << ' ' << e.Code() << '\n';
        }
    };
    // Must stay the first block: the test takes the first line of the text as the type answers.
    guarded([&] { out << "types " << GetRinexReceiverType(s) << ' ' << GetRinexOrbitType(s) << '\n'; });
    guarded([&] {
        NRinexRcvr r(s, 1, 1);
        rawdump::PrintHeader(out, r.GetHeader());
        for (int i = 0; i < r.GetSiteObsList().Count(); ++i)
            rawdump::PrintSite(out, *r.GetSiteObsList().At(i));
        NReceiverEpoch e;
        for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext)
            rawdump::PrintEpoch(out, e);
        // The position is printed after each direction, so both sources must also leave the reader
        // at the same place.
        out << "at " << r.GetFilePosition() << '\n';
        for (int mode = kReadLast; r.ReadEpoch(mode, e); mode = kReadPrevious)
            rawdump::PrintEpoch(out, e);
        out << "at " << r.GetFilePosition() << '\n';
    });
    guarded([&] {
        std::unique_ptr<NOrbitLoader> l(GetRinexOrbitLoader(s));
        // No loader for this source: leaves this block only, and the two constructors below still
        // run.
        if (!l)
            return;
        rawdump::PrintModels(out, *l);
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NOrbit> o(l->GetOrbit(mode));
            if (!o)
                break;
            rawdump::PrintOrbit(out, *o);
        }
    });
    // Built directly, whatever type the source has. These two lines add text only when the
    // constructor throws, so they compare the errors alone.
    guarded([&] { NRinexOrbitLoader l(s); });
    guarded([&] { NRinexGlonassOrbitLoader l(s); });
    return out.str();
}

Bytes realFile(const std::filesystem::path& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    Bytes b{std::istreambuf_iterator<char>(in), {}};
    // The minimum matters, as resize would pad a shorter file with zero bytes. SIZE_MAX thus keeps
    // the whole file and 0 gives an empty one.
    b.resize(std::min(b.size(), limit));
    return b;
}

Bytes crlf(const Bytes& b)
{
    Bytes out;
    for (unsigned char c : b) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// Bytes put in at a share of the file, at the start of a line.
Bytes inserted(Bytes b, double share, const std::string& text)
{
    // With 12000 bytes and a share of 0.5 the search for a line end starts at byte 6000, and the
    // text goes in right behind it. Without a further line end it goes to the end of the bytes.
    auto at = std::find(b.begin() + static_cast<long>(b.size() * share), b.end(), '\n');
    if (at != b.end())
        ++at;
    b.insert(at, text.begin(), text.end());
    return b;
}

Bytes upToEndOfHeader(const Bytes& b)
{
    const std::string s(b.begin(), b.end());
    const size_t end = s.find('\n', s.find("END OF HEADER"));
    // One past the line end, so that the last header line keeps its LF.
    return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(end + 1, s.size())));
}

Bytes withVersion(Bytes b, const char* version)
{
    // Overwrites the nine columns of the version in place, so version must have at least nine
    // characters; "     3.02" has exactly nine.
    std::copy(version, version + 9, b.begin());
    return b;
}

// The cut at limit comes first and change works on what is left, so shares and positions count
// within the cut bytes.
struct Case {
    const char* name;
    const char* file;  // under rinex/ of the real data
    size_t limit;      // bytes taken from its start
    std::function<Bytes(Bytes)> change;
    const char* types;  // the type answers read from the file
};

TEST(RinexFromMemory, ReadsAsTheFileOfTheSameBytes)
{
    const auto same = [](Bytes b) { return b; };
    const Case cases[] = {
        {"whole observations", "ab430140.18o", SIZE_MAX, same, "19 0"},
        {"cut inside a record", "07590920.05o", 9000, same, "19 0"},
        {"CR LF line ends", "07590920.05o", 12000, crlf, "19 0"},
        {"last line without its end", "kerg1700.16o", 6000,
         [](Bytes b) {
             // Drops the piece of a line that the cut left; the pop after the loop then takes the
             // LF as well, leaving a complete last line without its end.
             while (!b.empty() && b.back() != '\n')
                 b.pop_back();
             b.pop_back();
             return b;
         },
         "19 0"},
        {"a line beyond the backward reach", "07590920.05o", 12000,
         [](Bytes b) { return inserted(b, 0.5, std::string(300, '7') + "\n"); }, "19 0"},
        {"lines about as long as a line read", "07590920.05o", 12000,
         [](Bytes b) {
             for (size_t length : {254, 255, 256, 510})
                 b = inserted(b, 0.3, std::string(length, '5') + "\r\n");
             // The last line is a long one too, and the bytes stop without a line end.
             b.insert(b.end(), 255, '3');
             return b;
         },
         "19 0"},
        {"NUL bytes and a broken epoch", "ab430140.18o", 10000,
         [](Bytes b) {
             // The length is given from sizeof, less the closing NUL, because a string made from
             // the pointer alone would end at the first NUL inside.
             const char broken[] = "  5  1  1 \0\0 0 0.0000000  0  x\n";
             return inserted(b, 0.6, std::string(broken, sizeof broken - 1));
         },
         "19 0"},
        {"header only", "07590920.05o", SIZE_MAX, upToEndOfHeader, "19 0"},
        {"nothing", "07590920.05o", 0, same, "0 0"},
        {"RINEX 3", "ab430140.18o", 5000, [](Bytes b) { return withVersion(b, "     3.02"); }, "19 0"},
        {"GPS navigation", "07590920.05n", 10000, same, "0 20"},
        {"GPS navigation with CR LF", "brdc1830.10n", 8000, crlf, "0 20"},
        {"GLONASS navigation", "brdc0910.09g", 10000, same, "0 21"},
        {"navigation read as observations", "brdc0130.22g", 3000,
         [](Bytes b) {
             // Column 21 of the first header line holds the file type, so the navigation records
             // now stand where observations are expected.
             b[20] = 'O';
             return b;
         },
         "19 0"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORBELLE_REAL_DATA(path, std::string("rinex/") + c.file);
        const auto bytes = std::make_shared<const Bytes>(c.change(realFile(path, c.limit)));
        const auto onDisk = dir / "input.rnx";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before readAll opens it. Each case overwrites the file of the one before.
        std::ofstream(onDisk, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        const std::string fromFile = readAll(NCFileSource(NString(onDisk.c_str())));
        // Checks against fixed answers; the comparison below would also hold if both sources were
        // wrong in the same way.
        EXPECT_EQ(fromFile.substr(0, fromFile.find('\n')), std::string("types ") + c.types);
        // No file has the name: the bytes are all the readers have.
        EXPECT_EQ(readAll(NCFileSource(bytes, "absent.rnx")), fromFile);
    }
}

}  // namespace
}  // namespace kestrova
