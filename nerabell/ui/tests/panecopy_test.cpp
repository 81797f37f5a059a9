#include <chrono>

#include <gtest/gtest.h>

#include "nerabell/ui/tests/fakes.h"
#include "platform/os/clock.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace {

using std::chrono::milliseconds;

// A download: from a device pane into a local folder, on a manual clock.
class Copy : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_.Set("XDG_CONFIG_HOME", dir_.path().c_str());
        previous_ = os::SetClock(&clock_);
        device_.name = "Model X";
    }
    void TearDown() override { os::SetClock(previous_); }

    // The estimate line's texts so far.
    const std::vector<std::string>& Estimates() { return prompt_.items.at(0); }

    testsupport::TempDir dir_;
    ostest::ScopedEnv env_;
    os::ManualClock clock_;
    os::Clock* previous_ = nullptr;
    fakes::Prompt prompt_;
    fakes::Device device_;
    fakes::Directory local_;
    fakes::Pane devicePane_{&device_, prompt_, false};
    fakes::Pane localPane_{&local_, prompt_, true};
};

TEST_F(Copy, FirstEstimateOfOneFileAt9600)
{
    fakes::File file("DATA.TXT", 100000);
    devicePane_.selected = {&file};
    std::vector<std::string> seenDuringCopy;
    local_.copy = [&](ISystemInfo*, IProgress*) {
        seenDuringCopy = prompt_.lines;
        clock_.Advance(milliseconds(104000));
        return S_OK;
    };
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), S_OK);

    ASSERT_EQ(prompt_.items.size(), 1u);
    EXPECT_EQ(Estimates().at(0), "Total = %0.0lf Seconds.  Remaining = %0.0lf Seconds.") << "added as loaded";
    EXPECT_EQ(Estimates().at(1), "Total = 104 Seconds.  Remaining = 104 Seconds.") << "100,000 bytes / 960";
    EXPECT_EQ(seenDuringCopy, std::vector<std::string>{"Downloading DATA.TXT"});
    EXPECT_TRUE(prompt_.bars.empty()) << "one file has no bar";
    EXPECT_EQ(prompt_.depth, 0) << "every group closed";
    EXPECT_EQ(localPane_.operations, 0);
    EXPECT_EQ(localPane_.timers, (std::vector<std::pair<int, int>>{{5, 1000}, {5, 0}}));
    EXPECT_EQ(prompt_.hook, nullptr) << "the hook is taken back";
    EXPECT_DOUBLE_EQ(devicePane_.transfer.Figures().rate, 9600);
    EXPECT_DOUBLE_EQ(devicePane_.transfer.Figures().perFile, nerabell::kDefaultPerFileMs);
}

TEST_F(Copy, EstimateCountsTheFilesStillToComeAndTheTimerAddsASecondsWorth)
{
    fakes::File first("A.DAT", 9600);
    fakes::File second("B.DAT", 9600);
    devicePane_.selected = {&first, &second};
    std::vector<std::string> whileFirst;
    local_.copy = [&](ISystemInfo* object, IProgress*) {
        if (object == &first) {
            clock_.Advance(milliseconds(1000));
            localPane_.transfer.UpdateEstimate(5);
            localPane_.transfer.UpdateEstimate(4);  // another timer: nothing
            whileFirst = Estimates();
        }
        return S_OK;
    };
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), S_OK);

    // 19,200 bytes at 960 per second and 2.547764 s for the second file.
    ASSERT_EQ(whileFirst.size(), 3u);
    EXPECT_EQ(whileFirst[1], "Total = 23 Seconds.  Remaining = 23 Seconds.");
    // One second later the estimate believes 960 bytes more are done.
    EXPECT_EQ(whileFirst[2], "Total = 23 Seconds.  Remaining = 22 Seconds.");
    // While the second copies, nothing more is counted for further files.
    EXPECT_EQ(Estimates().back(), "Total = 11 Seconds.  Remaining = 10 Seconds.");
    ASSERT_EQ(prompt_.bars.size(), 1u);
    EXPECT_EQ(prompt_.bars[0], (std::vector<int>{2, 0, 1})) << "range of the count, then each index";
}

