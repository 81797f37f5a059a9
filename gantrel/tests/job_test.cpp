// The job on the device: a new volume, opening, finding and walking records,
// the automatic point id and renaming.

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "gantrel/job.h"
#include "gantrel/tests/jobfixture.h"
#include "gantrel/tests/rawdevice.h"

using namespace gantrel;
using namespace gantreltest;
namespace fs = std::filesystem;

namespace {

// Used as B(text).Get() inside a call: the temporary lives to the end of the full expression, so
// the pointer must not be kept beyond it.
com::Bstr B(const std::u16string& text) { return com::Bstr::Copy(text); }

// The three properties the raw records here start from; a test appends what else its record needs,
// such as a text or a point id.
std::vector<RawProp> Common(int type, int sequence, int state)
{
    return {{prop::kRecordType, type}, {prop::kSequence, sequence}, {prop::kState, state}};
}

// Returns a pointer into `record`, valid as long as that vector is unchanged, or null if the
// property is absent.
const RawProp* FindProp(const std::vector<RawProp>& record, wince::CEPROPID id)
{
    for (const RawProp& p : record)
        if (p.id == id)
            return &p;
    return nullptr;
}

}  // namespace

TEST(Job, ANewVolumeHoldsOnlyTheJobRecordAndWalksEmpty)
{
    // Declared ahead of the job so that it is destroyed after it: the handheld's folder and clock
    // outlive the job that uses them.
    Device device;
    auto job = NewJob();
    ASSERT_EQ(job->CreateJob(B(kSamplePath).Get()), S_OK);
    com::Ptr<IUnknown> first;
    // The job record is not part of the walk, so an empty job answers with success and a null
    // record.
    EXPECT_EQ(job->First(first.Out()), S_OK);
    EXPECT_FALSE(first);
    job->CloseJob();

    const auto records = ReadRawRecords(kSamplePath);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(FindProp(records[0], prop::kRecordType)->number, 1);
    EXPECT_EQ(FindProp(records[0], prop::kSequence)->number, 0);
    EXPECT_EQ(FindProp(records[0], prop::kAutoPtId)->text, u"1000");
    // The length is given because the value contains zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(FindProp(records[0], prop::kFixedFields)->bytes, std::string("\x01\0\0\0\0\0\0\0", 8));
}

TEST(Job, CreateRefusesAJobThatExists)
{
    Device device;
    MakeSampleJob(device.clock(), kSamplePath);
    // The count taken before and after shows that the refused call did not empty or extend the
    // existing job.
    const auto before = ReadRawRecords(kSamplePath).size();
    auto job = NewJob();
    EXPECT_EQ(job->CreateJob(B(kSamplePath).Get()), E_FAIL);
    EXPECT_EQ(ReadRawRecords(kSamplePath).size(), before);
}

// The database is built by hand with the job type but the name "Old", so opening can succeed only
// if it goes by something other than the name.
TEST(Job, OpenAdoptsAJobDatabaseOfAnotherNameAndRenamesIt)
{
    Device device;
    wince::CEGUID volume = wince::InvalidVolume();
    ASSERT_TRUE(wince::CeMountDBVol(&volume, kSamplePath, wince::CREATE_NEW));
    wince::CEDBASEINFO info{};
    info.dwFlags = wince::CEDB_VALIDNAME | wince::CEDB_VALIDTYPE | wince::CEDB_VALIDSORTSPEC;
    // Four units: the three letters and the terminator.
    std::char_traits<char16_t>::copy(info.szDbaseName, u"Old", 4);
    info.dwDbaseType = kJobDatabaseType;
    info.wNumSortOrder = 2;
    info.rgSortSpecs[0] = {prop::kSequence, 0};
    info.rgSortSpecs[1] = {prop::kPointId, 0};
    ASSERT_NE(wince::CeCreateDatabaseEx(&volume, &info), 0u);
    ASSERT_TRUE(wince::CeUnmountDBVol(&volume));

    auto job = NewJob();
    EXPECT_EQ(job->OpenJob(B(kSamplePath).Get()), S_OK);
    job->CloseJob();
    EXPECT_TRUE(ReadRawRecords(kSamplePath).empty());  // found under "Job" now
}

