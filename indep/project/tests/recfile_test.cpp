// Record files: header rules, binary search, managers, damaged files and
// atomic saves.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "indep/project/binrec.h"
#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projassert.h"
#include "indep/project/projdef.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

// Streams a VFileHeader into memory and returns its raw bytes. The default revision 2.1 is one the
// managers accept, so a caller that passes only a type gets a file that can be refused for its
// type alone.
std::vector<unsigned char> header(unsigned char type, unsigned char major = 2, unsigned char minor = 1) {
    VFileHeader h(type);
    h.SetRevision(major, minor);
    std::ostringstream image;
    image << h;
    const std::string bytes = image.str();
    return {bytes.begin(), bytes.end()};
}

// Opening for output drops the old content, so a test can write a shorter image over the same path
// and get exactly that length. Binary mode keeps newline bytes from being translated.
void writeBytes(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives every record the same type and datum, so tests differ only in id, name and flags. Tests
// that need a base change the type to kProjTypeLocalGrid afterwards.
VProjectionDef definition(int16_t id, const char* name, int16_t flags = 0) {
    VProjectionDef d;
    d.id = id;
    d.type = 9;
    binrec::setField(d.name, name);
    d.datumId = 10008;
    d.flags = flags;
    return d;
}

// A definitions file holding the given records in order.
void writeDefinitions(const fs::path& p, const std::vector<VProjectionDef>& defs) {
    VProjectionDefFileManager file(p.string(), ProjFileMode::Create);
    file.SeekPastHeader();
    for (const auto& d : defs) d.Write(file.Stream());
    // ASSERT_TRUE returns from the enclosing function, which is why this helper returns void. A
    // failure ends only the helper; the calling test carries on.
    ASSERT_TRUE(file.Commit());
}

// Overwrites the 8 bytes at offset of the file with value, little-endian.
void putDoubleAt(const fs::path& p, std::size_t offset, double value) {
    // Opening with both in and out keeps the existing content, whereas out alone would empty the
    // file. The file must therefore exist already.
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    unsigned char bytes[8];
    // The record format is little-endian, so the bytes are laid out explicitly instead of copying
    // the double in the host's order.
    bytefield::PutLE<double>(bytes, value);
    f.write(reinterpret_cast<const char*>(bytes), 8);
}

// GoogleTest constructs a new fixture for each test, so the tests can all use names such as
// USRPRJ.DAT without sharing state through a common object.
class RecordFiles : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

// The ids are written in ascending order because the search depends on it. ReadById also returns a
// record marked deleted; leaving those out is the manager's job, not the search's.
TEST_F(RecordFiles, BinarySearchFindsSortedIdsAndRestoresPositionWhenAbsent) {
    const fs::path p = dir / "USRPRJ.DAT";
    writeDefinitions(p, {definition(3, "A"), definition(7, "B"), definition(12, "C"),
                         definition(15, "Deleted", kProjDefDeleted)});
    VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
    ASSERT_TRUE(file.IsValid());
    VProjectionDef d;
    ASSERT_TRUE(d.ReadById(file, 7));
    EXPECT_STREQ(d.name, "B");
    ASSERT_TRUE(d.ReadById(file, 15));
    EXPECT_STREQ(d.name, "Deleted");
    // A seek has no effect while the stream's fail bit is set, so the state left by the earlier
    // reads is reset before positioning.
    file.Stream().clear();
    file.Stream().seekg(128 + 256);
    // Id 8 falls between the stored 7 and 12, so the search has to narrow down to nothing before
    // giving up. The position must then be back at 384, where the caller left it.
    EXPECT_FALSE(FindRecordById(p.c_str(), file, 8, kProjectionDefRecordSize, 0, 0));
    EXPECT_EQ(file.Stream().tellg(), std::streampos(128 + 256));
}

TEST_F(RecordFiles, HeaderOnlyFileHasNoRecords) {
    const fs::path p = dir / "empty.dat";
    writeDefinitions(p, {});
    VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
    ASSERT_TRUE(file.IsValid());
    VProjectionDef d;
    EXPECT_FALSE(d.ReadById(file, 1));
    VProjectionDefManager manager(p.c_str(), 1001);
    EXPECT_EQ(manager.Count(), 0u);
    // With no record to count on from, the first id handed out is the start id passed to the
    // constructor.
    EXPECT_EQ(manager.NextId(), 1001);
}

// The major number must be exactly 2 and the minor at least 1. Thus 3.1 is refused although it is
// numerically later than 2.1. The files hold only a header, so no record can be the cause of a
// refusal.
TEST_F(RecordFiles, RevisionRuleAcceptsOnly2Point1AndLater) {
    struct Case {
        unsigned char major, minor;
        bool accepted;
    } cases[] = {{2, 0, false}, {3, 1, false}, {2, 1, true}, {2, 5, true}};
    for (const auto& c : cases) {
        const fs::path p = dir / "rev.dat";
        writeBytes(p, header(20, c.major, c.minor));
        if (c.accepted) {
            EXPECT_NO_THROW(VProjectionDefManager(p.c_str(), 1)) << int(c.major) << "." << int(c.minor);
        } else {
            EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidHeaderRevision)
                << int(c.major) << "." << int(c.minor);
        }
    }
}

