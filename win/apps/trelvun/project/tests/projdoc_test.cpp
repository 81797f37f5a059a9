// The project document: its properties, the forwarding to its children,
// what marks it dirty, its title and a new project's span.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "indep/convert/dtserv.h"

#include "win/apps/trelvun/project/tests/projfixture.h"

using namespace projtest;

namespace {

class ProjectDocument : public ProjectTest {};

// Checks that the project numbers its children's properties as one continuous range after its own,
// and that reads and writes by such a number reach the child that owns it.
TEST_F(ProjectDocument, ChildrenPropertiesAreReachedThroughTheProject) {
    auto doc = OpenProject("");
    ASSERT_TRUE(doc);
    // Own numbers first, then the parameters, site, epoch and control-points
    // documents' own numbers in that order.
    const int first = VSkyvaneProjectDocument::NextProjectProperty;
    EXPECT_EQ(doc->FindProperty("ComputationParameters"), first + 1);
    // The next number after the almanac's already belongs to the site document. A property added
    // to the parameters document therefore shifts the numbers of those behind it, which is why
    // callers look them up by name.
    EXPECT_EQ(doc->FindProperty("Almanac"), first + 3);
    EXPECT_EQ(doc->FindProperty("Add"), first + 4);
    const int selected = doc->FindProperty("SelectedSite");
    EXPECT_STREQ(doc->PropertyName(selected), "SelectedSite");
    EXPECT_STREQ(doc->PropertyName(doc->FindProperty("EpochIterator")), "EpochIterator");
    EXPECT_STREQ(doc->PropertyName(doc->NumProperties()), "SelectedSite");  // control points come last
    // Valid numbers run up to and including NumProperties(); one past it has no name, and 0 is the
    // answer for a name that isn't found.
    EXPECT_EQ(doc->PropertyName(doc->NumProperties() + 1), nullptr);
    EXPECT_EQ(doc->FindProperty("NoSuchProperty"), 0);

    VSkyvaneParameters p;
    // The return value is the number of bytes delivered, here 26, the same length the Computation
    // section records in the project file.
    EXPECT_EQ(doc->GetProperty(doc->FindProperty("ComputationParameters"), &p), 26);
    EXPECT_EQ(p.interval, 10);
    EXPECT_EQ(p.elevationMask, 15);
    EXPECT_EQ(p.skipUnhealthy, 1);
    for (uint8_t slot = 1; slot <= 61; ++slot) EXPECT_TRUE(p.satellites.Contains(slot)) << int(slot);

    VSkyvaneParametersDocument* parameters = nullptr;
    // The document properties hand out a pointer to the child, so the size returned is that of a
    // pointer. They have no text form, which gives 0, and can't be set.
    EXPECT_EQ(doc->GetProperty(doc->FindProperty("SkyvaneParametersDocument"), &parameters), int(sizeof(void*)));
    EXPECT_EQ(parameters, &doc->Parameters());
    char text[8];
    EXPECT_EQ(doc->GetProperty(doc->FindProperty("SiteDocument"), text, 7), 0);
    EXPECT_EQ(doc->SetProperty(doc->FindProperty("EpochDocument"), &p), false);
}

// The plots draw with the colours of the settings the host reads (NBCOLOR).
TEST_F(ProjectDocument, PlotsGetTheColourSetting) {
    // The count is changed after the project is open, so each call has to ask the host again; a
    // value kept from opening would fail from the second colour count on.
    auto doc = OpenProject("");
    ASSERT_TRUE(doc);
    for (int colours : {2, 16, 256}) {
        host.colorCount = colours;
        EXPECT_EQ(doc->EpochProject().GetColorCount(), colours);
    }
}

// The version packs major * 65536 + minor, as CheckHeader does, so 1.0 reads as 65536; asked for
// as text, the same property gives "1.0".
TEST_F(ProjectDocument, VersionAndProjectionName) {
    auto doc = OpenProject("");
    ASSERT_TRUE(doc);
    int32_t version = 0;
    EXPECT_EQ(doc->GetProperty(VSkyvaneProjectDocument::VersionNumberProperty, &version), 4);
    EXPECT_EQ(version, 65536);
    char text[32];
    EXPECT_EQ(doc->GetProperty(VSkyvaneProjectDocument::VersionNumberProperty, text, 31), 3);
    EXPECT_STREQ(text, "1.0");

    // The name field has 12 bytes including its NUL, so 15 letters are cut to 11. The length
    // passed to a text read doesn't count the terminator: 5 delivers five letters and needs a
    // buffer of six.
    EXPECT_TRUE(doc->SetProperty(VSkyvaneProjectDocument::ProjectionNameProperty, "ABCDEFGHIJKLMNO"));
    EXPECT_EQ(doc->GetProperty(VSkyvaneProjectDocument::ProjectionNameProperty, text, 31), 11);
    EXPECT_STREQ(text, "ABCDEFGHIJK");
    EXPECT_EQ(doc->GetProperty(VSkyvaneProjectDocument::ProjectionNameProperty, text, 5), 5);
    EXPECT_STREQ(text, "ABCDE");
}

// Follows two separate marks through a session: the epochs' mark says that results are out of
// date, the project's mark that there is something to save. A new almanac or mask sets both,
// computing clears the first, and announcing a selection sets the first alone.
TEST_F(ProjectDocument, ChangesMarkEpochsForRecomputingButComputingIsNoChange) {
    auto doc = OpenProject("");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->IsProjectDirty());
    auto almanac = SampleAlmanac();
    const int almanacIndex = doc->FindProperty("Almanac");
    EXPECT_TRUE(doc->SetProperty(almanacIndex, almanac.get()));
    EXPECT_TRUE(doc->Epochs().IsDirty());
    EXPECT_TRUE(doc->IsProjectDirty());
    EXPECT_EQ(host.pane, "sample-gps.yuma");

