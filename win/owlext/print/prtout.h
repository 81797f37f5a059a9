#pragma once
// Printouts that print a window by letting it paint itself on the page: a
// graph on one page, scaled to the page (stretched, or with its proportions
// kept), and a text window over as many pages as its lines need.

#include "platform/ui/defs.h"
#include "platform/ui/printer.h"
#include "platform/ui/window.h"

// The text-extent query of print views: p2 points at {columns, lines}.
inline constexpr owl::TMsgId WM_TEXTEXTENT = owl::WM_USER + 401;
// The size query of printed windows: p2 points at a TMinMaxInfo.
inline constexpr owl::TMsgId WM_GETMINMAXINFO = 0x0024;

struct TMinMaxInfo {
    owl::TPoint ptMaxSize;
    owl::TPoint ptMaxTrackSize;
};

class VPrintoutGeneric : public owl::TPrintout {
public:
    enum : int { kUnscaled = 0, kStretched = 1, kProportional = 2 };

    VPrintoutGeneric(const std::string& title, owl::TWindow* window, int scaling);
    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
    owl::TWindow* GetWindow() const { return window_; }
    int GetScaling() const { return scaling_; }

protected:
    owl::TWindow* window_;
    int scaling_;
};

class VPrintoutGenericGraph : public VPrintoutGeneric {
public:
    VPrintoutGenericGraph(const std::string& title, owl::TWindow* window, int scaling);
    bool HasPage(int page) override { return page == 1; }
    void PrintPage(int page, owl::TRect& rect, unsigned flags) override;

    // The logical extent and origin the page shows (computed by PrintPage).
    owl::TSize GetExtent() const { return extent_; }
    owl::TPoint GetOrigin() const { return origin_; }
    // The extent and origin for a window client area on a page, as PrintPage sets them.
    static void Fit(const owl::TSize& client, const owl::TSize& page, const owl::TRect& rect, int scaling,
                    owl::TSize& extent, owl::TPoint& origin);

private:
    owl::TSize extent_;
    owl::TPoint origin_;
};

class VPrintoutGenericText : public VPrintoutGeneric {
public:
    VPrintoutGenericText(const std::string& title, owl::TWindow* window, owl::TPrinter* printer, int scaling);
    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
    void BeginPrinting() override;
    bool HasPage(int page) override;
    void PrintPage(int page, owl::TRect& rect, unsigned flags) override;

    int GetLinesPerPage() const { return linesPerPage_; }
    int GetLineHeight() const { return lineHeight_; }

protected:
    // Maps the printer's page onto the window's screen pixels with an inch of margin.
    virtual void PrepareWindow(owl::TRect& rect);
    virtual void RestoreWindow();

private:
    owl::TPrinter* printer_;
    owl::TRect savedWindowRect_;
    int linesPerPage_ = 0;
    int lineHeight_ = 10;
};

// Dots per inch of the screen's logical coordinates.
int iScreenPixelsPerInch();
