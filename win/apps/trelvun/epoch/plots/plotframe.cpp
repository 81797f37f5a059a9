/*
 * Gives a plot's child window its look and keeps the main window large enough for it. One table
 * ties each plot kind to its frame menu and icon number, and the icons are drawn at run time
 * instead of being loaded. The child lives as a page of a notebook, so ShowKind sets the tab's
 * text and picture, and SetupWindow raises the minimum size of the top-level window around that
 * notebook.
 */
#include "win/apps/trelvun/epoch/plots/plotframe.h"

#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include <algorithm>

#include "win/apps/trelvun/epoch/plots/plotcmds.h"

namespace {

struct VKindLook {
    VEpochPlotKind kind;
    unsigned menu;
    int icon;
};
// Each plot kind needs a row here, because LookOf uses the result of its search without testing
// for the end of the table.
constexpr VKindLook kLooks[] = {
    {VEpochPlotKind::kDop, IDM_DOPPLOT, 1012},        {VEpochPlotKind::kRectangular, IDM_RECTPLOT, 1013},
    {VEpochPlotKind::kPolar, IDM_POLARPLOT, 1014},    {VEpochPlotKind::kVisible, IDM_COUNTSANDTABLE, 1015},
    {VEpochPlotKind::kCount, IDM_COUNTSANDTABLE, 1016},
};

const VKindLook& LookOf(VEpochPlotKind kind) {
    return *std::find_if(std::begin(kLooks), std::end(kLooks), [kind](const VKindLook& l) { return l.kind == kind; });
}

// Gives null when there is no page or its direct parent is not a notebook, and both callers test
// for that.
wxNotebook* BookOf(wxWindow* page) { return page ? dynamic_cast<wxNotebook*>(page->GetParent()) : nullptr; }

}  // namespace

int iPlotIconId(VEpochPlotKind kind) { return LookOf(kind).icon; }
unsigned uPlotFrameMenuId(VEpochPlotKind kind) { return LookOf(kind).menu; }

wxBitmap PlotIcon(int iconId) {
    wxBitmap icon(16, 16, 24);
    wxMemoryDC dc(icon);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour red(255, 0, 0), green(0, 160, 0), blue(0, 0, 255);
    // Red, green and blue bars.
    auto bars = [&](std::initializer_list<wxRect> rects) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        const wxColour* colour[] = {&red, &green, &blue};
        int i = 0;
        // The pen is transparent, so each rectangle keeps its exact size with no outline. The
        // colours start again at red after the third bar.
        for (const wxRect& r : rects) {
            dc.SetBrush(wxBrush(*colour[i++ % 3]));
            dc.DrawRectangle(r);
        }
    };
    switch (iconId) {
    case 1012: {  // DOP: two curves over the axes
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(1, 1, 1, 14);
        dc.DrawLine(1, 14, 15, 14);
        const wxPoint gdop[] = {{2, 5}, {5, 3}, {8, 8}, {11, 4}, {14, 6}};
        const wxPoint hdop[] = {{2, 11}, {5, 10}, {8, 12}, {11, 9}, {14, 11}};
        dc.SetPen(wxPen(red));
        dc.DrawLines(5, gdop);
        dc.SetPen(wxPen(blue));
        dc.DrawLines(5, hdop);
        break;
    }
    case 1013:  // rectangular sky plot: a pass rising and setting over a grid
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        for (int v = 0; v < 16; v += 5) {
            dc.DrawLine(v, 0, v, 16);
            dc.DrawLine(0, v, 16, v);
        }
        dc.SetPen(wxPen(red, 2));
        // The arc runs counterclockwise from (14, 14) to (2, 14) around (8, 14), which is the
        // upper half of a circle of radius 6 with its top at y = 8.
        dc.DrawArc(14, 14, 2, 14, 8, 14);
        break;
    case 1014:  // polar sky plot: horizon rings and a track
        // Without the transparent brush the circles would be filled discs instead of rings.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawCircle(8, 8, 7);
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        dc.DrawCircle(8, 8, 4);
        dc.DrawLine(8, 1, 8, 15);
        dc.DrawLine(1, 8, 15, 8);
        dc.SetPen(wxPen(red, 2));
        dc.DrawLine(3, 12, 7, 6);
        dc.DrawLine(7, 6, 13, 4);
        break;
    case 1015:  // visible satellites: a bar per satellite
        bars({{1, 2, 9, 3}, {5, 7, 10, 3}, {3, 12, 7, 3}});
        break;
    default:  // number of satellites: bars by count
        // The three bars share the bottom line y = 16: 10 + 6, 6 + 10 and 2 + 14. Any id without a
        // case of its own also gets this picture.
        bars({{1, 10, 4, 6}, {6, 6, 4, 10}, {11, 2, 4, 14}});
        break;
    }
    // A bitmap must be taken out of the memory DC before it is used elsewhere, hence this step
    // ahead of the return.
    dc.SelectObject(wxNullBitmap);
    return icon;
}

void VGraphicViewMDIChild::SetupWindow() {
    owl::TMDIChild::SetupWindow();
    // Tabs take the place of MDI windows: the main window keeps the room the
    // plot needs around its page.
    wxWindow* page = GetHandle();
    wxNotebook* book = BookOf(page);
    wxWindow* top = page ? wxGetTopLevelParent(page) : nullptr;
    // Measured only once the main window has laid its tabs out.
    if (!book || !top || !top->IsShown() || book->GetSize().x <= 0 || book->GetSize().y <= 0) return;
    // What the main window needs besides the notebook. With a window of 800 x 600 and a notebook
    // of 780 x 500 this is 20 x 100, to which the notebook size for the smallest page is added.
    const wxSize around = top->GetSize() - book->GetSize();
    const wxSize need = around + book->CalcSizeFromPage(wxSize(kMinimumSize.cx, kMinimumSize.cy));
    const wxSize now = top->GetMinSize();
    // The minimum only grows, so a larger one set earlier stays. An unset minimum is -1 in wx and
    // loses to the size needed.
    top->SetMinSize(wxSize(std::max(now.x, need.x), std::max(now.y, need.y)));
}

void VGraphicViewMDIChild::ShowKind(VEpochPlotKind kind, const std::string& caption) {
    SetCaption(caption);
    // Caption and icon number are stored before the notebook is looked up, so they hold even when
    // the child is not a page of one.
    iconId_ = iPlotIconId(kind);
    wxWindow* page = GetHandle();
    wxNotebook* book = BookOf(page);
    const int index = book ? book->FindPage(page) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) return;
    book->SetPageText(static_cast<size_t>(index), wxString::FromUTF8(caption));
    // AssignImageList passes ownership of the list to the notebook, so nothing here deletes it. It
    // is made once, at the first icon.
    if (!book->GetImageList()) book->AssignImageList(new wxImageList(16, 16));
    book->SetPageImage(static_cast<size_t>(index), book->GetImageList()->Add(PlotIcon(iconId_)));
}
