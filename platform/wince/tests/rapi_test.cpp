// The stand-in device's remote calls: cursors over a database, the device's
// files and its paths.

#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/wince/rapi.h"
#include "testsupport/realdata.h"

using namespace wince;
namespace fs = std::filesystem;

namespace {

// Tests the remote file and database calls against a temporary folder that plays the device. One
// fixture points the environment at that folder; a second builds on it by mounting a volume,
// creating a database with two sort orders and adding four records. The database tests then work
// through a shared cursor sorted by number, so every read or seek leaves a position that the next
// step depends on. Two of them release the volume halfway and mount it again to see what reached
// the disk.
constexpr CEPROPID kRapiNumber = 0x00020012;
constexpr CEPROPID kRapiName = 0x0009001F;
// The low word of an id goes with the union member used here: 0x0012 with uiVal, 0x001F with
// lpwstr, 0x0041 with blob.
constexpr CEPROPID kBlob = 0x00060041;

// Gives a test its own device image. The folder is also written directly through host file
// streams, which shows the calls what the device holds.
class Device : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root has to be set before the first device call, since device paths resolve against
        // it.
        env_.Set("ORBELLE_HANDHELD_ROOT", dir_.path().c_str());
        // Output streams do not create folders, so Jobs must exist before a test writes files into
        // it.
        fs::create_directories(dir_.path() / "Jobs");
    }
    testsupport::TempDir dir_;
    // Declared after dir_, so it is destroyed first, while the folder it names still exists.
    ostest::ScopedEnv env_;
};

