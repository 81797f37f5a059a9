/*
 * Feeds TTransferFigures the calls a progress dialog would make: a file begins, progress reports
 * follow, and the file then completes or ends. What is read back is the list of files, the byte
 * totals, the rates, the gauge and the outcome text. No serial line or window takes part, and
 * times are plain numbers, so the rates come out exact. The last two tests cover the free
 * functions that pick a state text and measure a file on disk.
 */
#include "win/transf/xferfigures.h"

#include <fstream>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"
#include "win/transf/xfertexts.h"

namespace {

using namespace zmodem;
using Direction = TTransferFigures::Direction;

// inFile is set because Progress ignores a report without it.
ZmodemStatus File(const std::string& name, int32_t length, int32_t position = 0) {
    ZmodemStatus st;
    st.name = name;
    st.length = length;
    st.position = position;
    st.inFile = 1;
    st.fileStartTime = 1000;
    return st;
}

TEST(TransferFigures, ReceivedFilesAreListedAndAFailedOneIsTakenOffTheTotal) {
    TTransferFigures f(Direction::Receive);
    f.TransferBegins(1000);
    f.FileBegins(File("alm.txt", 1000));
    // The reports add 0, 400, nothing and 600, which makes 1000. Counting the last step from 300
    // would give 1100.
    for (int32_t position : {0, 400, 300, 1000})  // a step back is not counted twice
        f.Progress(File("alm.txt", 1000, position));
    EXPECT_EQ(f.FileBytes(), 1000);
    EXPECT_EQ(f.GaugePercent(), 100);
    f.FileCompleted();
    EXPECT_EQ(f.Current(), nullptr);

    f.FileBegins(File("second.txt", 500));
    f.Progress(File("second.txt", 500, 200));
    EXPECT_EQ(f.GaugePercent(), 40);
    EXPECT_EQ(f.TotalBytes(), 1200);
    // The failed file had moved 200 bytes, so the total falls from 1200 back to 1000.
    f.FileEnded(kStateFailed);
    EXPECT_EQ(f.TotalBytes(), 1000);
    ASSERT_EQ(f.Files().size(), 1u);
    EXPECT_EQ(f.Files()[0].name, "alm.txt");
    EXPECT_EQ(f.ListedTotal(), 1000);
    EXPECT_TRUE(f.FailureSeen());
    // 1000 bytes over the 10 seconds since TransferBegins(1000).
    EXPECT_EQ(f.AverageRate(1010), "100.0");
    EXPECT_EQ(f.AverageRate(1000), std::nullopt);  // no time has passed
}

TEST(TransferFigures, SentFilesLeaveTheQueueAndUnqueuedNamesAreNotCounted) {
    TTransferFigures f(Direction::Send);
    f.Queue({"/data/a.alm", 100});
    f.Queue({"/data/b.alm", 200});
    EXPECT_EQ(f.ListedTotal(), 300);
    // b.alm is second in the queue, so this shows that the entry is found by name and not taken
    // from the front.
    f.FileBegins(File("/data/b.alm", 200));
    ASSERT_NE(f.Current(), nullptr);
    EXPECT_EQ(f.CurrentSizeText(), "200");
    f.Progress(File("/data/b.alm", 200, 200));
    f.FileCompleted();
    ASSERT_EQ(f.Files().size(), 1u);
    EXPECT_EQ(f.Files()[0].name, "/data/a.alm");
    EXPECT_EQ(f.ListedTotal(), 100);

    f.FileBegins(File("/elsewhere/c.alm", 50));
    // Without a queue entry there is no current file, so the 50 bytes reported next leave the
    // total at 200.
    EXPECT_EQ(f.Current(), nullptr);
    EXPECT_EQ(f.CurrentSizeText(), "0");
    f.Progress(File("/elsewhere/c.alm", 50, 50));
    EXPECT_EQ(f.TotalBytes(), 200);
}

TEST(TransferFigures, GaugeOfAFileWithoutAUsableLengthStaysAtZero) {
    struct Case {
        int32_t length, position;
        int percent;
        const char* sizeText;
    } cases[] = {
        {0, 0, 0, "0"},            // an empty file
        {-1, 5000, 0, "unknown"},  // announced without a length
        {1000, 999, 99, "1000"},
        {1000, 2500, 100, "1000"},  // more than announced
    };
    // 999 * 100 / 1000 is 99.9, cut to 99; 2500 gives 250, which is held at 100.
    for (const auto& c : cases) {
        TTransferFigures f(Direction::Receive);
        f.FileBegins(File("x", c.length));
        f.Progress(File("x", c.length, c.position));
        EXPECT_EQ(f.GaugePercent(), c.percent) << c.length << " " << c.position;
        EXPECT_EQ(f.CurrentSizeText(), c.sizeText);
    }
}

TEST(TransferFigures, OutcomeSaysFailureBeforeCancelBeforeSuccess) {
    struct Case {
        bool cancel, failure;
        uint32_t text;
    } cases[] = {
        {false, false, kTextTransferCompleted},
        {true, false, kTextTransferAbortedBox},
        {true, true, kTextTransferFailed},
        {false, true, kTextTransferFailed},
    };
    for (const auto& c : cases) {
        TTransferFigures f(Direction::Receive);
        if (c.cancel)
            f.RequestCancel();
        if (c.failure)
            f.FileEnded(kStateFailed);
        EXPECT_EQ(f.OutcomeTextId(), c.text) << c.cancel << c.failure;
    }
    // A skipped file ends through the same call but does not set the failure flag.
    TTransferFigures skipped(Direction::Receive);
    skipped.FileEnded(kStateFileSkipped);
    EXPECT_EQ(skipped.OutcomeTextId(), kTextTransferCompleted);
}

TEST(TransferFigures, StateTextsOnlyForTheStatesACodeCarries) {
    EXPECT_STREQ(lpszTransferText(TransferStateTextId(kCodeProgress, kStateNegotiating)), "Negotiating...");
    EXPECT_STREQ(lpszTransferText(TransferStateTextId(kCodeProgress, kStateFinished)), "Finished.");
    EXPECT_STREQ(lpszTransferText(TransferStateTextId(kCodeAttention, kStateFileSkipped)), "Skipping File...");
    EXPECT_STREQ(lpszTransferText(TransferStateTextId(kCodeAttention, kStateCancelled)), "Cancelled!");
    // kStateFailed goes with kCodeAttention and kStateReceiving with kCodeProgress, so the swapped
    // pairs throw; kCodeFileBegins has no state texts at all.
    EXPECT_THROW(TransferStateTextId(kCodeProgress, kStateFailed), VXAssert);
    EXPECT_THROW(TransferStateTextId(kCodeAttention, kStateReceiving), VXAssert);
    EXPECT_THROW(TransferStateTextId(kCodeFileBegins, kStateFileBegins), VXAssert);
}

TEST(TransferFigures, FileSizeOfAMissingFileIsUnknown) {
    testsupport::TempDir dir;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before its size is read.
    std::ofstream(dir / "five.txt") << "12345";
    EXPECT_EQ(TransferFileSize((dir / "five.txt").string()), 5);
    EXPECT_EQ(TransferFileSize((dir / "none.txt").string()), std::nullopt);
}

}  // namespace