TEST_F(Copy, TimeInPromptsIsLeftOut)
{
    fakes::File file("A.DAT", 96000);
    devicePane_.selected = {&file};
    size_t linesBefore = 0, linesDuring = 0;
    local_.copy = [&](ISystemInfo*, IProgress*) {
        clock_.Advance(milliseconds(2000));
        linesBefore = Estimates().size();
        prompt_.Ask([&] {
            clock_.Advance(milliseconds(60000));
            localPane_.transfer.UpdateEstimate(5);  // the timer fires while the user thinks
            linesDuring = Estimates().size();
        });
        localPane_.transfer.UpdateEstimate(5);
        return S_OK;
    };
    localPane_.transfer.CopyFrom(devicePane_.transfer);
    EXPECT_EQ(linesDuring, linesBefore) << "the estimate stands still while a prompt waits";
    // 2 s elapsed (the minute in the prompt left out) + 99 s remaining: the
    // first estimate's second is believed done, and no more since.
    EXPECT_EQ(Estimates().back(), "Total = 101 Seconds.  Remaining = 99 Seconds.");
}

TEST_F(Copy, ProgressReportsRefineTheRateOnlyWhenFarEnoughApart)
{
    fakes::File file("A.DAT", 10000);
    devicePane_.selected = {&file};
    struct Report {
        int advanceMs;
        ULONG bytes;
        bool changes;
        const char* why;
    } reports[] = {
        {0, 1000, false, "the first report only starts the measurement"},
        {5, 2000, false, "within 10 ms of the first"},
        {95, 2000, true, "100 ms after the first, 1000 bytes on"},
        {100, 2400, false, "fewer than 500 bytes after the last used"},
        {100, 12000, false, "beyond the file's size"},
        {100, 2600, true, "600 bytes after the last used"},
    };
    std::vector<double> rates;
    local_.copy = [&](ISystemInfo*, IProgress* progress) {
        for (const auto& r : reports) {
            clock_.Advance(milliseconds(r.advanceMs));
            progress->OnProgress(r.bytes);
            rates.push_back(devicePane_.transfer.Figures().rate);
        }
        return S_OK;
    };
    localPane_.transfer.CopyFrom(devicePane_.transfer);
    double last = 9600;
    for (size_t i = 0; i < rates.size(); ++i) {
        EXPECT_EQ(rates[i] != last, reports[i].changes) << reports[i].why;
        last = rates[i];
    }
    // 1000 bytes in 100 ms is 100,000 in R's unit, weighed by the 20% of the file done.
    EXPECT_DOUBLE_EQ(rates[2], (2000 * 100000.0 + 8000 * 9600.0) / 10000);
}

TEST_F(Copy, LearnsRateAndTimePerFileFromTheCopies)
{
    // Each copy takes 1 ms per byte and 500 ms per file: a rate of 10,000.
    fakes::File a("A", 1000), b("B", 3000), c("C", 2000);
    devicePane_.selected = {&a, &b, &c};
    local_.copy = [&](ISystemInfo* object, IProgress*) {
        ULONG size = 0;
        static_cast<fakes::File*>(object)->GetSize(&size);
        clock_.Advance(milliseconds(size + 500));
        return S_OK;
    };
    localPane_.transfer.CopyFrom(devicePane_.transfer);
    // No fit after the first file; after the second and the third each
    // figure moves half-way to the fit (rate 10,000, 500 ms per file).
    const auto& f = devicePane_.transfer.Figures();
    EXPECT_NEAR(f.rate, (((9600 + 10000) / 2.0) + 10000) / 2, 1e-6);
    EXPECT_NEAR(f.perFile, (((nerabell::kDefaultPerFileMs + 500) / 2) + 500) / 2, 1e-6);
}