TEST_F(RecordFiles, MissingShortOrForeignFilesAreReportedWithTheirPath) {
    const fs::path shortFile = dir / "short.dat";
    // 100 bytes cannot hold the 128-byte header, so the length alone is enough to refuse this
    // file.
    writeBytes(shortFile, std::vector<unsigned char>(100, 0));
    const fs::path foreign = dir / "foreign.dat";
    writeBytes(foreign, header(18));  // a datum file where definitions are expected
    for (const fs::path& p : {dir / "missing.dat", shortFile, foreign}) {
        // A try block is used instead of EXPECT_THROW because the message is inspected too: it
        // must name the path and tell the user to restore the file. An exception of another type
        // leaves the handler and fails the test.
        try {
            VProjectionDefManager manager(p.c_str(), 1);
            ADD_FAILURE() << p << " was accepted";
        } catch (const VXInvalidFile& e) {
            EXPECT_NE(e.Message().find(p.string()), std::string::npos);
            EXPECT_NE(e.Message().find("Restore"), std::string::npos);
        }
    }
    EXPECT_THROW(VEllipsoidManager((dir / "missing.dat").c_str()), VXInvalidFile);
    EXPECT_THROW(VDatumManager(shortFile.c_str(), 10001), VXInvalidFile);
}

// Two kinds of damage get different treatment. A record cut short counts as the end of the data
// and the records before it load, while a non-zero reserved byte in a whole record stops the load
// with VXProjAssert.
TEST_F(RecordFiles, NonZeroReservedBytesAbortTheLoadAndTruncatedRecordIsIgnored) {
    const fs::path p = dir / "USRPRJ.DAT";
    writeDefinitions(p, {definition(1, "A"), definition(2, "B")});
    auto bytes = readBytes(p);
    bytes.erase(bytes.end() - 10, bytes.end());  // the second record loses its tail
    writeBytes(p, bytes);
    VProjectionDefManager truncated(p.c_str(), 1);
    EXPECT_EQ(truncated.Count(), 1u);

    bytes = readBytes(p);
    // The file still lacks the tail of its second record, so the byte is changed in the first one,
    // the only record that is read in full.
    bytes[128 + 200] = 0x55;  // reserved area of the first record
    writeBytes(p, bytes);
    EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXProjAssert);
}

TEST_F(RecordFiles, EveryTruncationLengthLoadsWholeRecordsOrIsRefused) {
    const fs::path p = dir / "USRPRJ.DAT";
    writeDefinitions(p, {definition(1, "A"), definition(2, "B"), definition(3, "C")});
    const auto whole = readBytes(p);
    // The bound is inclusive, so the last pass loads the undamaged file and expects all three
    // records.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        writeBytes(p, std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(length)));
        if (length < kProjFileHeaderSize) {
            EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidFile) << length;
        } else {
            VProjectionDefManager manager(p.c_str(), 1);
            // Integer division drops a partial record. A header plus one record plus one byte
            // gives 1, and a bare header gives 0, which is a valid empty file and not an error.
            EXPECT_EQ(manager.Count(), (length - kProjFileHeaderSize) / kProjectionDefRecordSize) << length;
        }
    }
}

