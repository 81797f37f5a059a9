// Pellion files built from the file tables: the common header with its site
// record, a version message, and CMC frames (synthetic ones, or the real
// frames of a CMC receiver's file, which must read as the CMC reader reads
// them).

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/cmc/tests/cmcfixture.h"
#include "classlib/io/pellion/getpellionfile.h"
#include "classlib/io/pellion/tests/pellionfixture.h"
#include "classlib/io/testing/refusedalloc.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace cmcfixture;
using pellionfixture::headerAndSite;
using pellionfixture::Site;

// The payload of 95 bytes is longer than the 80 the reader asks for. Its zero fill ends the
// firmware text, while a three-letter model fills its field completely, so the reader has to stop
// at the field's size and not at a NUL.
Bytes version(const char* firmware, uint32_t serial, const char* model)
{
    Bytes p(95, 0);
    std::memcpy(p.data(), firmware, std::strlen(firmware));
    put(p, PellionVersionLayout::kSerial, serial, 4);
    std::memcpy(p.data() + PellionVersionLayout::kModel, model, std::strlen(model));
    return frame(PellionVersionLayout::kId, p);
}

// What a reader gives, as text: its header, site, every epoch forward and
// backward, every orbit and the models; or what it threw.
template <class Make>
std::string receiverText(Make make)
{
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
    // numbers and not merely close ones.
    out.precision(17);
    try {
        std::unique_ptr<NReceiver> r(make());
        // A null reader and a throwing one must give different texts, since a comparison should
        // notice when one source is refused and the other fails.
        if (!r)
            return "none";
        const NReceiverHeader& h = r->GetHeader();
        out << r->typeCode << ' ' << h.size << ' ' << h.firstEpoch.Seconds() << ' ' << h.lastEpoch.Seconds() << ' '
            << h.receiverSerial.Chars() << ' ' << h.receiverModel.Chars() << ' ' << h.antennaType.Chars() << '\n';
        for (NSiteObs* site = r->GetSiteObsList().FirstItem(); site; site = r->GetSiteObsList().NextItem())
            out << "site " << site->name.Chars() << ' ' << site->antennaHeight << '\n';
        NReceiverEpoch e;
        // The first pass goes from the first epoch by next, the second from the last epoch by
        // previous; both end at the first read that fails.
        for (int first : {kReadFirst, kReadLast})
            for (int m = first; r->ReadEpoch(m, e); m = first == kReadFirst ? kReadNext : kReadPrevious) {
                out << e.time.Week() << ' ' << e.time.Seconds() << ':';
                for (int i = 0; i < e.Count(); ++i) {
                    NSatMeas x;
                    e.GetSatMeasAt(i, x);
                    out << ' ' << x.satellite << '/' << x.flags << '/' << x.C1 << '/' << x.L1;
                }
                out << '\n';
            }
    } catch (const NCException& x) {
        // The code is added to what was already written, so two readers agree only if they fail
        // after the same output and with the same code.
        out << "throws " << x.Code();
    }
    return out.str();
}

// Does for an orbit loader what receiverText does for a receiver, with the same words for a null
// and for an exception.
template <class Make>
std::string orbitText(Make make)
{
    std::ostringstream out;
    out.precision(17);
    try {
        std::unique_ptr<NOrbitLoader> l(make());
        if (!l)
            return "none";
        // The loop has no condition of its own: the null orbit after the last one ends it, and a
        // file without orbits ends it on the first pass.
        for (int m = kReadFirst;; m = kReadNext) {
            std::unique_ptr<NGPSOrbit> o(l->GetGPSOrbit(m));
            if (!o)
                break;
            out << o->satellite << ' ' << o->referenceTime.Seconds() << ' ' << o->Ephemeris().M0 << '\n';
        }
        NGPSIonoModel iono;
        NGPSUTCModel utc;
        // The operands of << are evaluated from left to right since C++17, so each model is filled
        // before its coefficient is read. The call's result is printed too, which shows whether
        // there was a model at all.
        out << l->GetIonoModel(&iono) << iono.alpha[0] << ' ' << l->GetGPSUTCModel(&utc) << utc.A0;
    } catch (const NCException& x) {
        out << "throws " << x.Code();
    }
    return out.str();
}