TEST_F(Copy, AFitWithoutTimePerByteLeavesTheRate)
{
    // The larger file copies faster: no positive time per byte to learn from.
    fakes::File a("A", 1000), b("B", 3000);
    devicePane_.selected = {&a, &b};
    local_.copy = [&](ISystemInfo* object, IProgress*) {
        clock_.Advance(milliseconds(object == &a ? 4000 : 1000));
        return S_OK;
    };
    localPane_.transfer.CopyFrom(devicePane_.transfer);
    EXPECT_DOUBLE_EQ(devicePane_.transfer.Figures().rate, 9600) << "not halved toward 0";
    EXPECT_GT(devicePane_.transfer.Figures().perFile, 0);
}

TEST_F(Copy, DeviceTimingFiguresAreTheStart)
{
    device_.timing = true;
    device_.settings = 0x82A40;  // 38400
    fakes::File file("A.DAT", 14415);
    devicePane_.selected = {&file};
    localPane_.transfer.CopyFrom(devicePane_.transfer);
    EXPECT_EQ(Estimates().at(1), "Total = 10 Seconds.  Remaining = 10 Seconds.");
    EXPECT_DOUBLE_EQ(devicePane_.transfer.Figures().perFile, 2298);
}

TEST_F(Copy, SelectionsWithoutBytesFailuresAndRefusals)
{
    fakes::Directory folderA, folderB;
    devicePane_.selected = {&folderA, nullptr, &folderB};
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), S_OK);
    EXPECT_TRUE(prompt_.items.empty()) << "no bytes, no estimate line";
    EXPECT_TRUE(prompt_.bars.empty()) << "no bytes, no bar";
    EXPECT_EQ(local_.copied, (std::vector<ISystemInfo*>{&folderA, &folderB})) << "the row without an object is skipped";

    // A failing copy goes on with the next; the last one's result counts and
    // a failure makes the source list again.
    fakes::File bad("BAD", 10), good("GOOD", 10);
    devicePane_.selected = {&good, &bad};
    local_.copied.clear();
    local_.copy = [&](ISystemInfo* object, IProgress*) { return object == &bad ? E_FAIL : S_OK; };
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), E_FAIL);
    EXPECT_EQ(devicePane_.refills, 1);
    devicePane_.selected = {&bad, &good};
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), S_OK);
    EXPECT_EQ(devicePane_.refills, 1);

    // A directory that takes no copies refuses, and nothing is copied.
    local_.copied.clear();
    local_.flags = 0x0800;
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), E_FAIL);
    EXPECT_TRUE(local_.copied.empty());

    // A destination without CopyEx gets Copy.
    local_.flags = nerabell::flags::kPcDirectory;
    local_.extended = false;
    EXPECT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), S_OK);
    EXPECT_EQ(local_.copied.size(), 2u);
    EXPECT_EQ(prompt_.depth, 0);
    EXPECT_EQ(localPane_.operations, 0);
}

TEST(PaneFaces, ProgressAndHookAnswerTheirInterfacesAndNeverDelete)
{
    fakes::Prompt prompt;
    fakes::Directory folder;
    fakes::Pane pane(&folder, prompt, true);
    nerabell::CHook hook;
    IUnknown* faces[] = {pane.transfer.Progress(), &hook};
    const IID offered[] = {IID_IProgress, IID_IButtonHook};
    for (int i = 0; i < 2; ++i) {
        void* object = &object;
        EXPECT_EQ(faces[i]->QueryInterface(IID_IUnknown, &object), S_OK);
        EXPECT_EQ(object, faces[i]);
        EXPECT_EQ(faces[i]->QueryInterface(offered[i], &object), S_OK);
        EXPECT_EQ(faces[i]->QueryInterface(offered[1 - i], &object), E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(faces[i]->Release(), 1u);
        EXPECT_EQ(faces[i]->Release(), 0u) << "the count only counts";
        EXPECT_EQ(faces[i]->AddRef(), 1u);
    }
    // Outside a copy a report changes nothing.
    EXPECT_EQ(pane.transfer.Progress()->OnProgress(5000), S_OK);
    EXPECT_EQ(pane.transfer.Figures().rate, -1.0);
}

}  // namespace
