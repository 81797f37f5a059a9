#pragma once
// A window that places its children by constraints on their edges, relative to
// itself or to a sibling, again whenever its size changes.

#include <map>

#include "platform/ui/window.h"

namespace owl {

enum TEdge { lmLeft, lmTop, lmRight, lmBottom, lmCenter };
enum TWidthHeight { lmWidth = 5, lmHeight = 6 };
enum TRelationship { lmAsIs, lmPercentOf, lmAbove, lmLeftOf = lmAbove, lmBelow, lmRightOf = lmBelow, lmSameAs,
                     lmAbsolute };
inline TWindow* const lmParent = nullptr;

struct TLayoutConstraint {
    TRelationship Relationship = lmAsIs;
    TWindow* RelWin = lmParent;
    int OtherEdge = lmLeft;
    int Value = 0;  // pixels, or percent for lmPercentOf
};

// X and Width for the horizontal axis, Y and Height for the vertical one; each
// constraint says where its edge goes.
struct TLayoutMetrics {
    TLayoutConstraint X, Y, Width, Height;
    TLayoutMetrics();
};

class TLayoutWindow : public TWindow {
public:
    TLayoutWindow(TWindow* parent, const std::string& title = {}, TModule* module = nullptr);
    void SetChildLayoutMetrics(TWindow& child, const TLayoutMetrics& metrics);
    bool GetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics) const;
    bool RemoveChildLayoutMetrics(TWindow& child);
    virtual void Layout();
    void EvSize(unsigned sizeType, const TSize& size) override;

protected:
    void SetupWindow() override;

private:
    TRect Place(const TLayoutMetrics& m, std::map<TWindow*, TRect>& placed);
    std::map<TWindow*, TLayoutMetrics> Metrics;
};

}  // namespace owl
