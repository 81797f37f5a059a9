/*
 * Checks the file-type dispatch from outside, on real receiver files and on small files written by
 * the families' fixtures. The usual path is to write or copy a file, compare its receiver and
 * orbit codes with fixed numbers, build both sources and read a first ephemeris. Further tests
 * cover a loader rebuilt from a remembered kind, and the exception guards, which are fed made-up
 * errors without a file.
 */
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <fstream>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/dispatch/guards.h"
#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/ashtech/tests/packedfixture.h"
#include "classlib/io/hlq/tests/hlqfixture.h"
#include "classlib/io/ncfile.h"
#include "classlib/io/pellion/tests/pellionfixture.h"
#include "classlib/io/qnt/tests/qntfixture.h"
#include "classlib/io/trimble/tests/trimblefixture.h"
#include "testsupport/realdata.h"

using namespace kestrova;

// An unrecognised file is an ordinary answer, 0 or null, whereas a file that cannot be opened is
// an error.
TEST(Dispatch, UnknownFilesGiveNothingAndRaiseNothing)
{
    testsupport::TempDir dir;
    const auto text = dir / "notes.txt";
    std::ofstream(text) << "just some text\nof another kind\n";
    const NString name(text.c_str());
    EXPECT_EQ(GetReceiverType(name), 0);
    EXPECT_EQ(GetOrbitType(name), 0);
    EXPECT_EQ(GetReceiver(name, 1, 1, 0), nullptr);
    EXPECT_EQ(GetOrbitLoader(name), nullptr);
    EXPECT_EQ(GetPosReader(name), nullptr);
    // The type functions have no guard, so the NXFile raised while testing the file arrives here
    // as it was thrown.
    EXPECT_THROW(GetReceiverType(NString((dir / "missing.gps").c_str())), NXFile);
}

TEST(Dispatch, ChoosesTheFamilyOfRealFiles)
{
    // The numbers are the codes of the type tests. For b.gps the receiver code 10 becomes orbit
    // code 11 through the fallback in VavUzodOrbitType, so this row fails if that fallback is
    // lost.
    const struct {
        const char* path;
        const char* copyAs;  // the CMC type depends on the name
        int receiver, orbit;
    } cases[] = {
        {"rcvraw/oem3_20090410.gps", "a.gps", 10, 11},
        // The orbit test looks at the start only; the loader of the
        // observation family still finds the later ephemerides.
        {"rcvraw/oemv_200911218.gps", "b.gps", 10, 11},
        {"rcvraw/ss2_20080517.log", "session.dlk", 59, 60},
        {"rcvraw/ss2_20080517.log", "session.DLK", 36, 37},
        {"rcvraw/cres_20080526.bin", "c.bin", 56, 57},
    };
    for (const auto& c : cases) {
        ORBELLE_REAL_DATA(real, c.path);
        // A fresh directory for each case keeps the copies apart. It is declared before the
        // readers, so they are destroyed, and let go of the file, before it is.
        testsupport::TempDir dir;
        std::filesystem::copy_file(real, dir / c.copyAs);
        const NString name((dir / c.copyAs).c_str());
        EXPECT_EQ(GetReceiverType(name), c.receiver) << c.copyAs;
        EXPECT_EQ(GetOrbitType(name), c.orbit) << c.copyAs;
        std::unique_ptr<NReceiver> r(GetReceiver(name, 1, 1, 0));
        ASSERT_TRUE(r) << c.copyAs;
        // The type test and the built object must agree. This matters most for families without a
        // builder by code, whose factory runs its own test again.
        EXPECT_EQ(r->typeCode, c.receiver) << c.copyAs;
        std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(name));
        ASSERT_TRUE(o) << c.copyAs;
        // A loader can be built for an observation file before any ephemeris is seen, so reading
        // one shows that the orbit code was justified.
        std::unique_ptr<NGPSOrbit> first(o->GetGPSOrbit(kReadFirst));
        EXPECT_TRUE(first) << c.copyAs;
    }
}