TEST(Job, OpenRefusesAVolumeWhoseFirstRecordIsNotTheJobRecord)
{
    const struct {
        // Becomes the record with the lowest sequence number. A note there gives E_INVALIDARG,
        // type 2, which CreateRecord refuses too, gives E_NOTIMPL, and a record without a type
        // gives E_FAIL.
        std::vector<RawProp> first;
        HRESULT result;
    } cases[] = {
        {{{prop::kRecordType, kNote}, {prop::kSequence, 0}}, E_INVALIDARG},
        {{{prop::kRecordType, 2}, {prop::kSequence, 0}}, E_NOTIMPL},
        {{{prop::kSequence, 0}}, E_FAIL},
    };
    for (const auto& c : cases) {
        // A new handheld for each case, so CreateJob does not meet the file of the case before.
        Device device;
        {
            // The inner block drops this job before the raw functions work on the same volume.
            auto job = NewJob();
            ASSERT_EQ(job->CreateJob(B(kSamplePath).Get()), S_OK);
        }
        // Sorted by sequence number, equal numbers keep their order: the
        // record goes first once the job record is renumbered.
        AddRawRecord(kSamplePath, c.first);
        auto records = ReadRawRecords(kSamplePath);
        ASSERT_EQ(records.size(), 2u);
        auto job = NewJob();
        wince::CEGUID volume = wince::InvalidVolume();
        ASSERT_TRUE(wince::CeMountDBVol(&volume, kSamplePath, wince::OPEN_EXISTING));
        wince::CEOID db = 0;
        // With the object id at zero the database is looked up by its name.
        auto cursor = wince::CeOpenDatabaseEx(&volume, &db, u"Job", 0, 0, nullptr);
        wince::CEPROPVAL renumber{};
        renumber.propid = prop::kSequence;
        renumber.val.uiVal = 1;
        ASSERT_NE(wince::CeWriteRecordProps(cursor, 2, 1, &renumber), 0u);  // the job record is object 2
        wince::CeCloseHandle(cursor);
        wince::CeUnmountDBVol(&volume);
        EXPECT_EQ(job->OpenJob(B(kSamplePath).Get()), c.result);
    }
}

TEST(Job, CreateRecordRefusesTypesWithoutAClass)
{
    Device device;
    auto job = NewJob();
    ASSERT_EQ(job->CreateJob(B(kSamplePath).Get()), S_OK);
    // Type 1 is the job record itself, which CreateJob writes; the others have no record class
    // either.
    for (int32_t type : {0, 1, 2, 12, -1}) {
        com::Ptr<IUnknown> record;
        EXPECT_EQ(job->CreateRecord(type, record.Out()), E_NOTIMPL) << type;
    }
    // A type that can be created, so the null pointer alone accounts for the error.
    EXPECT_EQ(job->CreateRecord(kNote, nullptr), E_INVALIDARG);
}

// Several records may share a number. For 5, with states 3, 2, 4, the note of state 2 wins
// although another follows it; for 6, with states 3 and 4, neither state is preferred and the last
// one is taken. A number nobody has is a success with a null record, while zero and negative
// numbers are refused.
TEST(Job, FindBySequencePrefersStateOneOrTwoAndElseTakesTheLast)
{
    Device device;
    {
        auto job = NewJob();
        ASSERT_EQ(job->CreateJob(B(kSamplePath).Get()), S_OK);
    }
    // Three notes numbered 5 (states 3, 2, 4) and two numbered 6 (states 3, 4).
    const std::pair<int, int> notes[] = {{5, 3}, {5, 2}, {5, 4}, {6, 3}, {6, 4}};
    for (auto [sequence, state] : notes) {
        auto p = Common(kNote, sequence, state);
        // The text repeats the state, so it tells which of the equally numbered notes was found.
        p.push_back({prop::kNoteText, 0, u"state " + com::Utf8ToWide(std::to_string(state))});
        AddRawRecord(kSamplePath, p);
    }
    auto job = NewJob();
    ASSERT_EQ(job->OpenJob(B(kSamplePath).Get()), S_OK);
    const struct {
        int16_t sequence;
        HRESULT result;
        const char16_t* text;  // null: no record
    } cases[] = {{5, S_OK, u"state 2"}, {6, S_OK, u"state 4"}, {7, S_OK, nullptr}, {0, E_INVALIDARG, nullptr},
                 {-3, E_INVALIDARG, nullptr}};
    for (const auto& c : cases) {
        IUnknown* found = nullptr;
        EXPECT_EQ(job->FindBySequence(c.sequence, &found), c.result) << c.sequence;
        // Adopt takes over the reference FindBySequence handed out, without adding one. The cast
        // without QueryInterface holds because the records stored here are all notes.
        auto record = com::Ptr<IPellionNote>::Adopt(static_cast<IPellionNote*>(found));
        ASSERT_EQ(record.Get() != nullptr, c.text != nullptr) << c.sequence;
        if (record) {
            com::Bstr text;
            record->GetText(text.Out());
            EXPECT_EQ(text.View(), c.text);
        }
    }
}

