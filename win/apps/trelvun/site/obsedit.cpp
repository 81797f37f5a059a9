/*
 * Turns clicks and button events into obstructions in a shared list, and decides how each is
 * drawn, which buttons apply and whether the list is acceptable. A click while idle or selected
 * tries to select an obstruction, else starts an outline; further clicks add vertices to drawn_
 * until an event ends, deletes, clears or cancels it. Between calls drawn_ is set just while the
 * state is kDrawing, and selected_ is 0 or more just while it is kSelected, so state and member
 * must change together. A finished outline reaches the list through Close, which closes, splits
 * and checks it.
 */
#include "win/apps/trelvun/site/obsedit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/obstructions.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/winext/msgboxr.h"

VObstructionStateMachine::VObstructionStateMachine(VObstructionListPtr list, std::string name)
    : list_(std::move(list)), name_(std::move(name)) {}

void VObstructionStateMachine::SetGrid(VObstructionRedraw* grid) {
    if (!grid)
        vThrowAssert(__FILE__, __LINE__);
    grid_ = grid;
}

void VObstructionStateMachine::Redraw() {
    if (grid_)
        grid_->Redraw();
}

void VObstructionStateMachine::Warn(const std::string& text) const {
    iMessageBox(owner_, text.c_str(), sSiteText(kTextSiteCaption).c_str(), os::MB_OK | os::MB_ICONEXCLAMATION,
                nullptr);
}

int VObstructionStateMachine::MouseDown(const VPoint& p) {
    switch (state_) {
    case kDrawing:
        AddVertex(p);
        break;
    case kSelected:
        // Falling through to idle lets one click drop the old selection and also select or start
        // at the new place. The old flag is cleared here because Select leaves the other entries'
        // flags alone.
        list_->UnselectAll();
        selected_ = -1;
        state_ = kIdle;
        [[fallthrough]];
    case kIdle:
        if (SelectAt(p))
            state_ = kSelected;
        else if (StartAt(p))
            state_ = kDrawing;
        break;
    }
    return state_;
}

int VObstructionStateMachine::Event(int code) {
    switch (code) {
    case kEventClear:
        // The outline being drawn is not in the list yet, so RemoveAll would not reach it.
        if (state_ == kDrawing) {
            Discard();
            state_ = kIdle;
        }
        list_->RemoveAll();
        selected_ = -1;
        if (state_ == kSelected)
            state_ = kIdle;  // nothing is left to be selected
        Redraw();
        break;
    case kEventDelete:
        if (state_ == kSelected) {
            list_->Remove(selected_);
            selected_ = -1;
        } else if (state_ == kDrawing) {
            Discard();
        } else {
            break;
        }
        state_ = kIdle;
        Redraw();
        break;
    case kEventEnd:
        if (state_ == kDrawing) {
            Close();
            state_ = kIdle;
            Redraw();
        }
        break;
    case kEventCancel:
        if (state_ == kSelected) {
            list_->UnselectAll();
            selected_ = -1;
            state_ = kIdle;
            Redraw();
        } else if (state_ == kDrawing) {
            Discard();
            state_ = kIdle;
            Redraw();
        }
        break;
    default:
        break;
    }
    return state_;
}

bool VObstructionStateMachine::SelectAt(const VPoint& p) {
    // The region rule leaves an obstruction's right and top edges outside, so
    // a click one degree to the left still selects it.
    int index = list_->FindObstruction(p);
    // An outline from azimuth 10 to 20 covers cells 10 to 19: a click at 20 misses, and this
    // second try at 19 finds it.
    if (index < 0)
        index = list_->FindObstruction({p.x - 1, p.y});
    if (index < 0)
        return false;
    list_->Select(index);
    selected_ = index;
    Redraw();
    return true;
}

void VObstructionStateMachine::WarnTooMany() const {
    char text[128];
    // The text is itself the format string, so its conversion must match the count passed here.
    std::snprintf(text, sizeof text, sSiteText(kTextTooManyObstructions).c_str(), kMaxObstructions);
    Warn(text);
}