// A loader built from the kind the first one found reads what a loader
// found by the type tests reads.
TEST(Dispatch, ARememberedOrbitSourceGivesTheSameLoader)
{
    const struct {
        const char* path;
        const char* copyAs;
    } cases[] = {
        {"rcvraw/oem3_20090410.gps", "a.gps"},
        {"rcvraw/oemv_200911218.gps", "b.gps"},
        {"rcvraw/ss2_20080517.log", "session.dlk"},
        {"rcvraw/cres_20080526.bin", "c.bin"},
        {"ashtech/elt03a97.149", "elt03a97.149"},
    };
    // Reads a loader to its end and keeps the satellite and reference time of each ephemeris, in
    // file order as the loader gives them. Null marks the end, and each orbit returned is deleted
    // here.
    const auto orbits = [](NOrbitLoader& loader) {
        std::vector<std::pair<int, int64_t>> out;
        // The first pass asks for the first ephemeris and later passes for the next, so a loader
        // is read from its start whatever was read before.
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGPSOrbit> o(loader.GetGPSOrbit(mode));
            if (!o)
                return out;
            out.emplace_back(o->satellite, o->referenceTime.Ticks());
        }
    };
    for (const auto& c : cases) {
        ORBELLE_REAL_DATA(real, c.path);
        testsupport::TempDir dir;
        std::filesystem::copy_file(real, dir / c.copyAs);
        const NString name((dir / c.copyAs).c_str());
        // Starts with family -1, which makes the first call run the type tests and fill it in.
        OrbitSourceKind kind;
        std::unique_ptr<NOrbitLoader> found(GetOrbitLoader(name, kind));
        ASSERT_TRUE(found) << c.copyAs;
        // GetOrbitType walks the same table in the same order, so both must end at the same code.
        EXPECT_EQ(kind.type, GetOrbitType(name)) << c.copyAs;
        // Kept to show that the second call, which takes the short way through the known kind,
        // leaves the family as it was.
        const OrbitSourceKind remembered = kind;
        std::unique_ptr<NOrbitLoader> again(GetOrbitLoader(name, kind));
        ASSERT_TRUE(again) << c.copyAs;
        EXPECT_EQ(kind.family, remembered.family) << c.copyAs;
        // Compares the classes of the objects themselves, not of the base pointers.
        EXPECT_EQ(typeid(*again), typeid(*found)) << c.copyAs;
        const auto expected = orbits(*found);
        // Without this, two loaders that both read nothing would pass the comparison below.
        EXPECT_FALSE(expected.empty()) << c.copyAs;
        EXPECT_EQ(orbits(*again), expected) << c.copyAs;
    }

    testsupport::TempDir dir;
    const auto text = dir / "notes.txt";
    std::ofstream(text) << "just some text\n";
    OrbitSourceKind none;
    EXPECT_EQ(GetOrbitLoader(NString(text.c_str()), none), nullptr);
    // A file no family recognises must leave the kind unknown, or a later call would index the
    // table with a family that never matched.
    EXPECT_EQ(none.family, -1);
}

// Observations and ephemerides lie in separate files here, so each file has a code for one role
// and 0 for the other: 2 and 0 for the b-file, 0 and 3 for the e-file.
TEST(Dispatch, AshtechSessionFilesGiveTheirReaders)
{
    ORBELLE_REAL_DATA(bfile, "ashtech/blt03a97.149");
    ORBELLE_REAL_DATA(efile, "ashtech/elt03a97.149");
    const NString b(bfile.c_str()), e(efile.c_str());
    EXPECT_EQ(GetReceiverType(b), 2);
    EXPECT_EQ(GetOrbitType(b), 0);
    EXPECT_EQ(GetReceiverType(e), 0);
    EXPECT_EQ(GetOrbitType(e), 3);
    std::unique_ptr<NReceiver> r(GetReceiver(b, 1, 1, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 2);
    std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(e));
    ASSERT_TRUE(o);
    std::unique_ptr<NGPSOrbit> first(o->GetGPSOrbit(kReadFirst));
    EXPECT_TRUE(first);
}

// Puts a Pellion header in front of a CMC file named session.dlk. Without the header the same
// bytes under that name give 59 and 60; with it they must give 48 and 49, which holds as long as
// the pellion row stands before the cmc row.
TEST(Dispatch, PellionFilesAreNotTakenForTheirCMCFrames)
{
    ORBELLE_REAL_DATA(real, "rcvraw/ss2_20080517.log");
    testsupport::TempDir dir;
    const auto path = dir / "session.dlk";
    {
        // The inner block closes the stream, so that the whole file is on disk before the type
        // tests open it.
        std::ofstream out(path, std::ios::binary);
        const auto head = pellionfixture::headerAndSite(34, {});
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        out << std::ifstream(real, std::ios::binary).rdbuf();
    }
    const NString name(path.c_str());
    EXPECT_EQ(GetReceiverType(name), 48);
    EXPECT_EQ(GetOrbitType(name), 49);
    std::unique_ptr<NReceiver> r(GetReceiver(name, 1, 1, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 48);
    std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(name));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::unique_ptr<NGPSOrbit>(o->GetGPSOrbit(kReadFirst)));
}