TEST(Job, ANewRecordOfAReopenedJobTakesTheNextFreeNumberWhateverWasRead)
{
    Device device;
    MakeSampleJob(device.clock(), kSamplePath);
    auto job = NewJob();
    ASSERT_EQ(job->OpenJob(B(kSamplePath).Get()), S_OK);
    com::Ptr<IUnknown> record;
    int walked = 0;
    // The walk ends with a success code and a null record, so both conditions are needed: the
    // result alone would not stop the loop at the end.
    for (HRESULT hr = job->First(record.Out()); SUCCEEDED(hr) && record; hr = job->Next(record.Out()))
        ++walked;
    EXPECT_EQ(walked, 9);
    auto note = NewRecord<IPellionNote>(job.Get(), kNote);
    int16_t sequence = 0;
    note->GetSequence(&sequence);
    // The sample's records are numbered 1 to 9, and the walk has run past the last of them. The
    // new note has to get 10 wherever the reading stopped.
    EXPECT_EQ(sequence, 10);
}

TEST(Job, WalksAndFindsByType)
{
    Device device;
    MakeSampleJob(device.clock(), kSamplePath);
    auto job = NewJob();
    ASSERT_EQ(job->OpenJob(B(kSamplePath).Get()), S_OK);
    com::Ptr<IUnknown> r;
    ASSERT_EQ(job->Last(r.Out()), S_OK);
    EXPECT_EQ(SequenceOf(r.Get()), 9);
    // Record 9 is the sample's one time offset, so this search and Last meet at the same record.
    ASSERT_EQ(job->GetTimeOffset(r.Out()), S_OK);
    EXPECT_EQ(SequenceOf(r.Get()), 9);
    ASSERT_EQ(job->FindReceiver(com::Bstr::Copy(u"0012").Get(), r.Out()), S_OK);
    EXPECT_EQ(SequenceOf(r.Get()), 2);
    // An unknown serial number is no error; it also clears the receiver left in `r` by the search
    // before.
    ASSERT_EQ(job->FindReceiver(com::Bstr::Copy(u"0013").Get(), r.Out()), S_OK);
    EXPECT_FALSE(r);
    // Starts at neither of the two answers, so a call that wrote nothing would show.
    int32_t exists = -1;
    EXPECT_EQ(job->PointIdExists(com::Bstr::Copy(u"1000").Get(), &exists), S_OK);
    EXPECT_EQ(exists, 1);
    // "1001" is the next automatic id of the sample job, but no observation carries it yet.
    EXPECT_EQ(job->PointIdExists(com::Bstr::Copy(u"1001").Get(), &exists), S_OK);
    EXPECT_EQ(exists, 0);
}

