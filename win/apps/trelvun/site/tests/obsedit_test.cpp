// The obstruction editor's rules without a window: the state machine, the
// drawing style and the buttons.

#include "win/apps/trelvun/site/obsedit.h"

#include <gtest/gtest.h>

#include <new>

#include "indep/except/vxbase.h"
#include "win/winext/msgboxr.h"

namespace {

// Tests the obstruction state machine, the button rules and the drawing style without a window.
// Clicks enter through MouseDown as a direction and an elevation in degrees, buttons enter as
// events, and the tests check the returned state, the list and the recorded message boxes. The
// fixture and the machine share one list, so a test can put finished obstructions in before it
// clicks. A counting grid stands in for the control that would be redrawn.
class CountingGrid : public VObstructionRedraw {
public:
    void Redraw() override { ++redraws; }
    int redraws = 0;
};

// Builds a closed outline whose first vertex is repeated at the end: 40, 0, 50, 10 gives (40,0),
// (40,10), (50,10), (50,0), (40,0).
VObstructionData* NamedBox(const char* name, int a0, int e0, int a1, int e1) {
    auto* o = new VObstructionData(name);
    for (VPoint p : {VPoint{a0, e0}, VPoint{a0, e1}, VPoint{a1, e1}, VPoint{a1, e0}, VPoint{a0, e0}})
        o->AddVertex(p);
    return o;
}

class StateMachine : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = vSetMessageBoxPresenter(&boxes);
        machine.SetGrid(&grid);
    }
    void TearDown() override { vSetMessageBoxPresenter(previous_); }
    int Click(int a, int e) { return machine.MouseDown({a, e}); }
    // Copies the vertices out of the raw array so that whole outlines can be compared at once.
    std::vector<VPoint> Vertices(const VObstructionData& o) {
        return {o.GetVertices(), o.GetVertices() + o.GetPointCount()};
    }

    // Must be declared before machine, which takes it in its initializer.
    VObstructionListPtr list{new VObstructionDataManager()};
    VObstructionStateMachine machine{list, "Tower"};
    CountingGrid grid;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(StateMachine, DrawingStartsOnTheHorizonAndEndClosesThePolygon) {
    EXPECT_EQ(Click(100, 20), VObstructionStateMachine::kDrawing);
    EXPECT_EQ(machine.GetVertexCount(), 2) << "the horizon point below the first click comes first";
    Click(100, 20);  // the same point twice adds one vertex
    Click(120, 30);
    EXPECT_EQ(machine.GetVertexCount(), 3);
    EXPECT_EQ(machine.Event(VObstructionStateMachine::kEventEnd), VObstructionStateMachine::kIdle);
    ASSERT_EQ(list->GetCount(), 1);
    // End adds (120,0) below the last vertex and (100,0) to close the outline, which turns three
    // vertices into five.
    EXPECT_EQ(Vertices(list->GetAt(0)),
              (std::vector<VPoint>{{100, 0}, {100, 20}, {120, 30}, {120, 0}, {100, 0}}));
    EXPECT_EQ(list->GetAt(0).GetName(), "Tower");
    EXPECT_TRUE(list->IsUsed());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_GT(grid.redraws, 0);
}

// An obstruction drawn across north goes into the list as its two halves,
// within the limit of obstructions a point may have.
TEST_F(StateMachine, ObstructionDrawnAcrossNorthIsAddedAsItsTwoHalves) {
    // From 350 to 10 the short way passes north and spans 20 degrees.
    Click(350, 20);
    Click(10, 20);
    Click(10, 0);  // on the horizon: closes
    machine.Event(VObstructionStateMachine::kEventEnd);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(list->GetAt(0).Contains({355, 10}));
    EXPECT_TRUE(list->GetAt(1).Contains({5, 10}));
    // A shape that went the long way round, from 10 up to 350, would contain this point.
    EXPECT_EQ(list->FindObstruction({180, 10}), -1);
    EXPECT_TRUE(boxes.Boxes().empty());

    while (list->GetCount() < kMaxObstructions - 1) list->Add(NamedBox("Tower", 100, 0, 110, 5));
    // The list now holds 19, one below the limit. The two halves would make 21, so neither is
    // added and the count stays at 19.
    Click(350, 20);
    Click(10, 20);
    Click(10, 0);
    machine.Event(VObstructionStateMachine::kEventEnd);
    EXPECT_EQ(list->GetCount(), kMaxObstructions - 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "A point cannot contain more than 20 obstructions.");
}

