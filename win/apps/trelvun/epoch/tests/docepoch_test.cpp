/*
 * Checks how an epoch document recomputes after its inputs change. The tests edit an in-memory
 * project, call ComputeEpoch, and read back the epochs, the number newly computed and the recorded
 * warnings. The document works on the project object the test holds, so an edited field takes
 * effect at the next ComputeEpoch. GetComputedEpochCount tells reuse from rebuilding, and a second
 * document that starts from nothing supplies the values to compare with. Cancelling and progress
 * faults come from the recording user interface, while exceptions and nested requests come from a
 * callback run inside the site lookup.
 */
#include "win/apps/trelvun/epoch/docepoch.h"

#include <functional>
#include <new>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"
#include "win/apps/trelvun/epoch/tests/reference/almanacbuild.h"

namespace {

using namespace epochdoubles;

// Times count in ticks of 1/100 s, so 6000 make a minute and 360000 an hour.
constexpr int32_t kMinute = 6000;
constexpr int32_t kHourTicks = 360000;
// GPS weeks begin on Sunday at 00:00, so 24 hours into week 2400 is Monday 00:00.
const GPSTEMPS kWeekMonday(2400, 24 * kHourTicks);

// Hours count from Monday 00:00 and may pass 24: mondayAt(8 * 24) is Tuesday 00:00 of week 2401.
GPSTEMPS mondayAt(int hours, int minutes = 0) {
    GPSTEMPS t = kWeekMonday;
    t += hours * kHourTicks + minutes * kMinute;
    return t;
}

// The static local reads the file once, at first use. Callers get their own copy, so a test may
// change its almanac without touching the next test's.
VAlmanac sampleAlmanac() {
    static const VAlmanac almanac =
        reference::mixedAlmanac((testsupport::testdataRoot() / "sample/sample-gps.yuma").string());
    return almanac;
}

// Starts from seven epochs, 10:00 to 11:00 in steps of 10 minutes, seen from one site. The counts
// expected in the tests follow from this span.
class DocumentTest : public ::testing::Test {
protected:
    // The document member is already constructed when this body runs, so it is created on an empty
    // project and meets these inputs only at the first ComputeEpoch.
    DocumentTest() {
        project.almanac = sampleAlmanac();
        project.site = vSiteAt(46.5, 6.6, 400);
        project.parameters = vAllSatellites(mondayAt(10), mondayAt(11), 10);
    }

    // Epoch times as minutes after Monday 00:00, so 10:00 reads as 600 and 11:05 as 665.
    std::vector<double> minutesOfEpochs(const VEpochDocument& d) const {
        std::vector<double> out;
        for (int i = 0; i < d.GetEpochCount(); ++i)
            out.push_back((d.GetEpoch(i).GetTime().Ticks() - kWeekMonday.Ticks()) / double(kMinute));
        return out;
    }

    // A fresh document computing the current inputs from scratch.
    void expectSameAsFullComputation() {
        // The copy carries the project's inputs but none of the document's results, so the fresh
        // document has nothing to reuse.
        VMemoryProject copy = project;
        VRecordingUserInterface quiet;
        VEpochDocument fresh(copy, quiet);
        // A failing ASSERT returns from this helper only; the calling test records the failure and
        // runs on.
        ASSERT_TRUE(fresh.ComputeEpoch());
        // Equal counts are required first because the loop indexes both documents by the fresh
        // one's count.
        ASSERT_EQ(document.GetEpochCount(), fresh.GetEpochCount());
        for (int i = 0; i < fresh.GetEpochCount(); ++i) {
            const VEpoch& a = document.GetEpoch(i);
            const VEpoch& b = fresh.GetEpoch(i);
            EXPECT_EQ(a, b) << i;
            EXPECT_EQ(a.GetUnobstructedDOP(), b.GetUnobstructedDOP()) << i;
            EXPECT_EQ(a.GetUnobstructedCount(), b.GetUnobstructedCount()) << i;
        }
    }

    VMemoryProject project;
    VRecordingUserInterface ui;
    // Declared after project and ui because it is built from them: members are constructed in
    // order of declaration and destroyed in reverse.
    VEpochDocument document{project, ui};
};

TEST_F(DocumentTest, EpochsRunOnTheGridAndEndAtTheSpanEnd) {
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(minutesOfEpochs(document), (std::vector<double>{600, 610, 620, 630, 640, 650, 660}));
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_FALSE(ui.waitCursor);

    // 11:05 is off the ten-minute grid. The last step reaches 660, and the end is added as an
    // eighth epoch at 665, only five minutes later.
    project.parameters.end = mondayAt(11, 5);
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(minutesOfEpochs(document), (std::vector<double>{600, 610, 620, 630, 640, 650, 660, 665}));
}

TEST_F(DocumentTest, BeginAndEndGivenInEitherOrderMeanTheSameSpan) {
    std::swap(project.parameters.begin, project.parameters.end);
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetEpochCount(), 7);
}

