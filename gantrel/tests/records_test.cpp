// The record classes: their stored form (blob layouts, zero gaps, lengths
// checked when read) and the behaviour of their links and times.

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "gantrel/job.h"
#include "gantrel/tests/jobfixture.h"
#include "gantrel/tests/rawdevice.h"

using namespace gantrel;
using namespace gantreltest;

namespace {

com::Bstr RecordBstr(const std::u16string& text) { return com::Bstr::Copy(text); }

// The stored properties of the record numbered `sequence`.
std::vector<RawProp> Stored(int sequence)
{
    // Mounts the volume and reads all of it on each call; the tests close the job first. An
    // unknown number gives an empty list, in which FindRecordProp finds nothing.
    for (auto& record : ReadRawRecords(kSamplePath))
        for (const RawProp& p : record)
            if (p.id == prop::kSequence && p.number == sequence)
                return record;
    return {};
}

// The pointer leads into `record`. Called on the temporary from Stored, it is good only to the end
// of that statement, so the tests copy the bytes out at once.
const RawProp* FindRecordProp(const std::vector<RawProp>& record, wince::CEPROPID id)
{
    for (const RawProp& p : record)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Starts each test with an open job that has no records but its own, so the first record created
// is number 1. The job is declared after the device and is therefore released while the device
// still exists.
class Records : public ::testing::Test {
protected:
    void SetUp() override
    {
        job_ = NewJob();
        ASSERT_EQ(job_->CreateJob(RecordBstr(kSamplePath).Get()), S_OK);
    }
    Device device_;
    com::Ptr<IPellionJob> job_;
};

}  // namespace

TEST_F(Records, ReceiverBlobHoldsFixedFieldsKindsAndTexts)
{
    auto fresh = NewRecord<IPellionGpsReceiver>(job_.Get(), kGpsReceiver);  // 1
    fresh->PutModel(RecordBstr(u"M").Get());
    ASSERT_EQ(fresh->Save(), S_OK);
    auto receiver = NewRecord<IPellionGpsReceiver>(job_.Get(), kGpsReceiver);  // 2
    com::Bstr a = RecordBstr(u"2.10"), b = RecordBstr(u"1.0");
    FirmwareEntry list[] = {{1, a.Get()}, {2, b.Get()}};
    receiver->PutFirmware(2, list);
    receiver->PutNumberOfChannels(24);
    receiver->PutTotalStorage(70000);
    ASSERT_EQ(receiver->Save(), S_OK);
    job_->CloseJob();

    const std::string blob = FindRecordProp(Stored(1), prop::kFixedFields)->bytes;
    ASSERT_EQ(blob.size(), 20u);
    // Values never set are stored as -1, not 0: the channel count at offset 0 and the total
    // storage at offset 4.
    EXPECT_EQ(bytefield::GetLE<int16_t>(blob.data()), -1);
    EXPECT_EQ(bytefield::GetLE<int32_t>(blob.data() + 4), -1);

    const std::string two = FindRecordProp(Stored(2), prop::kFixedFields)->bytes;
    ASSERT_EQ(two.size(), 46u);  // 20 + (4 + 2 x 5) + (4 + 2 x 4)
    // After the 20 fixed bytes come all the kinds and then all the texts, each with its
    // terminator. The storage 70000 is 0x11170, stored as 70 11 01 00, and the count 2 stands at
    // offset 8. The length is passed because the literal contains zero bytes. An octal escape
    // takes at most three digits, so "\0001" is a zero byte followed by the character "1".
    const std::string expected("\x18\0\0\0\x70\x11\x01\0\x02\0\0\0\0\0\0\0\0\0\0\0"
                               "\x01\0\0\0\x02\0\0\0"
                               "2\0.\0001\0000\0\0\0"
                               "1\0.\0000\0\0\0",
                               46);
    EXPECT_EQ(two, expected);
    EXPECT_EQ(FindRecordProp(Stored(2), prop::kMake), nullptr);  // removed when empty
    EXPECT_EQ(FindRecordProp(Stored(2), prop::kModel)->text, u"");  // always written
}

TEST_F(Records, ADamagedReceiverBlobIsRefusedNotOverread)
{
    // The count at offset 8 decides how much must follow the 20 fixed bytes. Two kinds alone need
    // 28 bytes, but the first blob has 24. The second has its kind and the text "AB", which runs
    // to the end of the blob without a terminator.
    const struct {
        std::string blob;
        HRESULT result;
    } cases[] = {
        {std::string("\0\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 24), E_FAIL},  // two kinds, one present
        {std::string("\0\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0A\0B\0", 28), E_FAIL},  // no terminator
        {std::string("\0\0\0\0\0\0\0\0\xFF\xFF\0\0\0\0\0\0\0\0\0\0", 20), E_FAIL},  // count -1
        {std::string("\x05\0\0\0", 4), S_OK},  // short: the rest reads as zero
    };
    // The job is closed while the records are added beneath it and opened again afterwards.
    job_->CloseJob();
    int sequence = 1;
    for (const auto& c : cases)
        AddRawRecord(kSamplePath, {{prop::kRecordType, kGpsReceiver}, {prop::kSequence, sequence++},
                                   {prop::kFixedFields, 0, {}, c.blob}});
    // Opening succeeds in spite of the damaged records; the error shows only when one of them is
    // looked up, and the others stay readable.
    ASSERT_EQ(job_->OpenJob(RecordBstr(kSamplePath).Get()), S_OK);
    // The loop above left `sequence` at 5, so this visits 1 to 4, and record s belongs to case s -
    // 1.
    for (int16_t s = 1; s < sequence; ++s) {
        com::Ptr<IUnknown> r;
        EXPECT_EQ(job_->FindBySequence(s, r.Out()), cases[s - 1].result) << s;
    }
}

TEST_F(Records, GapBytesAreStoredAsZero)
{
    // The antenna blob has a 2-byte receiver reference, then six gap bytes up to offset 8. The
    // settings blob has gaps at 2 and at 18. A reference of -1 is stored as FF FF, so one that
    // spread into the gap would be seen.
    auto antenna = NewRecord<IPellionGpsAntenna>(job_.Get(), kGpsAntenna);  // 1
    antenna->PutReceiverSequence(-1);
    antenna->PutRadius(-1.0);
    ASSERT_EQ(antenna->Save(), S_OK);
    auto settings = NewRecord<IPellionGpsSettings>(job_.Get(), kGpsSettings);  // 2
    settings->PutReceiverSequence(-1);
    settings->PutObservationDuration(-1);
    ASSERT_EQ(settings->Save(), S_OK);
    job_->CloseJob();
    const std::string a = FindRecordProp(Stored(1), prop::kFixedFields)->bytes;
    EXPECT_EQ(a.substr(2, 6), std::string(6, '\0'));
    const std::string s = FindRecordProp(Stored(2), prop::kFixedFields)->bytes;
    EXPECT_EQ(s.substr(2, 2), std::string(2, '\0'));
    EXPECT_EQ(s.substr(18, 2), std::string(2, '\0'));
}

TEST_F(Records, AnOlderObservationBlobLoadsWithoutKnownPointType)
{
    job_->CloseJob();
    // Every stored byte is 7F, so a value taken from this blob could not be 0. The blob is 32
    // bytes long and ends before the known point type.
    std::string blob(32, '\x7F');
    AddRawRecord(kSamplePath, {{prop::kRecordType, kGpsPointObservation}, {prop::kSequence, 1},
                               {prop::kPointId, 0, u"7"}, {prop::kFixedFields, 0, {}, blob}});
    ASSERT_EQ(job_->OpenJob(RecordBstr(kSamplePath).Get()), S_OK);
    IUnknown* found = nullptr;
    ASSERT_EQ(job_->FindBySequence(1, &found), S_OK);
    // FindBySequence hands over a reference, which Adopt takes without adding another. The cast
    // holds because record 1 was stored as a point observation.
    auto point = com::Ptr<IPellionGpsPointObservation>::Adopt(static_cast<IPellionGpsPointObservation*>(found));
    // Starting at -1 shows that the getters really write their zeros.
    int32_t known = -1, init = -1;
    point->GetKnownPoint(&known);
    point->GetInitialization(&init);
    EXPECT_EQ(known, 0);
    EXPECT_EQ(init, 0);
}

TEST_F(Records, SavingAnObservationWithTheAutomaticIdMovesTheIdOnOnce)
{
    // A new observation takes the job's current id, 1000, and its first Save moves the job on to
    // 1001. Saving the same record again must not use up another id, or repeated saves would leave
    // holes in the numbering.
    auto point = NewRecord<IPellionGpsPointObservation>(job_.Get(), kGpsPointObservation);
    com::Bstr id;
    point->GetPointId(id.Out());
    EXPECT_EQ(id.View(), u"1000");
    ASSERT_EQ(point->Save(), S_OK);
    job_->GetAutoPtId(id.Out());
    EXPECT_EQ(id.View(), u"1001");
    ASSERT_EQ(point->Save(), S_OK);
    job_->GetAutoPtId(id.Out());
    EXPECT_EQ(id.View(), u"1001");
    job_->CloseJob();
    EXPECT_EQ(FindRecordProp(Stored(1), prop::kPointId)->text, u"1000");
}

TEST_F(Records, SetReceiverStoresTheReceiverAtOnceAndNotTheRecord)
{
    auto receiver = NewRecord<IPellionGpsReceiver>(job_.Get(), kGpsReceiver);  // 1
    ASSERT_EQ(receiver->Save(), S_OK);
    auto antenna = NewRecord<IPellionGpsAntenna>(job_.Get(), kGpsAntenna);  // 2
    ASSERT_EQ(antenna->Save(), S_OK);
    // Linking writes the antenna's number, 2, into the receiver's stored record straight away. The
    // antenna's own reference changes only in memory, so its stored blob keeps 0 until the antenna
    // is saved again.
    ASSERT_EQ(antenna->SetReceiver(receiver.Get()), S_OK);
    // A null receiver is refused, and the link made just before stays in the store.
    EXPECT_EQ(antenna->SetReceiver(nullptr), E_FAIL);
    job_->CloseJob();
    const std::string r = FindRecordProp(Stored(1), prop::kFixedFields)->bytes;
    EXPECT_EQ(bytefield::GetLE<int16_t>(r.data() + 10), 2);  // antenna reference
    const std::string a = FindRecordProp(Stored(2), prop::kFixedFields)->bytes;
    EXPECT_EQ(bytefield::GetLE<int16_t>(a.data()), 0);  // not saved since
}

TEST_F(Records, TimesAndReferencesAnswerAsTheirKindAllows)
{
    auto point = NewRecord<IPellionGpsPointObservation>(job_.Get(), kGpsPointObservation);
    // The third member is the day of the week, so this is Friday, 3 July 2009, 11:30:15. A start
    // time set as local answers only the local getter; no GPS time is worked out from it.
    SYSTEMTIME local{2009, 7, 5, 3, 11, 30, 15, 0}, back{};
    ASSERT_EQ(point->PutLocalStartTime(&local), S_OK);
    GpsWeekTime gps{};
    EXPECT_EQ(point->GetGpsStartTime(&gps), E_FAIL);
    EXPECT_EQ(point->GetLocalStartTime(&back), S_OK);
    EXPECT_EQ(back.wHour, 11);
    EXPECT_EQ(back.wSecond, 15);
    // Month 13 makes this an impossible date, which is refused when it is set.
    SYSTEMTIME bad{2009, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(point->PutLocalStopTime(&bad), E_FAIL);

    auto height = NewRecord<IPellionGpsAntennaHeight>(job_.Get(), kGpsAntennaHeight);
    // The pointer starts out non-null to prove that the call clears it. A height with no antenna
    // linked counts as success with a null result, not as a failure.
    IUnknown* antenna = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(height->GetAntenna(&antenna), S_OK);
    EXPECT_EQ(antenna, nullptr);
}
