#pragma once
// Device contexts over wxDC: a window's, the screen's (for measuring), a
// memory bitmap's (saved as PNG), a device-independent bitmap's and a
// printer's (a PDF document written through cairo, no print server needed).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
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
    // Extents measured in the font and scale of their measuring.
    struct TExtentMemo;
    mutable std::unique_ptr<TExtentMemo> Extents;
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

// The screen, for measuring text: at a fixed resolution, so layouts are the
// same on every display. GTK gives no context that draws on the whole screen,
// so what is drawn on it shows nowhere.
class TScreenDC : public TDC {
public:
    static constexpr int kLogPixels = 96;
    TScreenDC();
    ~TScreenDC() override;
    int GetDeviceCaps(int index) const override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

// Drawing on a bitmap in memory: its own, white at first, or one selected into it.
class TMemoryDC : public TDC {
public:
    TMemoryDC(int width, int height);
    explicit TMemoryDC(TBitmap& bitmap);
    ~TMemoryDC() override;

    using TDC::SelectObject;
    // Draws on the bitmap until another is selected; it must outlive the selection.
    void SelectObject(TBitmap& bitmap);
    // Back to the context's own bitmap.
    void RestoreBitmap();
    // Writes the bitmap as a PNG file; false when it cannot be written.
    bool SaveAsPng(const std::string& path);
    TColor GetPixel(int x, int y);
    TSize GetSize() const;

protected:
    // The pixels of the selected bitmap as they are now.
    TDib CopyPixels();

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

// Drawing into a device-independent bitmap. The picture starts as the dib
// holds it; the drawing reaches the dib's pixels at Flush and when the
// context goes.
class TDibDC : public TMemoryDC {
public:
    explicit TDibDC(TDib& dib);
    ~TDibDC() override;
    void Flush();

private:
    TDib& Dib;
    TBitmap Bitmap;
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
