#pragma once
// A progress gauge drawn by the layer (so that it can show its label, e.g.
// "%d%%"), and a small looping animation.

#include <string>

#include "platform/ui/control.h"

namespace owl {

class TGauge : public TControl {
public:
    TGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool isHorizontal = true,
           int margin = 1, TModule* module = nullptr);
    void SetRange(int min, int max);
    void SetValue(int value);
    int GetValue() const { return Value; }
    void GetRange(int& min, int& max) const {
        min = Min;
        max = Max;
    }
    // The label as shown: the title with the percentage for a %d.
    std::string GetLabel() const;
    void Paint(TDC& dc, bool erase, const TRect& rect) override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
    bool PaintsItself() const override { return true; }

private:
    int Min = 0, Max = 100, Value = 0, Margin;
    bool Horizontal;
};

// A looping animation (the program's clips are replaced by a drawn spinner).
class TAnimateCtrl : public TControl {
public:
    TAnimateCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    bool Open(int resourceId);
    bool Play(unsigned from = 0, unsigned to = static_cast<unsigned>(-1), unsigned repeat = static_cast<unsigned>(-1));
    void Stop();
    bool IsPlaying() const { return Playing; }
    void Paint(TDC& dc, bool erase, const TRect& rect) override;
    void EvTimer(unsigned timerId) override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
    bool PaintsItself() const override { return true; }

private:
    static constexpr int kFrames = 12;
    int Clip = 0;
    int Frame = 0;
    int TurnsLeft = -1;
    bool Playing = false;
};

}  // namespace owl