    VSite site;
    site.SetName("Here");
    site.SetCoordinate(VCoordinate(0.2, 0.8, 50));
    site.SetSelected(true);
    ASSERT_TRUE(doc->Sites().Add(site));
    doc->SetDocPath((dir / "P.OVB").string());
    ASSERT_TRUE(doc->Commit());
    EXPECT_FALSE(doc->IsProjectDirty());

    int ok = 0;
    // Reading this property is what runs the computation; the outcome arrives in ok, while the
    // return value is just the size of the int.
    ASSERT_EQ(doc->GetProperty(doc->FindProperty("ComputeEpoch"), &ok), int(sizeof(int)));
    EXPECT_EQ(ok, 1) << (host.messages.empty() ? "" : host.messages.back());
    EXPECT_GT(doc->Epochs().GetEpochCount(), 100);
    EXPECT_FALSE(doc->Epochs().IsDirty());
    EXPECT_FALSE(doc->IsProjectDirty());

    // A selection announced again is computed again; it is nothing to save.
    VSite announced;
    // The site goes in empty and comes back filled with the table's selected one, so the caller's
    // object is written to although the call is a set.
    EXPECT_TRUE(doc->SetProperty(doc->FindProperty("SelectedSite"), &announced));
    EXPECT_STREQ(announced.GetName(), "Here");
    EXPECT_TRUE(doc->Epochs().IsDirty());
    EXPECT_FALSE(doc->IsProjectDirty());
    // Computes once more so that the epochs start up to date, and the mark checked after the mask
    // change comes from that change.
    ASSERT_EQ(doc->GetProperty(doc->FindProperty("ComputeEpoch"), &ok), int(sizeof(int)));

    VSkyvaneParameters p;
    doc->GetProperty(doc->FindProperty("ComputationParameters"), &p);
    p.elevationMask = 25;
    EXPECT_TRUE(doc->SetProperty(doc->FindProperty("ComputationParameters"), &p));
    EXPECT_TRUE(doc->Epochs().IsDirty());
    EXPECT_TRUE(doc->IsProjectDirty());