bool VObstructionStateMachine::StartAt(const VPoint& p) {
    if (list_->GetCount() >= kMaxObstructions) {
        WarnTooMany();
        return false;
    }
    list_->UnselectAll();
    Redraw();
    drawn_.reset();
    try {
        drawn_ = NewObstruction(name_);
        // A click at (40, 25) gives the vertices (40, 0) and (40, 25), so the outline rises from
        // the horizon. A click at elevation 0 is already such a point and gives one vertex.
        if (p.y != 0)
            drawn_->AddVertex({p.x, 0});
        drawn_->AddVertex(p);
    } catch (const std::bad_alloc&) {
        // On false the state stays kIdle, so no half-built outline may remain in drawn_.
        drawn_.reset();
        Warn(sSiteText(kTextObstructionMemory));
        return false;
    }
    return true;
}

void VObstructionStateMachine::AddVertex(const VPoint& p) {
    const int n = drawn_->GetPointCount();
    // Room is kept for the horizon point and the closing vertex End adds.
    if (p.y > 0 && n >= kMaxObstructionVertices - 2) {
        char text[128];
        std::snprintf(text, sizeof text, sSiteText(kTextTooManyVertices).c_str(), kMaxObstructionVertices);
        Warn(text);
        return;
    }
    if (n > 0 && drawn_->GetVertex(n - 1) == p)
        return;
    drawn_->AddVertex(p);
}

// Moving drawn_ out first means that no outline is left in progress, whichever return is taken.
// Two vertices or fewer are dropped without a message. Clicks at (10, 20) and (30, 20) have stored
// (10, 0), (10, 20), (30, 20); this adds (30, 0) and then (10, 0) to close the ring.
void VObstructionStateMachine::Close() {
    std::unique_ptr<VObstructionData> o = std::move(drawn_);
    if (!o || o->GetPointCount() <= 2)
        return;
    const VPoint last = o->GetVertex(o->GetPointCount() - 1);
    if (last.y > 0)
        o->AddVertex({last.x, 0});
    if (!(last == o->GetVertex(0)))
        o->AddVertex(o->GetVertex(0));
    std::vector<std::unique_ptr<VObstructionData>> parts = SplitAtNorth(*o);
    // All parts are tested, and the list's limit checked for their total, before the first is
    // added: an outline across north goes in whole or not at all.
    if (parts.empty() || !std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p->IsValid(); })) {
        Warn(sSiteText(kTextObstructionInvalid));
        return;
    }
    if (list_->GetCount() + static_cast<int>(parts.size()) > kMaxObstructions) {
        WarnTooMany();
        return;
    }
    for (auto& part : parts)
        list_->Add(part.release());
}

// Style and buttons

VObstructionStyle ObstructionStyle(const VObstructionDataManager& list, int index) {
    const VObstructionData& o = list.GetAt(index);
    VObstructionStyle s;
    s.intensity = o.IsSelected() ? 255 : 128;
    if (list.IsReadOnly())
        return s;
    if (!o.IsValid()) {
        s.red = true;
        s.penWidth = 1;
        s.hatch = VObstructionStyle::kHollow;
    }
    // Runs after the validity test, so an invalid obstruction that also overlaps gets the diagonal
    // hatch in place of the hollow one but keeps the pen width of 1.
    for (int i = 0; i < list.GetCount(); ++i) {
        const VObstructionData& other = list.GetAt(i);
        if (other == o || !o.Overlaps(other))
            continue;
        s.red = true;
        s.hatch = VObstructionStyle::kForwardDiagonal;
        break;
    }
    return s;
}

VObstructionButtons ObstructionButtons(const VObstructionStateMachine& machine, const VObstructionDataManager& list) {
    VObstructionButtons b;
    const int state = machine.GetState();
    b.end = b.remove = state != VObstructionStateMachine::kIdle;
    // Below three vertices Close would drop the outline, so ending it amounts to a reset.
    b.endReadsReset = state == VObstructionStateMachine::kDrawing && machine.GetVertexCount() < 3;
    // No drawing counts as no vertices (not as -1, which would hide one obstruction).
    b.clear = list.GetCount() + std::max(machine.GetVertexCount(), 0) > 0;
    return b;
}

// Pairs are told apart by index, so two identical obstructions that cover a cell are refused. An
// empty list is acceptable.
bool bObstructionsAcceptable(const VObstructionDataManager& list) {
    for (int i = 0; i < list.GetCount(); ++i)
        for (int j = 0; j < list.GetCount(); ++j)
            if (i != j && list.GetAt(i).Overlaps(list.GetAt(j)))
                return false;
    return list.AreAllValid();
}