TEST(Dispatch, UFilesGiveTheirReaders)
{
    using namespace ashtechtest;
    testsupport::TempDir dir;
    const auto path = dir / "u0001a97.149";
    // One observation record and one ephemeris record are enough for the file to serve as both
    // sources.
    WriteFile(path, UFile({ObservationRecord(Epoch(4, 1000)), EphemerisRecord(5, Ephemeris())}));
    const NString name(path.c_str());
    // The table uses one test for both roles of this family, hence the same code 46 twice.
    EXPECT_EQ(GetReceiverType(name), 46);
    EXPECT_EQ(GetOrbitType(name), 46);
    std::unique_ptr<NReceiver> r(GetReceiver(name, 1, 1, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 46);
    std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(name));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::unique_ptr<NGPSOrbit>(o->GetGPSOrbit(kReadFirst)));
}

TEST(Dispatch, HLQFilesGiveTheirReaders)
{
    using namespace hlqfixture;
    testsupport::TempDir dir;
    hlqfixture::HLQ h;
    // The ephemeris serves the orbit loader and the packed block the receiver, so both halves of
    // the dispatch have something to build from.
    h.ephemerides = {hlqEphemeris(5, Ephemeris())};
    h.blocks = {PackedBlock(Epoch(3, 1000), 2)};
    const auto path = dir / "session.hlq";
    WriteFile(path, hlqFile(h));
    const NString name(path.c_str());
    // As with U-files, a single type test answers for both roles.
    EXPECT_EQ(GetReceiverType(name), 44);
    EXPECT_EQ(GetOrbitType(name), 44);
    std::unique_ptr<NReceiver> r(GetReceiver(name, 1, 1, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 44);
    std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(name));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::unique_ptr<NGPSOrbit>(o->GetGPSOrbit(kReadFirst)));
}

TEST(Dispatch, QNTFilesGiveTheirReaders)
{
    using namespace qntfixture;
    testsupport::TempDir dir;
    const auto path = dir / "session.qnt";
    {
        std::ofstream out(path, std::ios::binary);
        // The ephemeris is written ahead of the phase record and the session list.
        for (const Bytes& r : {ephemeris({}), phase(1500, 10), sessionList(false)})
            out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }
    const NString name(path.c_str());
    EXPECT_EQ(GetReceiverType(name), 45);
    EXPECT_EQ(GetOrbitType(name), 45);
    std::unique_ptr<NReceiver> r(GetReceiver(name, 1, 1, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 45);
    std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(name));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::unique_ptr<NGPSOrbit>(o->GetGPSOrbit(kReadFirst)));
}

TEST(Dispatch, TrimbleFilesGiveTheirReaders)
{
    using namespace trimblefixture;
    testsupport::TempDir dir;
    const auto path = dir / "r.dat";
    {
        std::ofstream out(path, std::ios::binary);
        for (const Bytes& r : {ephemeris({}), observation(1000, {Block{}})})
            out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }
    const NString name(path.c_str());
    // This family has a test for each role, so the codes differ: 30 for the receiver and 31 for
    // the orbits.
    EXPECT_EQ(GetReceiverType(name), 30);
    EXPECT_EQ(GetOrbitType(name), 31);
    std::unique_ptr<NReceiver> r(GetReceiver(name, 1, 1, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 30);
    std::unique_ptr<NOrbitLoader> o(GetOrbitLoader(name));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::unique_ptr<NGPSOrbit>(o->GetGPSOrbit(kReadFirst)));
}

namespace {

// What a guard made of an exception a family raised: null, the dispatch's
// own error with its code, or the same exception passed on.
struct Outcome {
    std::string what;  // "null", "NXGetFile", "NXGetSP3File", "NXGetPos" or "passed"
    // The code the caught exception carried; it stays 0 when the guard returned instead of
    // throwing.
    int code = 0;
    // Compares text and code together, so an error of the right class with the wrong code still
    // fails.
    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) { return out << o.what << " " << o.code; }
};

// Runs one guard around a build that raises the given error and records what comes out. The
// dispatch's own classes are caught before NCException, their base, since the base handler would
// otherwise take them and report them as passed.
template <class Guard>
Outcome Through(Guard guard, const std::function<void()>& raise)
{
    try {
        // The result type is spelled out because the guards return whatever type the build
        // returns, and they need a pointer there to answer null.
        return guard([&]() -> NReceiver* {
                   raise();
                   return nullptr;
               }) == nullptr
                   ? Outcome{"null"}
                   : Outcome{"object"};
    } catch (const NXGetFile& e) {
        return {"NXGetFile", e.Code()};
    } catch (const NXGetSP3File& e) {
        return {"NXGetSP3File", e.Code()};
    } catch (const NXGetPos& e) {
        return {"NXGetPos", e.Code()};
    } catch (const NCException& e) {
        return {"passed", e.Code()};
    }
}

