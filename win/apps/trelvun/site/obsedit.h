#pragma once
// The obstruction editor's rules, without a window: the edit-mode state
// machine, the style an obstruction is drawn in and which buttons the editor
// enables. The sky grids are windows (dialogs/obsgrid.h).

#include <memory>
#include <string>
#include <vector>

#include "indep/except/pointer.h"
#include "platform/os/winuser.h"
#include "win/apps/trelvun/site/obstruct.h"

using VObstructionListPtr = VXCountedPointer<VObstructionDataManager>;

// What the state machine redraws after a change (the grid window).
class VObstructionRedraw {
public:
    virtual ~VObstructionRedraw() = default;
    virtual void Redraw() = 0;
};

class VObstructionStateMachine {
public:
    enum State : int { kIdle = 0, kSelected = 1, kDrawing = 2 };
    enum EventCode : int { kEventClear = 0, kEventDelete = 1, kEventEnd = 2, kEventCancel = 4 };

    VObstructionStateMachine(VObstructionListPtr list, std::string name);
    virtual ~VObstructionStateMachine() = default;

    int MouseDown(const VPoint& p);
    int Event(int code);
    int GetState() const { return state_; }
    // Of the obstruction being drawn; -1 when none.
    int GetVertexCount() const { return drawn_ ? drawn_->GetPointCount() : -1; }
    const VObstructionData* GetCurrentObstruction() const { return drawn_.get(); }
    int GetSelectedIndex() const { return selected_; }
    // A null grid is an assertion failure.
    void SetGrid(VObstructionRedraw* grid);
    // The window that owns the message boxes.
    void SetOwner(os::HWND owner) { owner_ = owner; }

protected:
    // A new, empty obstruction; throws std::bad_alloc without memory for it.
    virtual std::unique_ptr<VObstructionData> NewObstruction(const std::string& name) {
        return std::make_unique<VObstructionData>(name);
    }

private:
    bool SelectAt(const VPoint& p);
    bool StartAt(const VPoint& p);
    void AddVertex(const VPoint& p);
    void Close();
    void Discard() { drawn_.reset(); }
    void Redraw();
    void Warn(const std::string& text) const;
    void WarnTooMany() const;

    int state_ = kIdle;
    VObstructionListPtr list_;
    VObstructionRedraw* grid_ = nullptr;
    int selected_ = -1;
    std::unique_ptr<VObstructionData> drawn_;
    std::string name_;
    os::HWND owner_ = nullptr;
};

struct VPixel {
    int x = 0, y = 0;
    bool operator==(const VPixel&) const = default;
};

// How one obstruction of the list is drawn.
struct VObstructionStyle {
    enum Hatch { kBackDiagonal, kForwardDiagonal, kHollow };
    int intensity = 128;  // 255 when selected
    bool red = false;     // else blue
    int penWidth = 3;
    Hatch hatch = kBackDiagonal;
    bool operator==(const VObstructionStyle&) const = default;
};
VObstructionStyle ObstructionStyle(const VObstructionDataManager& list, int index);

// The editor's buttons after a state change.
struct VObstructionButtons {
    bool end = false, remove = false, clear = false;
    bool endReadsReset = false;
};
VObstructionButtons ObstructionButtons(const VObstructionStateMachine& machine, const VObstructionDataManager& list);

// OK's test: no two obstructions overlap and every one is valid.
bool bObstructionsAcceptable(const VObstructionDataManager& list);