    // Rejecting and taking back a satellite leaves the set as it was.
    VSatelliteSet before;
    doc->GetProperty(doc->FindProperty("Satellite"), &before);
    // The slot number itself travels in the pointer argument; it is not an address and must not be
    // read through.
    doc->SetProperty(doc->FindProperty("ClearSatellite"), reinterpret_cast<const void*>(intptr_t{5}));
    VSatelliteSet middle;
    doc->GetProperty(doc->FindProperty("Satellite"), &middle);
    EXPECT_FALSE(middle.Contains(5));
    doc->SetProperty(doc->FindProperty("Satellite"), reinterpret_cast<const void*>(intptr_t{5}));
    VSatelliteSet after;
    doc->GetProperty(doc->FindProperty("Satellite"), &after);
    EXPECT_EQ(after, before);
}

// A new span has to begin at midnight of the day the user's clock shows, which may be another day
// than the GPS one, and to last 23 hours 59 minutes.
TEST_F(ProjectDocument, NewSpanStartsAtTodaysMidnight) {
    struct Case {
        int format;
        int32_t offsetHours;
        int32_t beginTicksOfWeek;  // of week 2400; now is day 3, 05:00
    };
    // UTC and local clocks run 18 leap seconds behind GPS time in week 2400:
    // their midnight is 00:00:18 on the GPS clock, so the span reads 00:00.
    constexpr int32_t kLeap = 18 * 100;
    // An hour is 360000 ticks. With offset 2, local midnight is 2 hours before UTC midnight of day
    // 3, so 720000 ticks come off. With offset -6 the local day is still day 2 and began at 06:00
    // UTC, so 2160000 ticks are added to day 2.
    const Case cases[] = {
        {1, 0, 3 * kTicksPerDay + kLeap},
        {0, 0, 3 * kTicksPerDay},
        {2, 2, 3 * kTicksPerDay - 2 * 360000 + kLeap},   // local 07:00, midnight was at 22:00 UTC
        {2, -6, 2 * kTicksPerDay + 6 * 360000 + kLeap},  // local 23:00 the day before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format * 100 + c.offsetHours);
        host.timeFormat = c.format;
        host.localOffset = c.offsetHours * 360000;
        // Built inside the loop because the span is worked out from the host's clock, format and
        // offset, which are set just above.
        VSkyvaneParametersDocument parameters(nullptr, &host);
        VSkyvaneParameters p = parameters.GetParameters();
        EXPECT_EQ(p.begin.GetWeek(), 2400);
        EXPECT_EQ(p.begin.GetTimeOfWeek(), c.beginTicksOfWeek);
        EXPECT_EQ(p.end.Ticks() - p.begin.Ticks(), 86340 * 100);
        EXPECT_FALSE(parameters.IsDirty());
        VDateTimeServer server;
        server.SetTimeFormatAndOffset(c.format, host.localOffset);
        char text[32];
        // GPS format shows seconds of the week, 3 * 86400 = 259200, where the other two show the
        // time of day.
        server.FormatTime(p.begin, VDateTimeServer::kShortTime, text, sizeof text, " ");
        EXPECT_STREQ(text, c.format == 0 ? "259200" : "00:00");
    }
}

// The title is the file name without its folder, or the new-project text while there is no path.
// Closing a project empties it.
TEST_F(ProjectDocument, TitleFollowsPathAndWriteAccess) {
    auto doc = OpenProject("");
    ASSERT_TRUE(doc);
    EXPECT_EQ(host.title, "New Orbelle Project");
    doc->SetDocPath((dir / "Survey.OVB").string());
    EXPECT_EQ(host.title, "Survey.OVB");
    doc->SetDocPath("");
    EXPECT_EQ(host.title, "New Orbelle Project");

    const std::string path = Write("RO.OVB", ProjectFile(1, 0));
    chmod(path.c_str(), 0444);
    // Needed before the open: a superuser may write even a 0444 file, and Load decides on
    // read-only by asking for write access with the effective user.
    WithoutFileOverride asUser;
    auto readOnly = OpenProject(path);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(host.title, "RO.OVB {Read Only}");
    readOnly.reset();
    EXPECT_EQ(host.title, "");
}

}  // namespace