// Makes a function that throws a new E with this code on each call, so one table row can be raised
// through all three guards. NXFile takes more arguments than a code, so its row below has its own
// lambda.
template <class E>
std::function<void()> Raise(int code)
{
    return [code] { throw E(code); };
}

}  // namespace

// Sends each error through the three guards and compares the outcomes. A CorvaleQ out-of-memory
// error, for example, comes out as NXGetFile 5 for a receiver and NXGetFile 3 for an orbit source,
// but passes the position guard with its own code 4, because that guard catches position reader
// errors alone.
TEST(Dispatch, FamilyErrorsMeanNotThisFamilyOrBecomeTheDispatchsOwn)
{
    // The receiver guard is given its code here, while the orbit guard sets its own. Generic
    // lambdas are needed since the guards are templates and cannot be passed by name.
    const auto receiver = [](auto build) { return dispatch::Guarded(NXGetFile::kReceiver, build); };
    const auto orbit = [](auto build) { return dispatch::GuardedOrbitSource(build); };
    const auto position = [](auto build) { return dispatch::GuardedPosition(build); };
    // An entry of {"null"} leaves the code at 0. The SP3 row is alike in all three columns: the
    // orbit guard throws a copy with the same code, and the other two do not catch it.
    const struct {
        const char* name;
        std::function<void()> raise;
        Outcome asReceiver, asOrbitSource, asPosition;
    } cases[] = {
        {"native header not native", Raise<NXKelvaneDataFile>(NXKelvaneDataFile::kBadHeader), {"null"}, {"null"},
         {"passed", 3}},
        {"native file not opened", Raise<NXKelvaneDataFile>(NXKelvaneDataFile::kCannotOpen), {"NXGetFile", 5},
         {"NXGetFile", 3}, {"passed", 1}},
        {"not a CorvaleQ file", Raise<NXCorvaleQFile>(NXCorvaleQFile::kNotCorvaleQ), {"null"}, {"null"},
         {"passed", 3}},
        {"CorvaleQ out of memory", Raise<NXCorvaleQFile>(NXCorvaleQFile::kNoMemory), {"NXGetFile", 5},
         {"NXGetFile", 3}, {"passed", 4}},
        {"data-logger header not one", Raise<NXQuintabeFile>(NXQuintabeFile::kBadHeader), {"null"}, {"null"},
         {"passed", 3}},
        {"data-logger not opened", Raise<NXQuintabeFile>(NXQuintabeFile::kCannotOpen), {"NXGetFile", 5},
         {"NXGetFile", 3}, {"passed", 1}},
        {"CMC read error", Raise<NXCMCFile>(NXCMCFile::kCannotRead), {"NXGetFile", 5}, {"NXGetFile", 3},
         {"passed", 4}},
        {"Doltrak not opened", Raise<NXDoltrakFile>(NXDoltrakFile::kCannotOpen), {"NXGetFile", 5},
         {"NXGetFile", 3}, {"passed", 2}},
        {"log file without message", Raise<NXVavUzodDataFile>(NXVavUzodDataFile::kNoMessage), {"NXGetFile", 5},
         {"NXGetFile", 3}, {"passed", 300}},
        {"U-file record", Raise<NXUFOFile>(NXUFOFile::kUnknownRecord), {"NXGetFile", 5}, {"NXGetFile", 3},
         {"passed", 5}},
        {"SP3 of an unknown kind", Raise<NXGetSP3File>(5), {"NXGetSP3File", 5}, {"NXGetSP3File", 5},
         {"NXGetSP3File", 5}},
        {"no position computed", Raise<NXVavUzodPosReader>(NXVavUzodPosReader::kNoPosition), {"passed", 3},
         {"passed", 3}, {"null"}},
        {"position read error", Raise<NXVavUzodPosReader>(NXVavUzodPosReader::kCannotRead), {"passed", 5},
         {"passed", 5}, {"NXGetPos", 3}},
        {"file layer", [] { throw NXFile(NXFile::kOpenFailed, "", -1, nullptr, nullptr); }, {"passed", 200}, {"passed", 200}, {"passed", 200}},
        {"reader", Raise<NXReceiver>(NXReceiver::kCannotRead), {"passed", 4}, {"passed", 4}, {"passed", 4}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, as the three comparisons look the same for
        // every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Through(receiver, c.raise), c.asReceiver);
        EXPECT_EQ(Through(orbit, c.raise), c.asOrbitSource);
        EXPECT_EQ(Through(position, c.raise), c.asPosition);
    }
}