// An epoch keeps its satellites whatever the mask is, so raising the mask or removing a satellite
// from the set leaves the stored positions usable. The computed count of 0 shows that no epoch was
// rebuilt, and the comparison shows that the DOP values still followed the change.
TEST_F(DocumentTest, MaskChangeRecomputesOnlyDop) {
    ASSERT_TRUE(document.ComputeEpoch());
    const int count = document.GetEpoch(3).GetCount();
    project.parameters.elevationMask = 40;
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 0);
    EXPECT_EQ(document.GetEpoch(3).GetCount(), count);
    expectSameAsFullComputation();

    // The satellite removed is one that epoch 0 really holds, so the set change concerns a
    // satellite in view.
    project.parameters.satellites.Remove(document.GetEpoch(0).GetSatellite(0).GetPRN());
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 0);
    expectSameAsFullComputation();
}

// Span and step changes reuse every kept epoch on the new grid and compute
// only the others; the result equals a computation from scratch.
TEST_F(DocumentTest, SpanChangesComputeOnlyTheNewEpochs) {
    struct Case {
        int fromH, fromM, toH, toM, interval, computed;
    };
    // The last number is how many epochs must be new after a first computation of 10:00 to 11:00
    // by 10 minutes. For 10:30 to 11:30, for example, 10:30, 10:40, 10:50 and 11:00 are kept, and
    // 11:10, 11:20 and 11:30 make 3.
    const Case cases[] = {
        {9, 0, 11, 0, 10, 6},    // earlier begin: the six epochs before 10:00
        {10, 0, 12, 0, 10, 6},   // later end
        {10, 0, 11, 0, 20, 0},   // coarser step keeps 10:00, 10:20, 10:40, 11:00
        {10, 30, 11, 30, 10, 3}, // shifted: 10:30..11:00 kept
        {10, 0, 11, 0, 5, 6},    // finer step: every other epoch is new
        {13, 0, 14, 0, 10, 7},   // no overlap
        {10, 5, 11, 0, 10, 7},   // grid moved: nothing fits, and the off-grid end is always new
    };
    for (const Case& c : cases) {
        // A project and document of its own for each case, so that reuse is measured against the
        // fixture's span and not against the case before.
        VMemoryProject p = project;
        VRecordingUserInterface quiet;
        VEpochDocument d(p, quiet);
        ASSERT_TRUE(d.ComputeEpoch());
        p.parameters.begin = mondayAt(c.fromH, c.fromM);
        p.parameters.end = mondayAt(c.toH, c.toM);
        p.parameters.interval = static_cast<uint16_t>(c.interval);
        ASSERT_TRUE(d.ComputeEpoch());
        EXPECT_EQ(d.GetComputedEpochCount(), c.computed) << c.fromH << ":" << c.fromM << " step " << c.interval;

        VEpochDocument fresh(p, quiet);
        ASSERT_TRUE(fresh.ComputeEpoch());
        ASSERT_EQ(d.GetEpochCount(), fresh.GetEpochCount());
        for (int i = 0; i < d.GetEpochCount(); ++i) EXPECT_EQ(d.GetEpoch(i), fresh.GetEpoch(i));
    }
}

// New epochs and a new mask in one request: 9:30, 9:40 and 9:50 are computed, while the seven kept
// epochs still need their DOP redone for the mask of 30.
TEST_F(DocumentTest, MaskAndSpanChangedTogetherEqualAFullComputation) {
    ASSERT_TRUE(document.ComputeEpoch());
    project.parameters.elevationMask = 30;
    project.parameters.begin = mondayAt(9, 30);
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 3);
    expectSameAsFullComputation();
}

// Eight days by the hour give 8 * 24 + 1 = 193 epochs, because both ends count. The span crosses
// from week 2400 into 2401, and the constant tick difference shows that time does not jump back at
// the week change.
TEST_F(DocumentTest, SpanOfMoreThanAWeekRunsOnAcrossWeeks) {
    project.parameters.begin = mondayAt(0);
    project.parameters.end = mondayAt(8 * 24);
    project.parameters.interval = 60;
    ASSERT_TRUE(document.ComputeEpoch());
    ASSERT_EQ(document.GetEpochCount(), 8 * 24 + 1);
    for (int i = 1; i < document.GetEpochCount(); ++i)
        EXPECT_EQ(document.GetEpoch(i).GetTime().Ticks() - document.GetEpoch(i - 1).GetTime().Ticks(), kHourTicks);
    EXPECT_EQ(ui.begins, 1);  // the progress window runs for a long span
    EXPECT_EQ(ui.ends, 1);

    project.parameters.begin = mondayAt(24);  // shorter: everything reused
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 0);
    expectSameAsFullComputation();
}