class PellionTest : public ::testing::Test {
protected:
    // Joins the parts into one file in the test's folder and returns its full path. A second call
    // with the same name replaces the earlier file, so tests that need two files at once must name
    // them differently.
    NCString write(const std::vector<Bytes>& parts, const char* name = "ABC1234.dat")
    {
        const auto p = dir_ / name;
        std::ofstream out(p, std::ios::binary);
        for (const Bytes& b : parts)
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return NCString(p.c_str());
    }
    // A short session: an ephemeris and two observation epochs.
    std::vector<Bytes> session(const Site& site, bool withVersion = true)
    {
        // Both epochs hold satellite 4 and lie one second apart. The tests count on these numbers:
        // two epochs, one orbit, and a span of 1.0 s.
        std::vector<Bytes> parts = {headerAndSite(NPellionReceiver::kFileType, site), ephemeris(),
                                    observation(7000.0, {{4, 1000, 0x100000}}),
                                    observation(7001.0, {{4, 1000, 0x100400}})};
        // The version message goes last, so the reader finds it only by searching past the other
        // frames.
        if (withVersion)
            parts.push_back(version("2.31.7", 0x12345678, "PLN"));
        return parts;
    }
    testsupport::TempDir dir_;
};

// A type code promises less than a reader does: good frames under type 6 give 0, while type 34
// gives 48 and 49 even with nothing or filler after the site record.
TEST_F(PellionTest, TypeCodesFollowTheHeaderType)
{
    // Whatever follows the header: the type tests read the header only.
    const struct {
        int type;
        std::vector<Bytes> rest;
        int receiver, orbit;
    } cases[] = {
        {6, {ephemeris(), observation(7000, {{4, 1000, 0}})}, 0, 0},
        {34, {}, 48, 49},
        {34, {Bytes(300, 0x55)}, 48, 49},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> parts = {headerAndSite(c.type, {})};
        parts.insert(parts.end(), c.rest.begin(), c.rest.end());
        const NCString name = write(parts);
        EXPECT_EQ(GetPellionReceiverType(name), c.receiver) << c.type;
        EXPECT_EQ(GetPellionOrbitType(name), c.orbit) << c.type;
    }
    // A bare CMC file is no Pellion file.
    const NCString bare = write({ephemeris(), observation(7000, {{4, 1000, 0}})});
    EXPECT_EQ(GetPellionReceiverType(bare), 0);
    EXPECT_EQ(GetPellionReceiver(bare), nullptr);
    // A missing file is answered with 0, not with an exception.
    EXPECT_EQ(GetPellionOrbitType((dir_ / "missing.dat").c_str()), 0);
}