TEST_F(RecordFiles, UnitFactorZeroReadsAsOneAndGeneratedDefinitionsAreNeverWritten) {
    const fs::path p = dir / "USRPRJ.DAT";
    VProjectionDef d = definition(1, "A");
    d.unitFactor = 0.0;
    writeDefinitions(p, {d});
    VProjectionDefManager manager(p.c_str(), 1);
    ASSERT_EQ(manager.Count(), 1u);
    // The zero went through Write here, so this checks the round trip.
    // ManagerRefusesNumbersNoDefinitionCanHold places raw zero bytes in the file to check reading
    // alone.
    EXPECT_EQ(manager.At(0)->unitFactor, 1.0);

    std::ostringstream sink;
    VProjectionDef generated = definition(2, "G", kProjDefGenerated);
    // The empty sink afterwards shows that the flag is checked before the first byte goes out, so
    // a refused write leaves no partial record behind.
    EXPECT_THROW(generated.Write(sink), VXProjAssert);
    EXPECT_TRUE(sink.str().empty());
}

TEST_F(RecordFiles, DeletedMarkerKeepsTheHighestIdAcrossSaves) {
    const fs::path p = dir / "USRPRJ.DAT";
    writeDefinitions(p, {definition(1, "A"), definition(2, "B"), definition(5, "C"),
                         definition(9, "Deleted", kProjDefDeleted)});
    VProjectionDefManager manager(p.c_str(), 1);
    EXPECT_EQ(manager.Count(), 3u);
    // The deleted record is missing from the count of 3 but still takes part in numbering: its id
    // 9 is the highest, so the next is 10. Without it, the next id would be 6 and old ids could be
    // given out again.
    EXPECT_EQ(manager.NextId(), 10);
    // The argument is a position, not an id: index 2 holds id 5, which is why 1, 2 and 9 remain in
    // the saved file.
    manager.Detach(2, true);
    ASSERT_TRUE(manager.Save(p.c_str()));
    VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
    std::vector<int16_t> ids;
    VProjectionDef d;
    while (d.Read(file.Stream())) ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<int16_t>{1, 2, 9}));
    // Loading the saved file again must still give 10. Had the save dropped the marker, the
    // highest id left would be 2 and the answer 3.
    EXPECT_EQ(VProjectionDefManager(p.c_str(), 1).NextId(), 10);
}