TEST_F(StateMachine, EndWithTwoVerticesDiscardsAndButtonsSayReset) {
    // One click gives two vertices, the horizon point and the click itself, too few for a shape.
    // End then throws them away without a message, which is why the button reads Reset.
    Click(10, 20);
    VObstructionButtons b = ObstructionButtons(machine, *list);
    EXPECT_TRUE(b.end && b.remove && b.clear);
    EXPECT_TRUE(b.endReadsReset);
    machine.Event(VObstructionStateMachine::kEventEnd);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    b = ObstructionButtons(machine, *list);
    EXPECT_FALSE(b.end || b.remove || b.clear || b.endReadsReset);
    list->Add(new VObstructionData("Tower"));
    EXPECT_TRUE(ObstructionButtons(machine, *list).clear) << "one obstruction and no drawing";
}

TEST_F(StateMachine, CrossingEdgesAreRefusedOnEnd) {
    // The first edge, from (10,0) to (30,20), and the third, from (30,5) to (10,20), cross near
    // direction 21, elevation 11.
    for (VPoint p : {VPoint{10, 0}, VPoint{30, 20}, VPoint{30, 5}, VPoint{10, 20}})
        machine.MouseDown(p);
    machine.Event(VObstructionStateMachine::kEventEnd);
    EXPECT_EQ(list->GetCount(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Only the first 37 characters of the message are compared.
    EXPECT_EQ(boxes.Boxes()[0].text.substr(0, 37), "This obstruction is not valid and wil");
}

TEST_F(StateMachine, SelectingDeletingAndCancelling) {
    list->Add(NamedBox("Tower", 40, 0, 50, 10));
    list->Add(NamedBox("Tower", 60, 0, 70, 10));
    // The right edge lies outside the region; the retry one degree left finds it.
    EXPECT_EQ(Click(50, 5), VObstructionStateMachine::kSelected);
    EXPECT_EQ(machine.GetSelectedIndex(), 0);
    EXPECT_TRUE(list->GetAt(0).IsSelected());
    EXPECT_EQ(Click(65, 5), VObstructionStateMachine::kSelected) << "another click moves the selection";
    EXPECT_FALSE(list->GetAt(0).IsSelected());
    EXPECT_EQ(machine.Event(VObstructionStateMachine::kEventCancel), VObstructionStateMachine::kIdle);
    EXPECT_FALSE(list->GetAt(1).IsSelected());
    Click(45, 5);
    EXPECT_EQ(machine.Event(VObstructionStateMachine::kEventDelete), VObstructionStateMachine::kIdle);
    ASSERT_EQ(list->GetCount(), 1);
    // The box from 60 to 70 has moved to index 0, which shows that the selected one was removed.
    EXPECT_EQ(list->GetAt(0).GetVertex(0).x, 60);
    // Clear while selected leaves nothing to delete, so nothing stays selected.
    Click(65, 5);
    EXPECT_EQ(machine.Event(VObstructionStateMachine::kEventClear), VObstructionStateMachine::kIdle);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(machine.Event(VObstructionStateMachine::kEventDelete), VObstructionStateMachine::kIdle);
}

TEST_F(StateMachine, LimitsOfObstructionsAndVertices) {
    // The 20 boxes cover 0 to 5, 10 to 15 and so on up to 195. A click at 355 hits none of them
    // and would start a drawing, but the list is full.
    for (int i = 0; i < kMaxObstructions; ++i)
        list->Add(NamedBox("Tower", i * 10, 0, i * 10 + 5, 5));
    EXPECT_EQ(Click(355, 50), VObstructionStateMachine::kIdle);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "A point cannot contain more than 20 obstructions.");
    // Frees one place so that a drawing can start.
    list->Remove(19);
    Click(355, 0);
    // The direction alternates between 354 and 355 while the elevation rises, so no click repeats
    // the last point.
    for (int e = 1; e <= 60; ++e)
        Click(355 - e % 2, e);
    // Drawing stops at 48 of 50 vertices, which leaves room for the horizon point and the closing
    // point that End may have to add.
    EXPECT_EQ(machine.GetVertexCount(), kMaxObstructionVertices - 2);
    EXPECT_EQ(boxes.Boxes().back().text, "An obstruction cannot contain more than 50 vertices.");
    // The horizon still closes it: a point at elevation 0 is always taken.
    Click(354, 0);
    // The horizon point makes 49, and the last place is left for the closing vertex.
    EXPECT_EQ(machine.GetVertexCount(), kMaxObstructionVertices - 1);
}

TEST_F(StateMachine, ClearWhileDrawingDiscardsEverything) {
    list->Add(NamedBox("Tower", 40, 0, 50, 10));
    // One obstruction is finished and another is being drawn; Clear must drop both.
    Click(100, 10);
    Click(110, 10);
    EXPECT_EQ(machine.Event(VObstructionStateMachine::kEventClear), VObstructionStateMachine::kIdle);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(machine.GetCurrentObstruction(), nullptr);
}

// Without memory for a new obstruction the editor says so and stays idle;
// the obstructions already there are kept.
class ObstructionMachineOutOfMemory : public VObstructionStateMachine {
public:
    using VObstructionStateMachine::VObstructionStateMachine;
    // Switched on in the middle of the test to show that the same machine can draw again after a
    // failure.
    bool memory = false;

protected:
    std::unique_ptr<VObstructionData> NewObstruction(const std::string& name) override {
        // Throws in the step that creates the obstruction, before there is anything to draw into.
        if (!memory) throw std::bad_alloc();
        return VObstructionStateMachine::NewObstruction(name);
    }
};

TEST_F(StateMachine, NoMemoryForANewObstructionIsSaidAndNothingStarts) {
    list->Add(NamedBox("Tower", 40, 0, 50, 10));
    ObstructionMachineOutOfMemory starved(list, "Tower");
    starved.SetGrid(&grid);
    // One click above the horizon and one on it, since a drawing can start from either.
    for (VPoint p : {VPoint{100, 20}, VPoint{100, 0}}) {
        EXPECT_EQ(starved.MouseDown(p), VObstructionStateMachine::kIdle);
        EXPECT_EQ(starved.GetCurrentObstruction(), nullptr);
        // A count of -1 means that no drawing is in progress, as opposed to an empty one.
        EXPECT_EQ(starved.GetVertexCount(), -1);
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Memory problem.  Cannot start a new obstruction.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Orbelle");
    EXPECT_NE(boxes.Boxes()[0].style & os::MB_ICONEXCLAMATION, 0u);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_FALSE(ObstructionButtons(starved, *list).end);
    starved.memory = true;
    EXPECT_EQ(starved.MouseDown({100, 20}), VObstructionStateMachine::kDrawing);
    // The failed clicks left nothing behind: the count is that of a fresh drawing, horizon point
    // and click.
    EXPECT_EQ(starved.GetVertexCount(), 2);
}

TEST_F(StateMachine, ANullGridIsAnAssertionFailure) { EXPECT_THROW(machine.SetGrid(nullptr), VXAssert); }

TEST(ObstructionDrawing, OverlapsAndInvalidShapesAreMarkedRed) {
    VObstructionDataManager list;
    // Boxes 0 and 1 overlap between 45 and 50, box 2 stands apart, and the bow added last crosses
    // itself at (205,5).
    list.Add(NamedBox("Tower", 40, 0, 50, 10));
    list.Add(NamedBox("Tower", 45, 0, 55, 10));
    list.Add(NamedBox("Tower", 100, 0, 110, 10));
    auto* bow = new VObstructionData("Tower");
    for (VPoint p : {VPoint{200, 0}, VPoint{210, 10}, VPoint{210, 0}, VPoint{200, 10}, VPoint{200, 0}})
        bow->AddVertex(p);
    list.Add(bow);
    list.Select(2);
    using S = VObstructionStyle;
    // The overlapping box and the self-crossing bow share the first two values but differ in width
    // and fill, and the selected box 2 has a style of its own.
    EXPECT_EQ(ObstructionStyle(list, 0), (S{128, true, 3, S::kForwardDiagonal}));
    EXPECT_EQ(ObstructionStyle(list, 2), (S{255, false, 3, S::kBackDiagonal}));
    EXPECT_EQ(ObstructionStyle(list, 3), (S{128, true, 1, S::kHollow}));
    EXPECT_FALSE(bObstructionsAcceptable(list));
    // Removed from the back so that the lower indexes stay valid. Without the bow the overlap
    // alone still makes the list unacceptable; removing box 1 ends that.
    list.Remove(3);
    EXPECT_FALSE(bObstructionsAcceptable(list));
    list.Remove(1);
    EXPECT_TRUE(bObstructionsAcceptable(list));
    // A viewer marks nothing.
    VObstructionDataManager viewer(true);
    // These two overlap just as boxes 0 and 1 did above, yet a read-only list gives the default
    // style.
    viewer.Add(NamedBox("A", 40, 0, 50, 10));
    viewer.Add(NamedBox("B", 45, 0, 55, 10));
    EXPECT_EQ(ObstructionStyle(viewer, 0), (S{}));
}

}  // namespace