// Site and almanac enter the satellite data itself, so even a height change of 0.001 makes all
// seven epochs new. The last request, with nothing changed, computes 0, which shows that the
// earlier sevens came from the changes.
TEST_F(DocumentTest, SiteOrAlmanacChangeRebuildsEverything) {
    ASSERT_TRUE(document.ComputeEpoch());
    project.site->position.height += 0.001;
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 7);

    VPolygonObstructions tree;
    // The box runs from azimuth 100 to 140 and from elevation 0 to 40.
    tree.Add(vBox(100, 0, 140, 40));
    project.site->obstructions.Append(tree);
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 7);
    expectSameAsFullComputation();

    // A new GLONASS almanac is a new almanac.
    project.almanac->GetStruct(45)->lambda += 0.01;
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 7);
    expectSameAsFullComputation();

    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 0);
}

// Two projects open at once: extending one document's span computes for its
// own site, whatever the other document computed last.
TEST_F(DocumentTest, TwoDocumentsEachComputeForTheirOwnSite) {
    VMemoryProject sydney = project;
    sydney.site = vSiteAt(-33.9, 151.2, 40);
    VRecordingUserInterface quiet;
    VEpochDocument other(sydney, quiet);

    ASSERT_TRUE(document.ComputeEpoch());  // Lausanne
    ASSERT_TRUE(other.ComputeEpoch());
    // Moving the end from 11:00 to 12:00 needs six new epochs, 11:10 to 12:00. They are computed
    // after the other document has used its own site, so state shared between the two would show
    // up in the comparison.
    project.parameters.end = mondayAt(12);
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 6);
    expectSameAsFullComputation();
}

// With a control point set, the document computes for the midpoint of both sites: latitude (10 +
// 20) / 2 = 15 and height (100 + 300) / 2 = 200. A plain mean of the longitudes 179 and -179 would
// give 0, on the far side of the earth.
TEST_F(DocumentTest, ProjectSiteAndControlPointMeetHalfWay) {
    project.site = vSiteAt(10, 179, 100);
    VPolygonObstructions a, b;
    a.Add(vBox(0, 0, 10, 10));
    b.Add(vBox(200, 0, 210, 10));
    project.site->obstructions.Append(a);
    project.controlPoint = vSiteAt(20, -179, 300);
    project.controlPoint->obstructions.Append(b);
    ASSERT_TRUE(document.ComputeEpoch());
    const VSitePosition mid = document.GetSite();
    EXPECT_NEAR(mid.latitude, 15 * M_PI / 180, 1e-12);
    // Compared without its sign because +180 and -180 degrees are the same meridian.
    EXPECT_NEAR(std::fabs(mid.longitude), M_PI, 1e-12);  // across ±180, not through Greenwich
    EXPECT_DOUBLE_EQ(mid.height, 200);
    EXPECT_EQ(document.GetGenerator().GetObstructions().GetCount(), 2);
    // The obstructions of both sites are joined, the project site's first, so the control point's
    // box around azimuth 205 has index 1.
    EXPECT_EQ(document.GetGenerator().GetObstructions().FindObstruction(205, 5), 1);

    project.site = vSiteAt(10, 10, 100);
    project.controlPoint = vSiteAt(20, 30, 300);
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_NEAR(document.GetSite().longitude, 20 * M_PI / 180, 1e-12);
}

TEST_F(DocumentTest, SitesAtThePolesAreComputed) {
    for (double latitude : {90.0, -90.0}) {
        project.site = vSiteAt(latitude, 0, 0);
        // On failure the test prints the last warning, which tells why the computation was
        // refused.
        ASSERT_TRUE(document.ComputeEpoch()) << (ui.warnings.empty() ? "" : ui.warnings.back());
        EXPECT_EQ(document.GetEpochCount(), 7);
        EXPECT_GT(document.GetEpoch(0).GetCount(), 4);
    }
}