TEST_F(RecordFiles, SaveReplacesTheFileWholeOrLeavesItAlone) {
    const fs::path p = dir / "USRPRJ.DAT";
    writeDefinitions(p, {definition(1, "A")});
    const auto before = readBytes(p);
    VProjectionDefManager manager(p.c_str(), 1);
    manager.AddDefinition(new VProjectionDef(definition(0, "New")), false);

    // A target that cannot be replaced (a folder in its place) fails the save
    // and leaves no temporary file behind.
    const fs::path blocked = dir / "blocked.dat";
    fs::create_directory(blocked);
    // The inner folder makes blocked.dat non-empty, so it cannot be removed by a simple delete,
    // and its survival shows that the failed save cleared nothing away.
    fs::create_directory(blocked / "keep");
    EXPECT_FALSE(manager.Save(blocked.c_str()));
    EXPECT_TRUE(fs::is_directory(blocked / "keep"));
    EXPECT_EQ(readBytes(p), before);

    ASSERT_TRUE(manager.SaveToOwnFile());
    EXPECT_EQ(VProjectionDefManager(p.c_str(), 1).Count(), 2u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    // Only regular files are counted, so the blocked.dat folder does not matter. The one file is
    // USRPRJ.DAT; a temporary left by either save would make it 2.
    EXPECT_EQ(files, 1);
}

TEST(ProjectionDefinition, EqualityIgnoresTheBaseButNotOneUlp) {
    VProjectionDef a = definition(1, "A"), b = a;
    VProjectionDef base = definition(2, "Base");
    a.type = b.type = kProjTypeLocalGrid;
    // Each definition gets its own heap copy of the base, so the pointers differ and equality
    // cannot come from comparing them.
    a.AttachBaseDefinition(new VProjectionDef(base), true);
    b.AttachBaseDefinition(new VProjectionDef(base), true);
    EXPECT_TRUE(a == b);
    // This is the smallest double above 0. Parameters are compared exactly, so even this
    // difference makes two definitions unequal.
    b.params[3] = std::nextafter(0.0, 1.0);
    EXPECT_FALSE(a == b);
}

TEST_F(RecordFiles, LocalGridBaseLoopIsRefused) {
    const fs::path p = dir / "USRPRJ.DAT";
    VProjectionDef a = definition(1, "A"), b = definition(2, "B");
    a.type = b.type = kProjTypeLocalGrid;
    // The anchors only supply the base ids 2 and 1 that go into the records. Attaching a and b to
    // each other would close the loop in memory, and copying them into the vector below would then
    // never end.
    VProjectionDef anchorB = definition(2, "x"), anchorA = definition(1, "y");
    a.AttachBaseDefinition(&anchorB, false);
    b.AttachBaseDefinition(&anchorA, false);
    writeDefinitions(p, {a, b});
    VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
    VProjectionDef d;
    // Reading by id reports the loop 1 to 2 to 1 by returning false, whereas the manager throws
    // for the same kind of file.
    EXPECT_FALSE(d.ReadById(file, 1));
}

// Copying a definition copies its base chain: a loop would recurse without end.
TEST_F(RecordFiles, ManagerRefusesLocalGridBasesThatLoop) {
    const fs::path p = dir / "USRPRJ.DAT";
    // The shortest loop is a definition that names itself as its base.
    VProjectionDef self = definition(1, "Self");
    self.type = kProjTypeLocalGrid;
    VProjectionDef anchorSelf = definition(1, "x");
    self.AttachBaseDefinition(&anchorSelf, false);
    writeDefinitions(p, {self});
    EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidFile);

    // A longer loop, 1 to 2 to 3 to 1. No record is its own base and no pair points at each other,
    // so comparing only neighbours would not find it.
    VProjectionDef a = definition(1, "A"), b = definition(2, "B"), c = definition(3, "C");
    a.type = b.type = c.type = kProjTypeLocalGrid;
    VProjectionDef anchorA = definition(1, "x"), anchorB = definition(2, "y"), anchorC = definition(3, "z");
    a.AttachBaseDefinition(&anchorB, false);
    b.AttachBaseDefinition(&anchorC, false);
    c.AttachBaseDefinition(&anchorA, false);
    writeDefinitions(p, {a, b, c});
    EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidFile);
}

TEST_F(RecordFiles, ManagerRefusesAGeneratedDefinitionItCouldNotSaveAgain) {
    const fs::path p = dir / "USRPRJ.DAT";
    writeDefinitions(p, {definition(1, "A"), definition(2, "B")});
    {
        // The second record's flags (record offset 190) with the generated bit.
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        // The bit is patched into a finished file because Write refuses a generated definition.
        // The enclosing block closes the stream, which flushes the bytes before the manager opens
        // the file.
        f.seekp(static_cast<std::streamoff>(kProjFileHeaderSize + kProjectionDefRecordSize + 190));
        const unsigned char flags[2] = {0x00, 0x10};
        f.write(reinterpret_cast<const char*>(flags), 2);
    }
    EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidFile);
}

// A NaN unit factor loaded (only 0 stood for 1) and made every coordinate NaN.
TEST_F(RecordFiles, ManagerRefusesNumbersNoDefinitionCanHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::size_t offset;  // in the second record
        double value;
    };
    // The 14 parameters start at 78 with 8 bytes each, so the last is at 78 + 8 * 13 = 182 and
    // ends at 190, where the two flag bytes begin. The unit factor follows at 192.
    const Case cases[] = {
        {"NaN unit factor", 192, nan},       {"infinite unit factor", 192, inf},
        {"negative unit factor", 192, -1.0}, {"NaN first parameter", 78, nan},
        {"infinite last parameter", 78 + 8 * 13, -inf},
    };
    const fs::path p = dir / "USRPRJ.DAT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh file, so damage from the previous case cannot cause the
        // refusal.
        writeDefinitions(p, {definition(1, "A"), definition(2, "B")});
        putDoubleAt(p, kProjFileHeaderSize + kProjectionDefRecordSize + c.offset, c.value);
        EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidFile);
        VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
        VProjectionDef d;
        // The manager refuses the whole file, but reading by id refuses only the damaged record:
        // id 1 is still readable.
        EXPECT_FALSE(d.ReadById(file, 2));
        EXPECT_TRUE(d.ReadById(file, 1));
    }
    // A zero unit factor stands for metres, as old files wrote it.
    writeDefinitions(p, {definition(1, "A")});
    {
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(kProjFileHeaderSize + 192));
        const unsigned char zero[8] = {};
        f.write(reinterpret_cast<const char*>(zero), 8);
    }
    VProjectionDefManager loaded(p.c_str(), 1);
    ASSERT_EQ(loaded.Count(), 1u);
    EXPECT_EQ(loaded.At(0)->unitFactor, 1.0);
}