// The number at the end of the id is counted up with its width kept: "A0099" gives "A0100", "999"
// grows to "1000", and "B" without a number gets a 1. Ids already stored are passed over, so 1000
// with 1000 and 1001 taken gives 1002. Twenty nines exceed a 64-bit integer and still have to
// carry correctly. A failed advance leaves the id as it was.
TEST(Job, AdvanceAutoPtIdFindsTheNextFreeId)
{
    const struct {
        const char16_t* start;
        int16_t limit;
        std::vector<std::u16string> stored;
        HRESULT result;
        const char16_t* next;
    } cases[] = {
        {u"A0099", 0, {}, S_OK, u"A0100"},
        {u"999", 0, {}, S_OK, u"1000"},
        {u"B", 0, {}, S_OK, u"B1"},
        {u"1000", 0, {u"1000", u"1001"}, S_OK, u"1002"},
        {u"9999", 5, {}, E_FAIL, u"9999"},
        {u"P9999", 5, {}, S_OK, u"P10000"},
        {u"99999999999999999999", 0, {}, S_OK, u"100000000000000000000"},
    };
    for (const auto& c : cases) {
        Device device;
        PellionJob* job = PellionJob::Create();
        ASSERT_EQ(job->CreateJob(B(kSamplePath).Get()), S_OK);
        for (size_t i = 0; i < c.stored.size(); ++i) {
            // Written past the open job, so the search for a free id has to see records this job
            // object did not create.
            auto p = Common(kGpsPointObservation, static_cast<int>(10 + i), 0);
            p.push_back({prop::kPointId, 0, c.stored[i]});
            AddRawRecord(kSamplePath, p);
        }
        job->PutAutoPtId(B(c.start).Get());
        job->PutAutoPtIdLength(c.limit);
        EXPECT_EQ(job->AdvanceAutoPtId(), c.result) << com::WideToUtf8(c.start);
        EXPECT_EQ(job->AutoPtId(), c.next);
        job->Release();
    }
}

TEST(Job, RenameMovesTheJobOnTheDeviceAndKeepsItOpenWhenTheNameIsTaken)
{
    Device device;
    MakeSampleJob(device.clock(), kSamplePath);
    MakeSampleJob(device.clock(), u"\\My Documents\\Travek Pellion\\JOB2.sta");
    auto job = NewJob();
    ASSERT_EQ(job->OpenJob(B(kSamplePath).Get()), S_OK);
    // A mounted volume cannot be moved, so renaming has to let go of the job first; after a
    // refusal the old file must be opened again.
    EXPECT_EQ(job->RenameJob(B(u"\\My Documents\\Travek Pellion\\JOB2.sta").Get()), E_ACCESSDENIED);
    com::Ptr<IUnknown> r;
    EXPECT_EQ(job->Last(r.Out()), S_OK);
    EXPECT_TRUE(r);  // the old job is open again

    EXPECT_EQ(job->RenameJob(B(u"\\My Documents\\Travek Pellion\\JOB3.sta").Get()), S_OK);
    EXPECT_FALSE(fs::exists(device.JobFolder() / "JOB1.sta"));
    EXPECT_TRUE(fs::exists(device.JobFolder() / "JOB3.sta"));
    // After a successful rename the same object goes on with the moved job, with no new OpenJob.
    EXPECT_EQ(job->Last(r.Out()), S_OK);
    EXPECT_TRUE(r);
}

TEST(Job, AFailedOpenLetsGoOfItsVolumeAtTheNextOpen)
{
    Device device;
    MakeSampleJob(device.clock(), kSamplePath);
    const char16_t* empty = u"\\My Documents\\Travek Pellion\\EMPTY.sta";
    wince::CEGUID volume = wince::InvalidVolume();
    ASSERT_TRUE(wince::CeMountDBVol(&volume, empty, wince::CREATE_NEW));  // a volume without a job database
    ASSERT_TRUE(wince::CeUnmountDBVol(&volume));

    auto job = NewJob();
    // The volume exists and mounts, but has no job database, so the open fails after the mount and
    // may leave it behind.
    EXPECT_EQ(job->OpenJob(B(empty).Get()), E_FAIL);
    EXPECT_EQ(job->OpenJob(B(kSamplePath).Get()), S_OK);
    // A mounted volume cannot be moved: this one is no longer mounted.
    EXPECT_TRUE(wince::CeMoveFile(empty, u"\\My Documents\\Travek Pellion\\EMPTY2.sta"));
}