TEST_F(DocumentTest, MissingAlmanacIsReportedAndLeavesNoEpochs) {
    // Computed once first, so that there are epochs for the failed request to drop.
    ASSERT_TRUE(document.ComputeEpoch());
    project.almanac.reset();
    EXPECT_FALSE(document.ComputeEpoch());
    EXPECT_EQ(document.GetEpochCount(), 0);
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0],
              "The current project does not have an almanac loaded!\nEpochs or DOPs computation cannot be completed.");
    EXPECT_FALSE(ui.waitCursor);
}

TEST_F(DocumentTest, ZeroIntervalIsRefusedWithAMessage) {
    project.parameters.interval = 0;
    EXPECT_FALSE(document.ComputeEpoch());
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_NE(ui.warnings[0].find("interval is 0 minutes"), std::string::npos);
}

TEST_F(DocumentTest, CancellingShowsNothingAndLeavesNoEpochs) {
    // The longer span is needed because seven epochs bring no progress report, and so no point at
    // which to cancel.
    project.parameters.end = mondayAt(14);
    ui.cancelAtReport = 1;
    EXPECT_FALSE(document.ComputeEpoch());
    EXPECT_EQ(document.GetEpochCount(), 0);
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_EQ(ui.ends, 1);  // the window is closed again

    ui.cancelAtReport = -1;  // the next request computes the whole span
    ASSERT_TRUE(document.ComputeEpoch());
    // 10:00 to 14:00 by 10 minutes is 24 steps and so 25 epochs.
    EXPECT_EQ(document.GetEpochCount(), 25);
}

TEST_F(DocumentTest, ProgressReportsEveryEleventhEpochOnly) {
    ASSERT_TRUE(document.ComputeEpoch());  // seven epochs: no report
    EXPECT_EQ(ui.begins, 0);
    EXPECT_EQ(ui.progressText, "Computing Epochs and DOPs...");
    // The range is the length of the span in ticks, here one hour. Text and range are set even
    // though the window is never begun.
    EXPECT_EQ(ui.progressRange, kHourTicks);

    project.parameters.end = mondayAt(14);  // 25 epochs, 18 new: one report
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(ui.begins, 1);
    // Only new epochs count towards a report: 18 pass eleven once, whereas all 25 would pass it
    // twice.
    EXPECT_EQ(ui.reports, 1);
}

// A progress window that cannot be shown is not a cancel: the computation
// goes on, and the user is told once.
TEST_F(DocumentTest, MissingProgressWindowDoesNotCancel) {
    project.parameters.end = mondayAt(14);
    // The first round fails to create the window; the second creates it but fails to begin it.
    for (bool creationFails : {true, false}) {
        VMemoryProject p = project;
        VRecordingUserInterface failing;
        failing.canCreateProgress = !creationFails;
        failing.beginFails = true;
        VEpochDocument d(p, failing);
        ASSERT_TRUE(d.ComputeEpoch());
        EXPECT_EQ(d.GetEpochCount(), 25);
        ASSERT_EQ(failing.warnings.size(), 1u);
        EXPECT_NE(failing.warnings[0].find("progress window could not be shown"), std::string::npos);
    }
}

// The iterator keeps the epoch list it was made for, so a recomputation in the meantime neither
// changes nor frees what it walks over. A failed computation still yields an iterator, an empty
// one, and callers need no null check.
TEST_F(DocumentTest, IteratorComputesWhenDirtyAndOutlivesARecomputation) {
    document.SetDirty(true);
    auto it = document.CreateEpochIterator();
    EXPECT_FALSE(document.IsDirty());
    ASSERT_EQ(it->GetCount(), 7u);
    const VEpoch* first = it->Current();

    project.site->position.latitude += 0.01;
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(it->Current(), first);  // still the list it was made for
    int n = 0;
    while (it->HasMore()) {
        // The increment returns the entry it leaves, so the first call gives the first epoch.
        ASSERT_NE((*it)++, nullptr);
        ++n;
    }
    EXPECT_EQ(n, 7);

    project.almanac.reset();
    document.SetDirty(true);
    auto empty = document.CreateEpochIterator();  // a failed computation clears the dirty flag
    EXPECT_FALSE(document.IsDirty());
    EXPECT_EQ(empty->GetCount(), 0u);
}

// A project whose site lookup, which runs inside the computation, does what
// the test tells it first.
class VInterruptingSiteProject : public VMemoryProject {
public:
    bool GetSelectedSite(VEpochSite& site) const override {
        // An empty std::function throws when called, so the test comes first. The callback may
        // itself throw, which ends the lookup and lands in the computation that asked for the
        // site.
        if (interrupt) interrupt();
        return VMemoryProject::GetSelectedSite(site);
    }
    std::function<void()> interrupt;
};

