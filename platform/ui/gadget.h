#pragma once
// Gadgets: light-weight items laid out and painted by a gadget window (tool
// bar buttons, status-bar text panes). Points given to a gadget are relative to
// its own top-left corner.

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/bitmap.h"
#include "platform/ui/geometry.h"
#include "platform/ui/module.h"

namespace owl {

class TDC;
class TGadgetWindow;

class TGadget {
public:
    enum TBorderStyle { None, Plain, Raised, Recessed, Embossed };

    explicit TGadget(int id = 0, TBorderStyle style = None);
    virtual ~TGadget();
    TGadget(const TGadget&) = delete;
    TGadget& operator=(const TGadget&) = delete;

    int GetId() const { return Id; }
    TGadgetWindow* GetGadgetWindow() const { return Window; }
    const TRect& GetBounds() const { return Bounds; }
    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    bool GetEnabled() const { return Enabled; }
    // The short text the bar shows beside the mouse over the gadget; none when empty.
    const std::string& GetToolTip() const { return ToolTip; }
    void SetToolTip(std::string text) { ToolTip = std::move(text); }
    void SetShrinkWrap(bool width, bool height);
    void SetSize(const TSize& size);
    void Invalidate();

    virtual void SetEnabled(bool enabled);
    virtual void GetDesiredSize(TSize& size);
    virtual void SetBounds(const TRect& bounds);
    virtual bool IdleAction(long idleCount);
    virtual void CommandEnable();
    virtual void SysColorChange() {}
    virtual void Created() {}
    virtual void Inserted() {}
    virtual void Moved() {}
    virtual void Removed() {}
    virtual bool PtIn(const TPoint& point);
    virtual void Paint(TDC& dc);
    virtual void PaintBorder(TDC& dc);
    virtual void MouseEnter(unsigned modKeys, const TPoint& point);
    virtual void MouseMove(unsigned modKeys, const TPoint& point);
    virtual void MouseLeave(unsigned modKeys, const TPoint& point);
    virtual void LButtonDown(unsigned modKeys, const TPoint& point);
    virtual void RButtonDown(unsigned modKeys, const TPoint& point);
    virtual void LButtonUp(unsigned modKeys, const TPoint& point);
    virtual void RButtonUp(unsigned modKeys, const TPoint& point);

protected:
    friend class TGadgetWindow;
    TRect GetInnerRect() const;

    int Id;
    TBorderStyle BorderStyle;
    TRect Bounds;
    TSize Size;
    bool Enabled = true;
    bool ShrinkWrapWidth = true;
    bool ShrinkWrapHeight = true;
    bool Pressed = false;
    std::string ToolTip;
    TGadgetWindow* Window = nullptr;
};

// A text pane; its width holds numChars average characters unless sized.
class TTextGadget : public TGadget {
public:
    enum TAlign { Left, Center, Right };
    TTextGadget(int id = 0, TBorderStyle style = Recessed, TAlign align = Left, int numChars = 10,
                const char* text = nullptr);
    const std::string& GetText() const { return Text; }
    virtual void SetText(const char* text);
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC& dc) override;

protected:
    std::string Text;
    TAlign Align;
    int NumChars;
};

// A blank space between gadgets.
class TSeparatorGadget : public TGadget {
public:
    explicit TSeparatorGadget(int size = 6);
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC&) override {}

private:
    int Space;
};

// A tool-bar button that sends its command to the bar's parent when clicked.
// Its picture is the module's bitmap with the glyph's number; a module without
// one gives the string with that number, drawn as a label.
class TButtonGadget : public TGadget {
public:
    enum TType { Command, Exclusive, NonExclusive };
    enum TState { Up, Down, Indeterminate };
    TButtonGadget(TResId glyph, int id, TType type = Command, bool enabled = false, TState state = Up,
                  bool repeat = false);
    TState GetButtonState() const { return State; }
    void SetButtonState(TState state);
    const std::string& GetLabel() const { return Label; }
    // Null when the button shows its label.
    const TDib* GetPicture() const { return Picture.get(); }
    void GetDesiredSize(TSize& size) override;
    void Inserted() override;
    void CommandEnable() override;
    void Paint(TDC& dc) override;
    void LButtonDown(unsigned modKeys, const TPoint& point) override;
    void LButtonUp(unsigned modKeys, const TPoint& point) override;

private:
    TResId Glyph;
    TType Type;
    TState State;
    std::string Label;
    std::unique_ptr<TDib> Picture;
};

}  // namespace owl