// A volume "\Jobs\v.vol" with a database of (number, name) records.
class Database : public Device {
protected:
    void SetUp() override
    {
        // Must run first: the mount below needs the root and the Jobs folder.
        Device::SetUp();
        ASSERT_TRUE(CeMountDBVol(&volume_, u"\\Jobs\\v.vol", CREATE_NEW));
        CEDBASEINFO info{};
        info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC;
        // Four units are three letters and the terminating zero.
        std::char_traits<char16_t>::copy(info.szDbaseName, u"Job", 4);
        info.dwDbaseType = 1234;
        info.wNumSortOrder = 2;
        info.rgSortSpecs[0] = {kRapiNumber, 0};
        info.rgSortSpecs[1] = {kRapiName, 0};
        db_ = CeCreateDatabaseEx(&volume_, &info);
        ASSERT_NE(db_, 0u);
        // Opened before the records are added because Add writes through this cursor.
        byNumber_ = Open(kRapiNumber);
        // The records get ids 2, 3, 4 and 5 in this order. Sorted by number they stand as 3 (a), 5
        // (b), 4 (no name), 2 (c); the expected values in the tests rest on this.
        const std::pair<uint16_t, const char16_t*> rows[] = {{3, u"c"}, {1, u"a"}, {2, nullptr}, {1, u"b"}};
        for (auto [number, name] : rows)
            Add(number, name);
    }
    // Some tests call this themselves in midstream. They then mount the volume and open byNumber_
    // again, so that the fixture's own call has something to release.
    void TearDown() override
    {
        CeCloseHandle(byNumber_);
        CeUnmountDBVol(&volume_);
    }
    HANDLE Open(CEPROPID sort, DWORD flags = CEDB_AUTOINCREMENT)
    {
        // The call takes a pointer it may write through, so it gets a copy and db_ stays
        // unchanged.
        CEOID oid = db_;
        return CeOpenDatabaseEx(&volume_, &oid, nullptr, sort, flags, nullptr);
    }
    CEOID Add(uint16_t number, const char16_t* name)
    {
        CEPROPVAL p[2] = {};
        p[0].propid = kRapiNumber;
        p[0].val.uiVal = number;
        p[1].propid = kRapiName;
        p[1].val.lpwstr = const_cast<char16_t*>(name);
        // A null name passes a count of 1, so the second entry is ignored and the record has no
        // name property at all, rather than an empty one.
        return CeWriteRecordProps(byNumber_, 0, name ? 2 : 1, p);
    }
    // The name at the cursor ("-" for none, "end" past the last), read on.
    std::u16string ReadName(HANDLE cursor)
    {
        // Starting from null lets the read allocate the block itself, which is why no size is
        // passed.
        uint8_t* buffer = nullptr;
        WORD count = 1;
        const CEPROPID id = kRapiName;
        std::u16string name;
        if (CeReadRecordProps(cursor, CEDB_ALLOWREALLOC, &count, &id, &buffer, nullptr) == 0) {
            name = CeGetLastError() == ERROR_NO_MORE_ITEMS ? u"end" : u"fail";
        } else {
            const auto* v = reinterpret_cast<const CEPROPVAL*>(buffer);
            // The flag is tested first because a missing property has no text to point at. The
            // text is copied into `name` before the block that holds it is freed.
            name = (v->wFlags & CEDB_PROPNOTFOUND) ? u"-" : v->val.lpwstr;
        }
        LocalFree(buffer);
        return name;
    }
    CEGUID volume_ = InvalidVolume();
    CEOID db_ = 0;
    HANDLE byNumber_ = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(Database, CursorsWalkInTheirSortOrderAndStepOnWithEachRead)
{
    HANDLE byName = Open(kRapiName);
    std::u16string walk;
    for (std::u16string n = ReadName(byName); n != u"end"; n = ReadName(byName))
        walk += n + u",";
    EXPECT_EQ(walk, u"a,b,c,-,");  // the record without a name last
    // `walk` is not cleared, so the next expected string begins with the four names of the first
    // walk.
    for (std::u16string n = ReadName(byNumber_); n != u"end"; n = ReadName(byNumber_))
        walk += n + u",";
    EXPECT_EQ(walk, u"a,b,c,-,a,b,-,c,");  // equal numbers in the order they were added
    CeCloseHandle(byName);

    // The rows run in sequence on one cursor, and the read after each seek moves it on by one. For
    // example, END 3 lands on a and the read leaves the cursor at b; BEGINNING 4 is past the last
    // of four records, fails and keeps the position, so the read gives b.
    const struct {
        DWORD type;
        intptr_t value;
        CEOID oid;  // 0: the seek fails with ERROR_SEEK
        const char16_t* then;
    } seeks[] = {
        {CEDB_SEEK_BEGINNING, 1, 5, u"b"}, {CEDB_SEEK_CURRENT, -1, 5, u"b"}, {CEDB_SEEK_END, 0, 2, u"c"},
        {CEDB_SEEK_END, 3, 3, u"a"},       {CEDB_SEEK_BEGINNING, 4, 0, u"b"}, {CEDB_SEEK_CURRENT, -9, 0, u"-"},
        {CEDB_SEEK_CEOID, 4, 4, u"-"},     {CEDB_SEEK_CEOID, 99, 0, u"c"},
    };
    for (const auto& s : seeks) {
        const CEOID oid = CeSeekDatabase(byNumber_, s.type, s.value, nullptr);
        EXPECT_EQ(oid, s.oid) << s.type << " " << s.value;
        if (!oid) {
            EXPECT_EQ(CeGetLastError(), ERROR_SEEK);
        }
        EXPECT_EQ(ReadName(byNumber_), s.then) << s.type << " " << s.value;
    }
}

TEST_F(Database, ValueSeeksFindTheFirstAndThenTheNextEqual)
{
    CEPROPVAL key{};
    key.propid = kRapiNumber;
    key.val.uiVal = 1;
    const auto value = reinterpret_cast<intptr_t>(&key);
    EXPECT_EQ(CeSeekDatabase(byNumber_, CEDB_SEEK_VALUEFIRSTEQUAL, value, nullptr), 3u);
    EXPECT_EQ(ReadName(byNumber_), u"a");
    // The read has already moved the cursor onto record 5. The search starts after the record last
    // read, 3, and not after the cursor's position, or it would miss 5.
    EXPECT_EQ(CeSeekDatabase(byNumber_, CEDB_SEEK_VALUENEXTEQUAL, value, nullptr), 5u);
    EXPECT_EQ(ReadName(byNumber_), u"b");
    EXPECT_EQ(CeSeekDatabase(byNumber_, CEDB_SEEK_VALUENEXTEQUAL, value, nullptr), 0u);
    EXPECT_EQ(CeGetLastError(), ERROR_SEEK);
    // Without stepping on, the next equal is the one after the record sought.
    HANDLE still = Open(kRapiNumber, 0);
    EXPECT_EQ(CeSeekDatabase(still, CEDB_SEEK_VALUEFIRSTEQUAL, value, nullptr), 3u);
    EXPECT_EQ(CeSeekDatabase(still, CEDB_SEEK_VALUENEXTEQUAL, value, nullptr), 5u);
    key.val.uiVal = 7;
    EXPECT_EQ(CeSeekDatabase(still, CEDB_SEEK_VALUEFIRSTEQUAL, value, nullptr), 0u);
    // The cursor is sorted by number, so a name key is refused as a bad parameter instead of
    // reported as not found.
    key.propid = kRapiName;
    EXPECT_EQ(CeSeekDatabase(still, CEDB_SEEK_VALUEFIRSTEQUAL, value, nullptr), 0u);
    EXPECT_EQ(CeGetLastError(), ERROR_INVALID_PARAMETER);  // not the cursor's sort
    CeCloseHandle(still);
}

TEST_F(Database, WritesMergePropertiesRemoveDeletedOnesAndSurviveUnmounting)
{
    CEPROPVAL change[2] = {};
    change[0].propid = kRapiName;
    change[0].wFlags = CEDB_PROPDELETE;
    uint8_t blob[3] = {1, 2, 3};
    change[1].propid = kBlob;
    change[1].val.blob = {3, blob};
    // One write does both: it removes the name and adds the blob, while the number, which is not
    // listed, stays.
    EXPECT_EQ(CeWriteRecordProps(byNumber_, 2, 2, change), 2u);
    CEPROPVAL bad{};
    bad.propid = 0x00070099;  // no such value type
    EXPECT_EQ(CeWriteRecordProps(byNumber_, 2, 1, &bad), 0u);
    EXPECT_EQ(CeWriteRecordProps(byNumber_, 77, 1, change), 0u);
    // Unmounting saves the volume, so what follows is read back from the file.
    TearDown();

    // The changed case must still find the same file.
    ASSERT_TRUE(CeMountDBVol(&volume_, u"\\jobs\\V.VOL", OPEN_EXISTING));
    byNumber_ = Open(kRapiNumber);
    // A new cursor would start at record 3, the lowest number, so record 2 has to be sought.
    ASSERT_EQ(CeSeekDatabase(byNumber_, CEDB_SEEK_CEOID, 2, nullptr), 2u);
    uint8_t* buffer = nullptr;
    WORD count = 0;
    ASSERT_EQ(CeReadRecordProps(byNumber_, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, nullptr), 2u);
    ASSERT_EQ(count, 2);
    const auto* v = reinterpret_cast<const CEPROPVAL*>(buffer);
    EXPECT_EQ(v[0].propid, kRapiNumber);
    EXPECT_EQ(v[0].val.uiVal, 3);
    EXPECT_EQ(v[1].propid, kBlob);
    ASSERT_EQ(v[1].val.blob.dwCount, 3u);
    EXPECT_EQ(v[1].val.blob.lpb[2], 3);
    LocalFree(buffer);
    // Ids 2 to 5 are taken, and the two refused writes used none up.
    EXPECT_EQ(Add(9, u"z"), 6u);  // object ids go on from where they were
}

TEST_F(Database, VolumesMountOnceCreateNewRefusesAndDamageIsReported)
{
    CEGUID again = InvalidVolume();
    ASSERT_TRUE(CeMountDBVol(&again, u"\\Jobs\\v.vol", OPEN_EXISTING));
    EXPECT_EQ(again.Data1, volume_.Data1);
    // Gives back the second mount, so that the TearDown below really releases the volume.
    EXPECT_TRUE(CeUnmountDBVol(&again));
    // Refused while volume_ still has the same file mounted.
    EXPECT_FALSE(CeMountDBVol(&again, u"\\Jobs\\v.vol", CREATE_ALWAYS));
    TearDown();
    EXPECT_FALSE(CeMountDBVol(&again, u"\\Jobs\\v.vol", CREATE_NEW));
    EXPECT_EQ(CeGetLastError(), ERROR_FILE_EXISTS);
    // The unnamed stream is closed at the end of this statement, so the nine bytes are on disk
    // before the mount reads them.
    std::ofstream(dir_.path() / "Jobs" / "bad.vol") << "ORBCEVOL\x01";
    EXPECT_FALSE(CeMountDBVol(&again, u"\\Jobs\\bad.vol", OPEN_EXISTING));
    EXPECT_EQ(CeGetLastError(), ERROR_BAD_FORMAT);
    EXPECT_FALSE(CeMountDBVol(&again, u"\\Jobs\\none.vol", OPEN_EXISTING));
    EXPECT_EQ(CeGetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(CeMountDBVol(&volume_, u"\\Jobs\\v.vol", OPEN_EXISTING));
    byNumber_ = Open(kRapiNumber);
}

TEST_F(Device, FilesAreListedReadInChunksAndKeepTheirAttributes)
{
    // The values wrap every 256 bytes, so the content includes zeros and line ends; a read that
    // treated it as text would show up in the comparison.
    std::string bytes(2500, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i);
    std::ofstream(dir_.path() / "Jobs" / "JOB1.sta.bak", std::ios::binary) << bytes;
    std::ofstream(dir_.path() / "Jobs" / "a.sta") << "x";
    fs::create_directories(dir_.path() / "Jobs" / "Sub.sta");

    DWORD count = 0;
    CE_FIND_DATA* found = nullptr;
    ASSERT_TRUE(CeFindAllFiles(u"\\JOBS\\*.STA", FAF_NAME | FAF_ATTRIBUTES, &count, &found));
    // JOB1.sta.bak is left out because the pattern must match the whole name.
    ASSERT_EQ(count, 2u);
    // Matching ignores case but sorting does not: 'S' (0x53) comes before 'a' (0x61).
    EXPECT_EQ(std::u16string(found[0].cFileName), u"Sub.sta");
    EXPECT_EQ(found[0].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::u16string(found[1].cFileName), u"a.sta");
    EXPECT_EQ(found[1].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    CeRapiFreeBuffer(found);
    EXPECT_FALSE(CeFindAllFiles(u"\\Nothing\\*", FAF_NAME, &count, &found));

    HANDLE file = CeCreateFile(u"\\Jobs\\job1.STA.bak", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<DWORD> reads;
    std::string copy;
    char buffer[1000];
    // Starts at 1 only to enter the loop. The end of the file is a successful read of 0 bytes, so
    // 2500 bytes take four reads.
    for (DWORD n = 1; n != 0;) {
        ASSERT_TRUE(CeReadFile(file, buffer, sizeof buffer, &n, nullptr));
        reads.push_back(n);
        copy.append(buffer, n);
    }
    EXPECT_EQ(reads, (std::vector<DWORD>{1000, 1000, 500, 0}));
    EXPECT_EQ(copy, bytes);
    EXPECT_TRUE(CeCloseHandle(file));
    EXPECT_FALSE(CeCloseHandle(file));

    ASSERT_TRUE(CeSetFileAttributes(u"\\Jobs\\a.sta", FILE_ATTRIBUTE_READONLY));
    // The value set replaces the default ARCHIVE instead of being added to it.
    EXPECT_EQ(CeGetFileAttributes(u"\\Jobs\\A.STA"), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CeMoveFile(u"\\Jobs\\a.sta", u"\\Jobs\\b.sta"));
    // Attributes follow the file to its new name, and the old name reports it missing.
    EXPECT_EQ(CeGetFileAttributes(u"\\Jobs\\b.sta"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CeGetFileAttributes(u"\\Jobs\\a.sta"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(CeMoveFile(u"\\Jobs\\b.sta", u"\\Jobs\\JOB1.sta.bak"));
    EXPECT_EQ(CeGetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(Device, PathsNeverLeaveTheDeviceImage)
{
    // A real file beside the image makes the refusals meaningful: without it, a path that got out
    // would also fail, as merely missing.
    std::ofstream(dir_.path().parent_path() / "outside.txt") << "secret";
    for (const char16_t* path : {u"\\..\\outside.txt", u"\\Jobs\\..\\..\\outside.txt", u"..\\outside.txt"}) {
        EXPECT_TRUE(HostPathOf(path).empty());
        EXPECT_EQ(CeGetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(CeCreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    }
    // It lies outside the temporary folder, so it has to be removed by hand.
    fs::remove(dir_.path().parent_path() / "outside.txt");
    // An existing folder takes its spelling from the disk, while the missing last part is kept as
    // given.
    EXPECT_EQ(HostPathOf(u"\\jobs\\x"), dir_.path() / "Jobs" / "x");
}

TEST(DeviceConnection, ReportsWhetherTheDeviceImageExists)
{
    testsupport::TempDir dir;
    ostest::ScopedEnv env;
    for (bool present : {true, false}) {
        env.Set("ORBELLE_HANDHELD_ROOT", (present ? dir.path() : dir.path() / "absent").c_str());
        RAPIINIT init{12, nullptr, E_FAIL};
        // The call itself succeeds even with no device; the absence shows only in hrRapiInit, and
        // the event is signalled either way.
        ASSERT_EQ(CeRapiInitEx(&init), S_OK);
        EXPECT_EQ(WaitForSingleObject(init.heRapiInit, 2000), WAIT_OBJECT_0);
        EXPECT_EQ(init.hrRapiInit, present ? S_OK : E_FAIL);
        CeRapiUninit();
        // CeRapiUninit closed the event, so waiting on the old handle fails instead of timing out.
        EXPECT_EQ(WaitForSingleObject(init.heRapiInit, 0), WAIT_FAILED);
    }
}