TEST_F(PellionTest, SiteRecordGivesTheOccupationAndAntenna)
{
    // Each case sets fields that its kind must ignore. The slant antenna takes the radius 150 and
    // the offset -25, the vertical one takes the offset 40 and no radius, and kind 0 takes
    // neither, though the record holds them. The height is read for all three.
    const struct {
        Site site;
        const char* name;
        const char* antenna;
        float height, radius, offset;
    } cases[] = {
        {{1, 150, -25, 0, 1650, "PIER 7", "0012"}, "PIER 7", "Pellion_Slant", 1.65f, 0.15f, -0.025f},
        {{2, 150, -25, 40, 2000, "PIER 8", "0013"}, "PIER 8", "Pellion_Vert", 2.0f, 0, 0.04f},
        // No name: the file's name without folder and extension.
        {{0, 150, -25, 40, 1000, "", ""}, "ABC1234", "<None>", 1.0f, 0, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<NReceiver> r(GetPellionReceiver(write(session(c.site))));
        ASSERT_TRUE(r) << c.name;
        const NReceiverHeader& h = r->GetHeader();
        EXPECT_STREQ(h.antennaType.Chars(), c.antenna);
        EXPECT_EQ(h.occupations, 1);
        ASSERT_EQ(r->GetSiteObsList().Count(), 1);
        NSiteObs* s = r->GetSiteObsList().FirstItem();
        EXPECT_STREQ(s->name.Chars(), c.name);
        EXPECT_STREQ(s->number.Chars(), c.site.number.c_str());
        EXPECT_FLOAT_EQ(s->antennaHeight, c.height);
        EXPECT_STREQ(s->antenna.name.Chars(), c.antenna);
        // Kind 0 leaves the antenna's id as the site was built, and that default is "<None>".
        EXPECT_STREQ(s->antenna.ngsId.Chars(), c.site.kind ? "ZKT PELLION" : "<None>");
        EXPECT_FLOAT_EQ(s->antenna.radius, c.radius);
        EXPECT_FLOAT_EQ(s->antenna.verticalOffset, c.offset);
        EXPECT_EQ(s->start, h.firstEpoch);
        EXPECT_EQ(s->end, h.lastEpoch);
        // The session's epochs are at 7000 and 7001 s, so this also shows that the times were
        // scanned before the site copied them.
        EXPECT_EQ(h.lastEpoch - h.firstEpoch, 1.0);
    }
}

TEST_F(PellionTest, VersionMessageGivesTheReceiverFields)
{
    std::unique_ptr<NReceiver> r(GetPellionReceiver(write(session({}))));
    ASSERT_TRUE(r);
    EXPECT_STREQ(r->GetHeader().receiverModel.Chars(), "PLN");
    EXPECT_STREQ(r->GetHeader().receiverVersion.Chars(), "2.31.7");
    // The serial is stored as the number 0x12345678, so its hexadecimal digits are the expected
    // text. Reversed byte order would show here as 78563412.
    EXPECT_STREQ(r->GetHeader().receiverSerial.Chars(), "12345678");
    // Digits above 9 stay one hexadecimal digit each.
    EXPECT_STREQ(NPellionReceiver::SerialText(0xA0000001).Chars(), "A0000001");

    // Without a version message the file still reads, without those fields.
    std::unique_ptr<NReceiver> bare(GetPellionReceiver(write(session({}, false), "b.dat")));
    ASSERT_TRUE(bare);
    EXPECT_STREQ(bare->GetHeader().receiverModel.Chars(), "");
    NReceiverEpoch e;
    EXPECT_TRUE(bare->ReadEpoch(kReadFirst, e));
    EXPECT_EQ(e.Count(), 1);
}

// The frames give the week of the ephemeris, not of the observation, so the expected week is the
// one that brings the two times closest together.
TEST_F(PellionTest, ReferenceWeekFollowsTheObservationAcrossWeekEnds)
{
    // 10-bit week 476 is week 1500.
    const struct {
        double receive;
        unsigned toe;
        // Reception at 600000 s against a reference time of 7200 s is 592800 s later in the same
        // week but only 12000 s earlier if it belongs to week 1499. Reception at 3600 s against
        // 597600 s is 10800 s later in week 1501. For 7000 and 7200 s the week stays 1500.
        int week;
    } cases[] = {{600000, 7200, 1499}, {3600, 597600, 1501}, {7000, 7200, 1500}};
    for (const auto& c : cases) {
        const NCString name = write({headerAndSite(34, {}), ephemeris(0, 476, c.toe),
                                     observation(c.receive, {{4, 1000, 0}})});
        std::unique_ptr<NReceiver> r(GetPellionReceiver(name));
        ASSERT_TRUE(r) << c.receive;
        EXPECT_EQ(r->GetHeader().firstEpoch.Week(), c.week) << c.receive;
        EXPECT_EQ(r->GetHeader().firstEpoch.Seconds(), c.receive);
    }
}

TEST_F(PellionTest, FilesWithoutFramesOrTornAnywhereNeverCrash)
{
    // No observation or no ephemeris: no receiver (the factory passes the
    // reader's error on).
    EXPECT_THROW(GetPellionReceiver(write({headerAndSite(34, {}), ephemeris()})), NXReceiver);
    // The observation lists no satellites and there is no ephemeris, so the loader has no orbit to
    // give and its constructor throws.
    EXPECT_THROW(GetPellionOrbitLoader(write({headerAndSite(34, {}), observation(7000, {})})),
                 NXOrbitLoader);

    Bytes whole;
    for (const Bytes& b : session({1, 150, -25, 0, 1650, "PIER", "1"}))
        whole.insert(whole.end(), b.begin(), b.end());
    // The cuts fall every 7 bytes from the empty file on, so they hit the common header, the site
    // record, and the insides of the frames.
    for (size_t cut = 0; cut <= whole.size(); cut += 7) {
        for (bool flip : {false, true}) {
            Bytes b(whole.begin(), whole.begin() + static_cast<long>(cut));
            // Inverts the byte in the middle of what is left: a cut at 140 damages byte 70. The
            // empty cut has no byte to change.
            if (flip && cut > 0)
                b[cut / 2] ^= 0xFF;
            const NCString name = write({b}, "cut.dat");
            // An NCException is an accepted outcome for a torn file. The test fails on a crash, on
            // a foreign exception, or on more records than the session holds.
            try {
                std::unique_ptr<NReceiver> r(GetPellionReceiver(name));
                NReceiverEpoch e;
                int n = 0;
                // The limit of 10 ends the loop if a damaged file makes the reader give epochs
                // without end; the check below then reports it.
                for (int m = kReadFirst; r && r->ReadEpoch(m, e) && n < 10; m = kReadNext)
                    ++n;
                EXPECT_LE(n, 2) << cut;
                std::unique_ptr<NOrbitLoader> l(GetPellionOrbitLoader(name));
                n = 0;
                // The temporary unique_ptr deletes each orbit as soon as the condition has been
                // tested, so only the count remains.
                for (int m = kReadFirst; l && std::unique_ptr<NOrbit>(l->GetOrbit(m)) && n < 10; m = kReadNext)
                    ++n;
                EXPECT_LE(n, 1) << cut;
            } catch (const NCException&) {
            }
        }
    }
}

TEST_F(PellionTest, CompanionJobFilesAreTheStaticThenKinematicOnes)
{
    // Three entries must be left out: C.sta for its extension, .hidden.stx for its leading dot,
    // and the folder E.stx below because it is no ordinary file. d.STX must be found despite its
    // capitals. Each stream is a temporary, so its file is closed before the search.
    for (const char* n : {"B.kix", "A.stx", "C.sta", "d.STX", ".hidden.stx"})
        std::ofstream(dir_ / n) << "x";
    std::filesystem::create_directory(dir_ / "E.stx");
    const std::string folder = dir_.path().string() + "/";
    NCTList<NCString> found = FindPellionCompanionFiles(nullptr, folder.c_str());
    std::vector<std::string> names;
    // The list is walked through its untyped links, so each one is cast back to the typed link to
    // reach the name.
    for (NCLink* l = found.First(); l; l = found.Next())
        names.push_back(dynamic_cast<NCTLink<NCString>*>(l)->Data().Chars());
    // B.kix comes after d.STX because the kinds are sorted apart; one sort over both would put it
    // second.
    EXPECT_EQ(names, (std::vector<std::string>{"A.stx", "d.STX", "B.kix"}));
    EXPECT_EQ(FindPellionCompanionFiles(nullptr, (folder + "none/").c_str()).Count(), 0);
}

TEST_F(PellionTest, NotesAreReplacedByCopies)
{
    NPellionSiteObs site;
    EXPECT_FALSE(site.HasNotes());
    NCTList<NNote> notes;
    notes.Append(NNote(NGPSTime(1500, 10), "wind", "strong"));
    notes.Append(NNote(NGPSTime(1500, 20), "rain", ""));
    site.SetNotes(notes);
    // GetNotes returns a copy, so this replaces the site's notes with equal ones and must lose
    // none of them.
    site.SetNotes(site.GetNotes());
    ASSERT_TRUE(site.HasNotes());
    NCTList<NNote> back = site.GetNotes();
    ASSERT_EQ(back.Count(), 2);
    // The notes come back in the order they were appended, and FirstItem has to be called before
    // NextItem.
    EXPECT_STREQ(back.FirstItem().First().Chars(), "wind");
    EXPECT_STREQ(back.NextItem().First().Chars(), "rain");
}

// A reader the factories cannot allocate is the plain error code 0 that
// names the factories' module.
TEST_F(PellionTest, RefusedAllocationsNameTheFactoryModule)
{
    using namespace refusedalloc;
    const NCString name = write(session({1, 150, -25, 0, 1650, "PIER", "1"}));
    // The unique_ptr deletes a reader that does get built, so an allocation that is not refused
    // leaks nothing.
    const auto receiver = [](NString& n) { std::unique_ptr<NReceiver>(GetPellionReceiver(n)); };
    const auto loader = [](NString& n) { std::unique_ptr<NOrbitLoader>(GetPellionOrbitLoader(n)); };
    // The line comes from __LINE__ inside the factory and moves with each edit there, so any line
    // is accepted.
    const Raised expected = Expected<NCException>(0, "classlib/io/getpellionfile", kAnyLine);
    // The sizes are those of the reader objects, so the refused request is the factory's own
    // nothrow new, whose null it turns into the exception.
    ExpectRaised({
        {"GetPellionReceiver", Refusing(sizeof(NPellionReceiver), 1, NameOnly(name), receiver, true), expected},
        {"GetPellionOrbitLoader", Refusing(sizeof(NPellionOrbitLoader), 1, NameOnly(name), loader, true),
         expected},
    });
}

TEST_F(PellionTest, RealFramesReadAsTheCMCReaderReadsThem)
{
    ORBELLE_REAL_DATA(path, "rcvraw/ss2_20080517.log");
    std::ifstream in(path, std::ios::binary);
    const Bytes frames((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same frames are read twice: here behind a header, site record and version message, and
    // below directly from the CMC file. What stands before them must not change a single epoch or
    // orbit.
    const NCString name = write({headerAndSite(34, {1, 150, -25, 0, 1650, "REAL", "1"}),
                                 version("2.31.7", 0x00000042, "PLN"), frames});

    std::unique_ptr<NReceiver> ours(GetPellionReceiver(name));
    std::unique_ptr<NReceiver> cmc(GetCMCReceiver(path.c_str(), 0));
    ASSERT_TRUE(ours);
    ASSERT_TRUE(cmc);
    const NReceiverHeader header = ours->GetHeader();
    // Small serials keep their leading zeros: 0x42 fills eight digits.
    EXPECT_STREQ(header.receiverSerial.Chars(), "00000042");
    NReceiverEpoch a, b;
    int epochs = 0;
    // The CMC reader leads and the other must follow epoch by epoch; the read after the loop shows
    // that it has none left over.
    for (int m = kReadFirst; cmc->ReadEpoch(m, a); m = kReadNext, ++epochs) {
        ASSERT_TRUE(ours->ReadEpoch(m, b)) << epochs;
        ASSERT_EQ(a.time, b.time) << epochs;
        ASSERT_EQ(a.Count(), b.Count()) << epochs;
        for (int i = 0; i < a.Count(); ++i) {
            NSatMeas x, y;
            a.GetSatMeasAt(i, x);
            b.GetSatMeasAt(i, y);
            EXPECT_EQ(x.satellite, y.satellite);
            EXPECT_EQ(x.flags, y.flags);
            EXPECT_EQ(x.C1, y.C1);
            EXPECT_EQ(x.L1, y.L1);
        }
        if (epochs == 0) {
            EXPECT_EQ(b.time, header.firstEpoch);
        }
    }
    // Reads into b, because a is still needed for the last comparison.
    EXPECT_FALSE(ours->ReadEpoch(kReadNext, b));
    // Guards against a pass without content: two readers that both give nothing would agree too.
    EXPECT_GT(epochs, 600);
    // This counts on the failed read that ended the loop leaving a at the last epoch.
    EXPECT_EQ(a.time, header.lastEpoch);

    std::unique_ptr<NOrbitLoader> orbits(GetPellionOrbitLoader(name));
    std::unique_ptr<NOrbitLoader> cmcOrbits(GetCMCOrbitLoader(path.c_str()));
    ASSERT_TRUE(orbits);
    int n = 0;
    for (int m = kReadFirst;; m = kReadNext, ++n) {
        std::unique_ptr<NGPSOrbit> x(cmcOrbits->GetGPSOrbit(m)), y(orbits->GetGPSOrbit(m));
        // Both must end at the same step. Once this holds, testing x alone is enough, and y can be
        // used without a check of its own.
        ASSERT_EQ(!x, !y);
        if (!x)
            break;
        EXPECT_EQ(x->satellite, y->satellite);
        EXPECT_EQ(x->referenceTime, y->referenceTime);
        EXPECT_EQ(x->Ephemeris().M0, y->Ephemeris().M0);
    }
    EXPECT_GT(n, 10);
}

TEST_F(PellionTest, BytesInMemoryReadAsTheFile)
{
    // Every reader over a file's bytes gives what it gives over the file:
    // whole sessions, the real frames, and every cut of a session, torn or
    // not (the type tests refuse some, the readers throw for others). The
    // name stands for the file: the site's name and the "dlk" type codes
    // come from it.
    std::vector<std::pair<Bytes, const char*>> files;
    auto add = [&](const std::vector<Bytes>& parts, const char* name) {
        Bytes b;
        for (const Bytes& part : parts)
            b.insert(b.end(), part.begin(), part.end());
        files.emplace_back(std::move(b), name);
    };
    add(session({}), "ABC1234.dat");
    add(session({1, 150, -25, 0, 1650, "PIER", "1"}, false), "x.dlk");
    // The 40 filler bytes between the observations make both readers search for the next frame,
    // and they must find the same one.
    add({ephemeris(), observation(7000.0, {{4, 1000, 0x100000}}), Bytes(40, 0x55),
         observation(7001.0, {{4, 1000, 0x100400}})},
        "bare.dlk");
    // The real frames where the shared data is at hand (the test above
    // insists on them under CI).
    const std::filesystem::path real = testsupport::sharedDataRoot() / "rcvraw/ss2_20080517.log";
    if (!testsupport::sharedDataRoot().empty() && std::filesystem::exists(real)) {
        std::ifstream in(real, std::ios::binary);
        const Bytes frames((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        add({headerAndSite(34, {}), version("2.31.7", 0x42, "PLN"), frames}, "real.dat");
        add({frames}, "real.log");
    }
    // A copy, not a reference: the loop below appends to files, which may move its elements.
    const Bytes whole = files[0].first;
    for (size_t cut = 0; cut <= whole.size(); cut += 7)
        for (bool flip : {false, true}) {
            Bytes b(whole.begin(), whole.begin() + static_cast<long>(cut));
            if (flip && cut > 0)
                b[cut / 2] ^= 0xFF;
            files.emplace_back(std::move(b), "cut.dat");
        }

    for (const auto& [bytes, name] : files) {
        // Each round writes its own file, and the cuts reuse one name, so the file must be
        // compared before the next round replaces it.
        const NCString path = write({bytes}, name);
        // Here the name has no folder while the written file has a full path. The site's name
        // still agrees, because folder and extension are dropped from both.
        const NCMCSource memory(std::make_shared<const Bytes>(bytes), name);
        const std::string what = std::string(name) + ", " + std::to_string(bytes.size()) + " bytes";
        EXPECT_EQ(receiverText([&] { return GetPellionReceiver(memory); }),
                  receiverText([&] { return GetPellionReceiver(path); }))
            << what;
        EXPECT_EQ(orbitText([&] { return GetPellionOrbitLoader(memory); }),
                  orbitText([&] { return GetPellionOrbitLoader(path); }))
            << what;
        // The CMC readers get the same inputs, including those with a Pellion header in front, and
        // must treat that header alike in both forms.
        EXPECT_EQ(receiverText([&] { return GetCMCReceiver(memory, 0); }),
                  receiverText([&] { return GetCMCReceiver(path, 0); }))
            << what;
        EXPECT_EQ(orbitText([&] { return GetCMCOrbitLoader(memory); }),
                  orbitText([&] { return GetCMCOrbitLoader(path); }))
            << what;
    }
}

}  // namespace
}  // namespace kestrova
