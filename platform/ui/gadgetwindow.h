#pragma once
// A window that lays out gadgets in a row and paints them: tool bars and
// status bars.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/gadget.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/window.h"

namespace owl {

// The gadget-window font of the given point size.
TFont TGadgetWindowFont(int pointSize = 10);

class TGadgetWindow : public TWindow {
public:
    enum TPlacement { Before, After };

    TGadgetWindow(TWindow* parent = nullptr, const TFont* font = nullptr, TModule* module = nullptr);
    ~TGadgetWindow() override;

    // Takes ownership of the gadget.
    virtual void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);
    // Gives the gadget back to the caller.
    virtual TGadget* Remove(TGadget& gadget);
    TGadget* GadgetWithId(int id) const;
    TGadget* FirstGadget() const;
    TGadget* NextGadget(TGadget& gadget) const;
    int GadgetCount() const { return static_cast<int>(Gadgets.size()); }
    TGadget* GadgetFromPoint(const TPoint& point) const;

    const TFont& GetFont() const { return Font; }
    TRect GetInnerRect() const;
    virtual void LayoutSession();
    // Asks the command enablers about every gadget.
    void UpdateGadgetStates();
    void GadgetChangedSize(TGadget& gadget);
    void InvalidateGadget(TGadget& gadget);
    int GetFontHeight() const;
    int GetAveCharWidth() const;
    int GetTextWidth(const std::string& text) const;

    bool IdleAction(long idleCount) override;
    void Paint(TDC& dc, bool erase, const TRect& rect) override;
    void EvSize(unsigned sizeType, const TSize& size) override;
    void EvLButtonDown(unsigned modKeys, const TPoint& point) override;
    void EvLButtonUp(unsigned modKeys, const TPoint& point) override;
    void EvRButtonDown(unsigned modKeys, const TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const TPoint& point) override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
    void SetupWindow() override;
    TSize DesiredBarSize();

    std::vector<std::unique_ptr<TGadget>> Gadgets;
    TFont Font;
    TGadget* Captured = nullptr;
    int Margin = 2;
    // Gadgets that do not fit the width go on to further rows (tool bars);
    // otherwise one row, whose room left goes to the message pane.
    bool WrapRows = false;
    // The message pane takes the width a single row leaves over; a bar that
    // gives it to another gadget turns this off.
    bool MessageTakesSpare = true;
    int LaidOutWidth = -1;

private:
    const TEXTMETRIC& FontMetrics() const;
    // Layouts ask for the font's measures many times; measured once per font.
    mutable std::optional<std::pair<TFont, TEXTMETRIC>> Measured;
};

class TControlBar : public TGadgetWindow {
public:
    explicit TControlBar(TWindow* parent = nullptr, const TFont* font = nullptr, TModule* module = nullptr);
};

// A bar with a message pane on the left (id IDG_MESSAGE) for hints and messages.
inline constexpr int IDG_MESSAGE = 0x7FFF;

class TMessageBar : public TGadgetWindow {
public:
    explicit TMessageBar(TWindow* parent = nullptr, const TFont* font = nullptr, TModule* module = nullptr);
    void SetText(const char* text);
    void SetHintText(const char* text) { SetText(text); }
};

class TStatusBar : public TMessageBar {
public:
    TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle borderStyle = TGadget::Recessed,
               unsigned modeIndicators = 0, const TFont* font = nullptr, TModule* module = nullptr);

protected:
    TGadget::TBorderStyle GadgetBorderStyle;
};

}  // namespace owl