// Datum files follow the same rule: a NaN or infinite shift, rotation or
// scale, or a scale not above 0, refuses the file, and the record alone when
// read by id.
TEST_F(RecordFiles, DatumManagerRefusesNumbersNoDatumCanHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::size_t offset;  // in the second record
        double value;
    };
    // The three shifts are consecutive doubles, so dx at 76 puts dz at 76 + 16 = 92. The scale
    // just below -1 checks that the sign is tested, not only zero.
    const Case cases[] = {
        {"NaN dx", 76, nan}, {"infinite dz", 92, inf}, {"NaN rotation", 108, nan}, {"infinite scale", 124, -inf},
        {"zero scale", 124, 0.0}, {"negative scale", 124, -1.0000001},
    };
    auto datum = [](int16_t id, const char* name) {
        VDatum d;
        d.id = id;
        binrec::setField(d.name, name);
        d.ellipsoidCode = 8;
        d.dx = 1.5;
        // A scale must be above 0, so it is set here to leave the patched value as the only reason
        // for a refusal.
        d.scale = 1.0;
        return d;
    };
    const fs::path p = dir / "USRDAT.DAT";
    // A null case writes the file undamaged. The final check uses this to show that the same two
    // records load when nothing is patched.
    auto write = [&](const Case* c) {
        VDatumFileManager file(p.string(), ProjFileMode::Create);
        file.SeekPastHeader();
        datum(20, "A").Write(file.Stream());
        datum(21, "B").Write(file.Stream());
        ASSERT_TRUE(file.Commit());
        if (c) putDoubleAt(p, kProjFileHeaderSize + kDatumRecordSize + c->offset, c->value);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(&c);
        try {
            VDatumManager manager(p.c_str(), 20);
            ADD_FAILURE() << "accepted";
        } catch (const VXInvalidFile& e) {
            EXPECT_NE(e.Message().find(p.string()), std::string::npos);
            EXPECT_NE(e.Message().find("Restore"), std::string::npos);
        }
        VDatumFileManager file(p.string(), ProjFileMode::Read);
        VDatum d;
        EXPECT_FALSE(d.ReadById(file, 21));
        EXPECT_TRUE(d.ReadById(file, 20));
    }
    write(nullptr);
    VDatumManager loaded(p.c_str(), 20);
    EXPECT_EQ(loaded.Count(), 2u);
}

TEST_F(RecordFiles, ManagerRefusesALocalGridWhoseBaseIsMissing) {
    const fs::path p = dir / "USRPRJ.DAT";
    VProjectionDef base = definition(7, "Base");
    VProjectionDef grid = definition(8, "Grid");
    grid.type = kProjTypeLocalGrid;
    grid.AttachBaseDefinition(&base, false);
    writeDefinitions(p, {grid});
    // A base id with no record raises VXInvalidPtr, unlike a loop of bases, which raises
    // VXInvalidFile.
    EXPECT_THROW(VProjectionDefManager(p.c_str(), 1), VXInvalidPtr);
}

