#pragma once
// Text metrics that follow the height alone, so layouts in tests are exact:
// cell height h, internal leading h/7, average width h/2, widest h; a text is
// 6/10 h per character wide. A device can be told to fail at some heights.

#include <functional>
#include <memory>

#include "win/wingraph/dimfont.h"

class FakeMeasureDevice : public VMeasureDevice {
public:
    explicit FakeMeasureDevice(int dpi, std::function<bool(int)> fails = {}) : dpi(dpi), fails(std::move(fails)) {}
    bool GetMetrics(const VGraphFontManager& f, owl::TEXTMETRIC& tm) override {
        ++*measurements();
        if (f.height <= 0 || (fails && fails(f.height)))
            return false;
        tm = {};
        tm.tmHeight = f.height;
        tm.tmInternalLeading = f.height / 7;
        tm.tmAveCharWidth = f.height / 2;
        tm.tmMaxCharWidth = f.height;
        return true;
    }
    bool GetExtent(const VGraphFontManager& f, const std::string& text, owl::TSize& extent) override {
        ++*measurements();
        if (f.height <= 0 || (fails && fails(f.height)))
            return false;
        extent = {static_cast<int>(text.size()) * f.height * 6 / 10, f.height};
        return true;
    }
    int GetLogPixelsY() override { return dpi; }
    static int* measurements() {
        static int count = 0;
        return &count;
    }

private:
    int dpi;
    std::function<bool(int)> fails;
};

// Installs fake devices (screen 96 dpi, printer 300 dpi) for a scope.
class FakeMeasureScope {
public:
    explicit FakeMeasureScope(std::function<bool(int)> fails = {}) {
        vSetMeasureDeviceFactory([fails](int screen) {
            return std::make_unique<FakeMeasureDevice>(screen == 1 ? 96 : 300, fails);
        });
    }
    ~FakeMeasureScope() { vSetMeasureDeviceFactory({}); }
};
