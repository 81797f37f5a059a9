#pragma once
// Device contexts over wxDC: a window's, a memory bitmap's (saved as PNG) and
// a printer's (a PDF document written through cairo, no print server needed).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdiobjects.h"
#include "platform/ui/geometry.h"

class wxDC;

namespace owl {

class TWindow;

enum { TRANSPARENT = 1, OPAQUE = 2 };
enum { MM_TEXT = 1, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };
enum { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38,
       LOGPIXELSX = 88, LOGPIXELSY = 90 };

// DrawText formats.
enum : unsigned {
    DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
};

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

class TDC {
public:
    explicit TDC(wxDC& dc);
    virtual ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;

    wxDC& GetWxDC() const { return *Dc; }

    void SelectObject(const TPen& pen);
    void SelectObject(const TBrush& brush);
    void SelectObject(const TFont& font);
    void RestorePen();
    void RestoreBrush();
    void RestoreFont();
    void RestoreObjects();

    TColor SetTextColor(TColor color);
    TColor SetBkColor(TColor color);
    int SetBkMode(int mode);

    int SetMapMode(int mode);
    void SetWindowExt(const TSize& ext);
    void SetViewportExt(const TSize& ext);
    void SetWindowOrg(const TPoint& org);
    void SetViewportOrg(const TPoint& org);

    bool TextOut(int x, int y, const std::string& text);
    // Returns the text height; with DT_CALCRECT only measures, widening rect.
    int DrawText(const std::string& text, TRect& rect, unsigned format);
    bool MoveTo(int x, int y);
    bool LineTo(int x, int y);
    bool Rectangle(const TRect& r);
    bool Ellipse(const TRect& r);
    bool FillRect(const TRect& r, const TBrush& brush);
    bool Polyline(const TPoint* points, int count);
    bool Polygon(const TPoint* points, int count);
    bool SetPixel(int x, int y, TColor color);

    // Draws a PNG picture with its top-left corner at (x, y); false when it cannot be read.
    bool DrawPicture(const std::string& pngPath, int x, int y);

    TSize GetTextExtent(const std::string& text) const;
    bool GetTextMetrics(TEXTMETRIC& tm) const;
    virtual int GetDeviceCaps(int index) const;

protected:
    TDC();
    void Attach(wxDC& dc);
    // Device units per logical unit before any mapping mode (printer dots to PDF points).
    void SetBaseScale(double scale);

private:
    void ApplyMapping();
    wxDC* Dc = nullptr;
    double BaseScale = 1.0;
    std::vector<TPen> Pens;
    std::vector<TBrush> Brushes;
    std::vector<TFont> Fonts;
    TPoint Pos;
    int MapMode = MM_TEXT;
    TSize WindowExt{1, 1}, ViewportExt{1, 1};
    TPoint WindowOrg, ViewportOrg;
};

// Drawing on a window outside its paint handler.
class TClientDC : public TDC {
public:
    explicit TClientDC(TWindow& window);
    ~TClientDC() override;

private:
    std::unique_ptr<wxDC> Own;
};

// Drawing on a bitmap in memory, white at first.
class TMemoryDC : public TDC {
public:
    TMemoryDC(int width, int height);
    ~TMemoryDC() override;
    // Writes the bitmap as a PNG file; false when it cannot be written.
    bool SaveAsPng(const std::string& path);
    TColor GetPixel(int x, int y);
    TSize GetSize() const { return Size; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
    TSize Size;
};

// A printer's device context: each page becomes a page of a PDF file.
class TPrintDC : public TDC {
public:
    // paperPoints: the page in 1/72 inch (A4 by default); dpi: logical units per inch.
    explicit TPrintDC(const std::string& pdfPath, TSize paperPoints = {595, 842}, int dpi = 300);
    ~TPrintDC() override;

    bool IsOk() const;
    bool StartDoc(const std::string& title);
    bool StartPage();
    bool EndPage();
    bool EndDoc();
    int GetDeviceCaps(int index) const override;
    TSize GetPageSize() const;  // logical units

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
    TSize Paper;
    int Dpi;
};

}  // namespace owl