TEST_F(RecordFiles, LocalGridReadByIdBringsItsOwnBase) {
    const fs::path p = dir / "USRPRJ.DAT";
    VProjectionDef base = definition(7, "Base");
    base.datumId = 10003;
    VProjectionDef grid = definition(8, "Grid");
    grid.type = kProjTypeLocalGrid;
    grid.AttachBaseDefinition(&base, false);
    writeDefinitions(p, {base, grid});
    VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
    VProjectionDef d;
    ASSERT_TRUE(d.ReadById(file, 8));
    EXPECT_EQ(d.GetBaseDefinitionId(), 7);
    // The grid itself was given datum 10008 by definition(). Reading it replaces that with the
    // datum of its base, 10003.
    EXPECT_EQ(d.datumId, 10003);
    ASSERT_NE(d.GetBaseDefinition(), nullptr);
    EXPECT_STREQ(d.GetBaseDefinition()->name, "Base");
}

// A grid on a grid listed before its base copied the base's datum as it stood
// on file, not the one the base takes from its own base, so the datum depended
// on the order of the records and changed once saved and loaded again.
TEST_F(RecordFiles, LocalGridChainTakesTheDatumAtItsEndInAnyRecordOrder) {
    struct Case {
        const char* what;
        int16_t baseOf[3];  // base id of definitions 1, 2 and 3; 0 for none
        int16_t end;        // the definition that ends the chain
    };
    // The chains are 1 to 2 to 3, then 3 to 2 to 1, then 1 to 3 to 2. In the last one the base of
    // 1 is listed after it, while that base's own base comes before it.
    const Case cases[] = {
        {"child first", {2, 3, 0}, 3},
        {"base first", {0, 1, 2}, 1},
        {"middle last", {3, 0, 2}, 2},
    };
    const fs::path p = dir / "USRPRJ.DAT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<VProjectionDef> defs;
        for (int16_t id = 1; id <= 3; ++id) {
            VProjectionDef d = definition(id, "D");
            const int16_t baseId = c.baseOf[id - 1];
            if (baseId != 0) {
                d.type = kProjTypeLocalGrid;
                d.AttachBaseDefinition(new VProjectionDef(definition(baseId, "x")), true);
            }
            // Set after the attach, so each record carries its own datum whatever attaching does.
            // In the first case the file says 10001, 10002 and 10003, and all three definitions
            // must read as 10003.
            d.datumId = static_cast<int16_t>(10000 + id);  // what each record says on file
            defs.push_back(d);
        }
        writeDefinitions(p, defs);
        const int16_t endDatum = static_cast<int16_t>(10000 + c.end);

        VProjectionDefManager loaded(p.c_str(), 1);
        ASSERT_EQ(loaded.Count(), 3u);
        for (int16_t id = 1; id <= 3; ++id) {
            SCOPED_TRACE(id);
            VProjectionDef held;
            ASSERT_TRUE(loaded.GetById(id, &held));
            EXPECT_EQ(held.datumId, endDatum);
            // The same answer is required from a direct read by id, which follows the bases
            // through the file without a manager.
            VProjectionDefFileManager file(p.string(), ProjFileMode::Read);
            VProjectionDef read;
            ASSERT_TRUE(read.ReadById(file, id));
            EXPECT_EQ(read.datumId, endDatum);
        }
    }
}

TEST_F(RecordFiles, EllipsoidCodeIsTheRecordPosition) {
    const fs::path p = dir / "ELLIPS.DAT";
    {
        VEllipsoidFileManager file(p.string(), ProjFileMode::Create);
        for (int i = 0; i < 7; ++i) {
            VEllipsoid e;
            e.code = static_cast<int16_t>(100 + i);  // stored code is not used for lookup
            e.a = 6378000.0 + i;
            e.Write(file.Stream());
        }
        ASSERT_TRUE(file.Commit());
    }
    VEllipsoidFileManager file(p.string(), ProjFileMode::Read);
    VEllipsoid e;
    ASSERT_TRUE(file.ReadByCode(5, &e));
    EXPECT_EQ(e.a, 6378005.0);
    // Seven records have codes 0 to 6, so 7 is the first code past the end. The stored codes 100
    // to 106 play no part.
    EXPECT_FALSE(file.ReadByCode(7, &e));
    VEllipsoidManager manager(p.c_str());
    EXPECT_EQ(manager.IndexOfCode(6), 6);
    EXPECT_EQ(manager.IndexOfCode(7), -1);
}