// Each kind of failure has its message (a cancel none), leaves no epochs and
// the arrow cursor; the next request computes the whole span again.
TEST_F(DocumentTest, EachKindOfFailureHasItsMessageAndLeavesNoEpochs) {
    const std::string cannot = "\nEpochs or DOPs computation cannot be completed.";
    const struct {
        const char* what;
        std::function<void()> fail;
        std::string shown;  // "" for no message
    } cases[] = {
        {"memory", [] { throw std::bad_alloc(); },
         "There is not enough memory to complete epochs or DOPs computation.  Please close all other applications "
         "before trying again."},
        {"class library", [] { throw VXBase("The disk is gone."); }, "The disk is gone." + cannot},
        {"anything else", [] { throw 42; }, " " + cannot},
        {"cancel", [] { throw VXComputationUserCancellation(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VInterruptingSiteProject p;
        // Assigns only the base part, which copies the inputs and leaves the callback as it is.
        static_cast<VMemoryProject&>(p) = project;
        VRecordingUserInterface shown;
        VEpochDocument d(p, shown);
        ASSERT_TRUE(d.ComputeEpoch());
        // A mask change alone would reuse all seven epochs. The 7 expected after the failure
        // therefore shows that the kept results were dropped with it.
        p.parameters.elevationMask = 30;
        p.interrupt = c.fail;
        EXPECT_FALSE(d.ComputeEpoch());
        EXPECT_EQ(d.GetEpochCount(), 0);
        EXPECT_FALSE(shown.waitCursor);
        if (c.shown.empty()) {
            EXPECT_TRUE(shown.warnings.empty());
        } else {
            ASSERT_EQ(shown.warnings.size(), 1u);
            EXPECT_EQ(shown.warnings[0], c.shown);
        }
        p.interrupt = nullptr;
        ASSERT_TRUE(d.ComputeEpoch());
        EXPECT_EQ(d.GetComputedEpochCount(), 7) << "the whole span, not only new DOP values";
    }
}

// A computation asked for while one runs (from the progress window's message
// loop) is refused as a fault and shown; the running one goes on.
TEST_F(DocumentTest, AComputationInsideAComputationIsRefused) {
    VInterruptingSiteProject p;
    static_cast<VMemoryProject&>(p) = project;
    VRecordingUserInterface shown;
    VEpochDocument d(p, shown);
    // inner starts as true so that only a refused call can make it false. The asked flag keeps a
    // further site lookup from starting another nested request.
    bool inner = true, asked = false;
    p.interrupt = [&] {
        if (asked) return;
        asked = true;
        inner = d.ComputeEpoch();
    };
    EXPECT_TRUE(d.ComputeEpoch());
    EXPECT_FALSE(inner);
    EXPECT_EQ(d.GetEpochCount(), 7);
    ASSERT_EQ(shown.warnings.size(), 1u);
    EXPECT_NE(shown.warnings[0].find("Epochs or DOPs computation cannot be completed."), std::string::npos);
    // The flag belongs to the class and not to one document, so left set it would outlast this
    // computation.
    EXPECT_FALSE(VComputingEpochs::IsComputing());
}

// Close drops the epochs and what they were computed from: the next request
// computes everything.
TEST_F(DocumentTest, CloseDropsEverythingComputed) {
    ASSERT_TRUE(document.ComputeEpoch());
    // Set by hand so that the check after Close can tell a cleared flag from one that was never
    // set.
    document.SetDirty(true);
    EXPECT_TRUE(document.Close());
    EXPECT_EQ(document.GetEpochCount(), 0);
    EXPECT_FALSE(document.IsDirty());
    ASSERT_TRUE(document.ComputeEpoch());
    EXPECT_EQ(document.GetComputedEpochCount(), 7);
}

// The lookup by name is case-sensitive and answers 0 for an unknown name, so 0 is not a usable
// index. Index 8 has no property and gives flags 0 and a null name.
TEST(EpochDocumentProperties, NamesIndexesAndFlags) {
    EXPECT_EQ(VEpochDocument::FindProperty("EpochIterator"), 6);
    EXPECT_EQ(VEpochDocument::FindProperty("ComputeEpoch"), 7);
    EXPECT_EQ(VEpochDocument::FindProperty("computeepoch"), 0);
    EXPECT_EQ(VEpochDocument::PropertyFlags(6), 2);
    EXPECT_EQ(VEpochDocument::PropertyFlags(8), 0);
    EXPECT_STREQ(VEpochDocument::PropertyName(7), "ComputeEpoch");
    EXPECT_EQ(VEpochDocument::PropertyName(8), nullptr);
}

}  // namespace