TEST_F(RecordFiles, DatumManagerAddsBuiltInsAndNumbersNewDatums) {
    const fs::path p = dir / "USRDATUM.DAT";
    {
        VDatumFileManager file(p.string(), ProjFileMode::Create);
        for (const VDatum& d : builtInDatums()) d.Write(file.Stream());
        VDatum u1, u2, unnamed;
        u1.id = 10009;
        binrec::setField(u1.name, "User1");
        u1.scale = 1.0;
        u2.id = 10011;
        binrec::setField(u2.name, "User2");
        u2.scale = 1.0;
        unnamed.id = 10012;
        u1.Write(file.Stream());
        u2.Write(file.Stream());
        unnamed.Write(file.Stream());
        ASSERT_TRUE(file.Commit());
    }
    VDatumManager manager(p.c_str(), 10001);
    // The built-in datums are also in the file but are counted once, and the record without a name
    // is left out.
    ASSERT_EQ(manager.Count(), 10u);
    EXPECT_EQ(manager.At(0).id, 10001);
    // Unlike the definitions, which continue after the highest id, datums take the first gap:
    // 10009 and 10011 are used, so 10010 is next.
    EXPECT_EQ(manager.NextFreeId(), 10010);
    manager.AddDatum(new VDatum);
    // The new datum is inserted in id order, not appended: it takes index 9 and moves 10011 to
    // index 10.
    EXPECT_EQ(manager.At(9).id, 10010);
    EXPECT_EQ(manager.At(10).id, 10011);

    VDatumManager userOnly(p.c_str(), 1001);
    EXPECT_EQ(userOnly.Count(), 2u);
    EXPECT_EQ(VDatumManager().NextFreeId(), 29);

    VDatum nad83, wgs84;
    ASSERT_TRUE(manager.GetById(10002, &nad83));
    ASSERT_TRUE(manager.GetById(10008, &wgs84));
    EXPECT_TRUE(nad83.IsEquivalent(wgs84));
    // A shift of 2e-7 in dx alone is already enough to end the equivalence, although differing ids
    // and names did not prevent it.
    wgs84.dx += 2e-7;
    EXPECT_FALSE(nad83.IsEquivalent(wgs84));
}

}  // namespace

// A record file held in memory reads as the same file on disk: the same
// records, the same refusals, and what a manager writes reads back.
TEST_F(RecordFiles, FileInMemoryReadsAsOnDisk) {
    const fs::path p = dir / "PRJDEFS.DAT";
    writeDefinitions(p, {definition(1, "One"), definition(2, "Two"), definition(5, "Five")});
    const std::vector<unsigned char> bytes = readBytes(p);
    const std::string image(bytes.begin(), bytes.end());

    VProjectionDefFileManager inMemory("PRJDEFS.DAT", image);
    const VProjectionDefManager fromMemory(inMemory, 1);
    const VProjectionDefManager fromDisk(p.c_str(), 1);
    ASSERT_EQ(fromMemory.Count(), 3u);
    ASSERT_EQ(fromMemory.Count(), fromDisk.Count());
    for (std::size_t i = 0; i < fromDisk.Count(); ++i) EXPECT_TRUE(*fromMemory.At(i) == *fromDisk.At(i));
    EXPECT_EQ(fromMemory.GetLastId(), 5);

    VProjectionDefFileManager written("COPY.DAT", ProjFileMode::Create);
    ASSERT_TRUE(fromMemory.Write(written));
    // The comparison covers the whole image, header included, so writing the loaded records must
    // reproduce the file byte for byte. Nothing is committed; the result is taken from memory.
    EXPECT_EQ(written.Image(), image);

    const std::vector<unsigned char> old = header(20, 2, 0);
    // The revision is checked as soon as the file manager is constructed, before any record
    // manager is involved.
    EXPECT_THROW(VProjectionDefFileManager("OLD.DAT", std::string(old.begin(), old.end())), VXInvalidHeaderRevision);
    VEllipsoidFileManager foreign("FOREIGN.DAT", image);
    // A foreign type passes the file manager's constructor and is refused only here. The braces
    // matter: with parentheses the statement would declare a new variable called foreign instead
    // of passing the existing one.
    EXPECT_THROW(VEllipsoidManager{foreign}, VXInvalidFile);
}
