#include "win/apps/trelvun/site/dialogs/obsdlg.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/controls.h"
#include "win/apps/trelvun/site/dialogs/sitehelp.h"
#include "platform/ui/dc.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/module.h"
#include "win/apps/trelvun/epoch/obstructions.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

const TColor kFace(240, 240, 240);  // the dialog's background behind the labels
const TColor kLightGrey(192, 192, 192);
const TColor kLightRed(255, 0, 0);
constexpr int kTick = 6;

TPoint P(const VPixel& p) { return {p.x, p.y}; }

// A circle of the polar grid at elevation e.
TRect Circle(const VPolarGridGeometry& g, int e) {
    const int r = static_cast<int>((90 - e) / 90.0 * g.Radius());
    return TRect(g.Centre().x - r, g.Centre().y - r, g.Centre().x + r + 1, g.Centre().y + r + 1);
}

}  // namespace

// Grid window

VObstructionGridWindow::VObstructionGridWindow(TWindow* parent, bool polar, VObstructionListPtr list,
                                               VObstructionMachinePtr machine)
    : TControlWindow(parent, IDC_OBS_GRID), list_(std::move(list)), machine_(std::move(machine)),
      geometry_(MakeObstructionGridGeometry(polar)) {}

void VObstructionGridWindow::SetupWindow() {
    TControlWindow::SetupWindow();
    Layout();
}

void VObstructionGridWindow::EvSize(unsigned, const TSize&) {
    Layout();
    Invalidate();
}

void VObstructionGridWindow::Layout() {
    const TRect client = GetClientRect();
    geometry_->Layout(client.Width(), client.Height());
}

void VObstructionGridWindow::Redraw() {
    if (IsWindow())
        Invalidate();
}

void VObstructionGridWindow::Send(int event) {
    machine_->Event(event);
    lastVertex_ = lastPointer_ = {-1, -1};
    Redraw();
}

void VObstructionGridWindow::EvLButtonDown(unsigned, const TPoint& point) {
    const VPixel pixel{point.x, point.y};
    if (list_->IsReadOnly() || !geometry_->IsInside(pixel))
        return;
    const VPoint p = geometry_->PointAt(pixel, snap_);
    const int before = machine_->GetVertexCount();
    const int state = machine_->MouseDown(p);
    const int after = machine_->GetVertexCount();
    if (state == VObstructionStateMachine::kSelected) {
        Redraw();
        GetParent()->SendMessage(WM_OBS_ENABLECONTROL, 1, IDC_OBS_DELETE);
    } else if (state == VObstructionStateMachine::kDrawing && after > before) {
        lastVertex_ = lastPointer_ = p;
        Redraw();
        if (p.y == 0 && after > 2)
            GetParent()->EvCommand(IDC_OBS_END, nullptr, BN_CLICKED);
    }
    GetParent()->SendMessage(WM_OBS_STATECHANGED);
}

void VObstructionGridWindow::EvMouseMove(unsigned, const TPoint& point) {
    const VPixel pixel{point.x, point.y};
    const VPoint p = geometry_->PointAt(pixel, snap_);
    if (p == lastPointer_)
        return;
    VPoint shown = p;
    GetParent()->SendMessage(WM_OBS_CURSOR, 0, reinterpret_cast<TParam2>(&shown));
    if (machine_->GetState() != VObstructionStateMachine::kDrawing)
        return;
    // The rubber band is drawn by Paint from the remembered position.
    lastPointer_ = geometry_->IsInside(pixel) ? p : lastVertex_;
    Redraw();
}

void VObstructionGridWindow::Line(TDC& dc, const VPoint& a, const VPoint& b) const {
    const std::vector<VPixel> points = geometry_->Segment(a, b);
    dc.MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        dc.LineTo(points[i].x, points[i].y);
}

void VObstructionGridWindow::Paint(TDC& dc, bool, const TRect&) {
    dc.FillRect(GetClientRect(), TBrush(kFace));
    DrawFrame(dc);
    if (showGrid_)
        DrawGrid(dc);
    else
        DrawTicks(dc);
    for (int i = 0; i < list_->GetCount(); ++i)
        DrawObstruction(dc, i);
    DrawRubberBand(dc);
}

void VObstructionGridWindow::DrawFrame(TDC& dc) const {
    dc.SetBkColor(kFace);
    dc.SetTextColor(TColor::Black);
    dc.SelectObject(TPen(TColor::Black));
    dc.SelectObject(TBrush(TColor::White));
    if (const auto* polar = dynamic_cast<const VPolarGridGeometry*>(geometry_.get())) {
        const VPixel c = polar->Centre();
        const int r = static_cast<int>(polar->Radius());
        dc.Ellipse(Circle(*polar, 0));
        TextOutAligned(dc, c.x, c.y - r - kTick - 2, "0", TA_CENTER | TA_BOTTOM);
        TextOutAligned(dc, c.x + r + kTick + 3, c.y - 7, "90", TA_LEFT);
        TextOutAligned(dc, c.x, c.y + r + kTick + 2, "180", TA_CENTER);
        TextOutAligned(dc, c.x - r - kTick - 3, c.y - 7, "270", TA_RIGHT);
    } else {
        const auto& rect = static_cast<const VRectangularGridGeometry&>(*geometry_);
        const int left = VRectangularGridGeometry::kLeft, top = VRectangularGridGeometry::kTop;
        dc.Rectangle(TRect(left, top, left + rect.PlotWidth() + 1, top + rect.PlotHeight() + 1));
        for (int a = 0; a <= 360; a += 90) {
            const VPixel at = geometry_->ToScreen({a, 0});
            TextOutAligned(dc, at.x, at.y + kTick + 2, std::to_string(a), TA_CENTER);
        }
        for (int e = 0; e <= 90; e += 30) {
            const VPixel at = geometry_->ToScreen({0, e});
            TextOutAligned(dc, at.x - kTick - 3, at.y - 7, std::to_string(e), TA_RIGHT);
        }
    }
    dc.RestoreObjects();
}

void VObstructionGridWindow::DrawTicks(TDC& dc) const {
    dc.SelectObject(TPen(TColor::Black));
    if (const auto* polar = dynamic_cast<const VPolarGridGeometry*>(geometry_.get())) {
        const VPixel c = polar->Centre();
        const int r = static_cast<int>(polar->Radius());
        for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
            dc.MoveTo(c.x + dx * r, c.y + dy * r);
            dc.LineTo(c.x + dx * (r + kTick), c.y + dy * (r + kTick));
        }
    } else {
        for (int a = 0; a <= 360; a += 90) {
            const VPixel at = geometry_->ToScreen({a, 0});
            dc.MoveTo(at.x, at.y);
            dc.LineTo(at.x, at.y + kTick);
        }
        for (int e = 0; e <= 90; e += 30) {
            const VPixel at = geometry_->ToScreen({0, e});
            dc.MoveTo(at.x, at.y);
            dc.LineTo(at.x - kTick, at.y);
        }
    }
    dc.RestoreObjects();
}

void VObstructionGridWindow::DrawGrid(TDC& dc) const {
    // Azimuth lines, minor and fine elevation lines, then the axes and the
    // major elevation lines over them.
    const TPen grey(kLightGrey), dotted(kLightGrey, 1, PS_DOT), black(TColor::Black);
    dc.SelectObject(TBrush::Null());
    if (const auto* polar = dynamic_cast<const VPolarGridGeometry*>(geometry_.get())) {
        const VPixel c = polar->Centre();
        const int r = static_cast<int>(polar->Radius());
        dc.SelectObject(grey);
        for (int a = 15; a < 180; a += 15) {
            if (a % 90 == 0)
                continue;
            const VPixel far = geometry_->ToScreen({a, 0}), near = geometry_->ToScreen({a + 180, 0});
            dc.MoveTo(far.x, far.y);
            dc.LineTo(near.x, near.y);
        }
        for (int e = 10; e < 90; e += 10)
            if (e % 30 != 0)
                dc.Ellipse(Circle(*polar, e));
        dc.SelectObject(dotted);
        for (int e = 5; e < 90; e += 10)
            dc.Ellipse(Circle(*polar, e));
        dc.SelectObject(black);
        dc.MoveTo(c.x, c.y - r - kTick);
        dc.LineTo(c.x, c.y + r + kTick + 1);
        dc.MoveTo(c.x - r - kTick, c.y);
        dc.LineTo(c.x + r + kTick + 1, c.y);
        for (int e : {30, 60})
            dc.Ellipse(Circle(*polar, e));
    } else {
        auto vertical = [&](int a, int below) {
            const VPixel top = geometry_->ToScreen({a, 90}), bottom = geometry_->ToScreen({a, 0});
            dc.MoveTo(top.x, top.y);
            dc.LineTo(bottom.x, bottom.y + below);
        };
        auto horizontal = [&](int e, int before) {
            const VPixel left = geometry_->ToScreen({0, e}), right = geometry_->ToScreen({360, e});
            dc.MoveTo(left.x - before, left.y);
            dc.LineTo(right.x, right.y);
        };
        dc.SelectObject(grey);
        for (int a = 15; a < 360; a += 15)
            if (a % 90 != 0)
                vertical(a, 0);
        for (int e = 10; e < 90; e += 10)
            if (e % 30 != 0)
                horizontal(e, 0);
        dc.SelectObject(dotted);
        for (int e = 5; e < 90; e += 10)
            horizontal(e, 0);
        dc.SelectObject(black);
        for (int a = 0; a <= 360; a += 90)
            vertical(a, kTick);
        for (int e = 0; e <= 90; e += 30)
            horizontal(e, kTick);
    }
    dc.RestoreObjects();
}

void VObstructionGridWindow::DrawObstruction(TDC& dc, int index) const {
    const VObstructionData& o = list_->GetAt(index);
    const VObstructionStyle style = ObstructionStyle(*list_, index);
    const uint8_t c = static_cast<uint8_t>(style.intensity);
    const TColor colour = style.red ? TColor(c, 0, 0) : TColor(0, 0, c);
    // Corners with their azimuths unwrapped as the epochs take the edges.
    VSkyOutline corners;
    for (int i = 0; i < o.GetPointCount(); ++i)
        corners.emplace_back(o.GetVertex(i).x, o.GetVertex(i).y);
    corners = SkyOutline(corners);
    const auto corner = [&](size_t i) {
        return VPoint{static_cast<int>(corners[i].first), static_cast<int>(corners[i].second)};
    };
    std::vector<TPoint> outline;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const std::vector<VPixel> edge = geometry_->Segment(corner(i), corner(i + 1));
        for (size_t k = 0; k + 1 < edge.size(); ++k)
            outline.push_back(P(edge[k]));
    }
    if (!corners.empty())
        outline.push_back(P(geometry_->ToScreen(corner(corners.size() - 1))));
    // On the rectangular grid the part past either side shows at the other.
    std::vector<int> shifts{0};
    if (const auto* grid = dynamic_cast<const VRectangularGridGeometry*>(geometry_.get())) {
        const auto [low, high] = std::minmax_element(corners.begin(), corners.end());
        if (!corners.empty() && low->first < 0)
            shifts.push_back(grid->PlotWidth());
        if (!corners.empty() && high->first > 360)
            shifts.push_back(-grid->PlotWidth());
        if (shifts.size() > 1)
            IntersectClipRect(dc, TRect(VRectangularGridGeometry::kLeft, VRectangularGridGeometry::kTop,
                                        VRectangularGridGeometry::kLeft + grid->PlotWidth() + 1,
                                        VRectangularGridGeometry::kTop + grid->PlotHeight() + 1));
    }
    for (const int shift : shifts) {
        std::vector<TPoint> shifted = outline;
        for (TPoint& p : shifted)
            p.x += shift;
        DrawOutline(dc, shifted, style, colour);
    }
    if (shifts.size() > 1)
        ClearClip(dc);
    dc.SelectObject(TPen(kLightRed));
    dc.SelectObject(TBrush(kLightRed));
    for (int i = 0; i < o.GetPointCount(); ++i) {
        const VPixel v = geometry_->ToScreen(o.GetVertex(i));
        dc.Ellipse(TRect(v.x - 3, v.y - 3, v.x + 4, v.y + 4));
    }
    dc.RestoreObjects();
}

void VObstructionGridWindow::DrawOutline(TDC& dc, const std::vector<TPoint>& outline, const VObstructionStyle& style,
                                         const TColor& colour) const {
    if (outline.size() >= 3) {
        dc.SelectObject(TPen(colour, 1, PS_NULL));
        if (style.hatch == VObstructionStyle::kHollow)
            dc.SelectObject(TBrush::Null());
        else
            SelectHatchBrush(dc, colour, style.hatch == VObstructionStyle::kBackDiagonal ? HS_BDIAGONAL : HS_FDIAGONAL);
        dc.Polygon(outline.data(), static_cast<int>(outline.size()));
        dc.RestoreObjects();
    }
    dc.SelectObject(TPen(colour, style.penWidth));
    dc.Polyline(outline.data(), static_cast<int>(outline.size()));
    dc.RestoreObjects();
}

void VObstructionGridWindow::DrawRubberBand(TDC& dc) const {
    const VObstructionData* drawn = machine_->GetCurrentObstruction();
    if (!drawn || drawn->GetPointCount() == 0)
        return;
    dc.SelectObject(TPen(kLightRed, 3));
    for (int i = 0; i + 1 < drawn->GetPointCount(); ++i)
        Line(dc, drawn->GetVertex(i), drawn->GetVertex(i + 1));
    const VPoint last = drawn->GetVertex(drawn->GetPointCount() - 1);
    if (lastPointer_.x >= 0 && !(lastPointer_ == last)) {
        Line(dc, last, lastPointer_);
        Line(dc, lastPointer_, {lastPointer_.x, 0});
    }
    dc.RestoreObjects();
}

// Dialog

VObstructionDlg::VObstructionDlg(TWindow* parent, VObstructionListPtr list, const std::string& name, TModule* module)
    : VDialog(parent, IDD_OBSTRUCTIONS, module), showGridBox_(new TCheckBox(this, IDC_OBS_SHOWGRID)),
      snapBox_(new TCheckBox(this, IDC_OBS_SNAP)), rectangular_(new TRadioButton(this, IDC_OBS_RECTANGULAR)),
      ok_(new TButton(this, IDOK)), cancel_(new TButton(this, IDCANCEL)), close_(new TButton(this, IDC_OBS_CLOSE)),
      name_(name), list_(std::move(list)), machine_(new VObstructionStateMachine(list_, name)) {
    grid_ = new VObstructionGridWindow(this, false, list_, machine_);
    machine_->SetGrid(grid_);
}

bool VObstructionDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDHELP, &VObstructionDlg::CmHelp),
        OnCommand(IDC_OBS_CLOSE, &VObstructionDlg::CmCancel),
        OnCommand(IDC_OBS_CLEAR, &VObstructionDlg::CmClear),
        OnCommand(IDC_OBS_DELETE, &VObstructionDlg::CmDelete),
        OnCommand(IDC_OBS_END, &VObstructionDlg::CmEnd),
        OnCommand(IDC_OBS_POLAR, &VObstructionDlg::CmPolar),
        OnCommand(IDC_OBS_RECTANGULAR, &VObstructionDlg::CmRectangular),
        OnCommand(IDC_OBS_SHOWGRID, &VObstructionDlg::CmShowGrid),
        OnCommand(IDC_OBS_SNAP, &VObstructionDlg::CmSnapToGrid),
        OnMessage(WM_OBS_ENABLECONTROL, &VObstructionDlg::EvEnableControl),
        OnMessage(WM_OBS_STATECHANGED, &VObstructionDlg::EvStateChanged),
        OnMessage(WM_OBS_CURSOR, &VObstructionDlg::EvCursorPosition),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void VObstructionDlg::Enable(int id, bool on) const {
    if (HWND control = GetDlgItem(id))
        owl::EnableWindow(control, on);
}

void VObstructionDlg::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    machine_->SetOwner(GetHandle());
    showGridBox_->Check();
    snapBox_->Check();
    rectangular_->Check();
    for (int id : {IDC_OBS_CLEAR, IDC_OBS_DELETE, IDC_OBS_END})
        Enable(id, false);
    if (IsViewer()) {
        Enable(IDC_OBS_SNAP, false);
        ok_->ShowWindow(SW_HIDE);
        cancel_->ShowWindow(SW_HIDE);
        close_->ShowWindow(SW_SHOW);
        close_->SetFocus();
        SetCaption(sSiteText(kTextObstructionViewer));
    } else {
        char caption[128];
        std::snprintf(caption, sizeof caption, sSiteText(kTextObstructionCaption).c_str(),
                      GetResource() ? GetResource()->Caption.c_str() : "", name_.c_str());
        SetCaption(caption);
        Enable(IDC_OBS_CLEAR, list_->GetCount() > 0);
    }
    grid_->SetShowGrid(showGrid_);
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
}

void VObstructionDlg::MakeGrid(bool polar) {
    CheckDlgButton(IDC_OBS_POLAR, polar);
    CheckDlgButton(IDC_OBS_RECTANGULAR, !polar);
    if (grid_ && grid_->IsPolar() == polar)
        return;
    delete grid_;
    grid_ = new VObstructionGridWindow(this, polar, list_, machine_);
    grid_->SetShowGrid(showGrid_);
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
    machine_->SetGrid(grid_);
    grid_->Create();
}

void VObstructionDlg::CmOk() {
    grid_->End();
    EvStateChanged(0, 0);
    if (bObstructionsAcceptable(*list_)) {
        CloseWindow(IDOK);
        return;
    }
    iMessageBox(GetHandle(), sSiteText(kTextObstructionsOverlap).c_str(), sSiteText(kTextSiteCaption).c_str(),
                os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
}

void VObstructionDlg::CmCancel() {
    grid_->Cancel();
    CloseWindow(IDCANCEL);
}

void VObstructionDlg::CmHelp() { vShowSiteHelp(this, kObstructionHelpContext); }

void VObstructionDlg::CmClear() {
    if (iMessageBox(GetHandle(), sSiteText(kTextClearObstructions).c_str(), sSiteText(kTextSiteCaption).c_str(),
                    os::MB_OKCANCEL | os::MB_ICONQUESTION, nullptr) != IDOK)
        return;
    grid_->Clear();
    for (int id : {IDC_OBS_CLEAR, IDC_OBS_DELETE, IDC_OBS_END})
        Enable(id, false);
}

void VObstructionDlg::AfterEndOrDelete() {
    Enable(IDC_OBS_END, false);
    Enable(IDC_OBS_DELETE, false);
    Enable(IDC_OBS_CLEAR, list_->GetCount() > 0);
    SetDlgItemText(IDC_OBS_END, sSiteText(kTextEndButton));
}

void VObstructionDlg::CmDelete() {
    grid_->DeleteSelected();
    AfterEndOrDelete();
}

void VObstructionDlg::CmEnd() {
    grid_->End();
    AfterEndOrDelete();
}

void VObstructionDlg::CmShowGrid() {
    showGrid_ = showGridBox_->GetCheck() == TCheckBox::BF_CHECKED;
    if (showGrid_) {
        snapBox_->SetCheck(rememberedSnap_ ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
    } else {
        rememberedSnap_ = snapBox_->GetCheck() == TCheckBox::BF_CHECKED;
        snapBox_->Uncheck();
    }
    if (!list_->IsReadOnlyFlag())
        Enable(IDC_OBS_SNAP, showGrid_);
    grid_->SetShowGrid(showGrid_);
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
    grid_->Redraw();
}

void VObstructionDlg::CmSnapToGrid() {
    if (!showGrid_)
        snapBox_->Uncheck();
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
}

TResult VObstructionDlg::EvEnableControl(TParam1 enable, TParam2 id) {
    Enable(static_cast<int>(id), enable != 0);
    return 0;
}

TResult VObstructionDlg::EvStateChanged(TParam1, TParam2) {
    const VObstructionButtons b = ObstructionButtons(*machine_, *list_);
    if (b.end) {
        Enable(IDC_OBS_END, true);
        Enable(IDC_OBS_DELETE, true);
    }
    SetDlgItemText(IDC_OBS_END, sSiteText(b.endReadsReset ? kTextResetButton : kTextEndButton));
    Enable(IDC_OBS_CLEAR, b.clear);
    return 0;
}

TResult VObstructionDlg::EvCursorPosition(TParam1, TParam2 point) {
    const auto* p = VXCheckPtr(reinterpret_cast<const VPoint*>(point));
    const bool outside = p->x < 0 || p->y < 0;
    SetDlgItemText(IDC_OBS_AZIMUTH, outside ? "" : std::to_string(p->x));
    SetDlgItemText(IDC_OBS_ELEVATION, outside ? "" : std::to_string(p->y));
    return 0;
}

void vAddObstructionDialogResources(TModule& module) {
    module.AddDialog(IDD_OBSTRUCTIONS, TDialogRes{"Obstructions Editor", 360, 214, false, {
        {TControlKind::GroupBox, 2113, "", 4, 2, 290, 182},
        {TControlKind::Frame, IDC_OBS_GRID, "", 9, 10, 280, 170},
        {TControlKind::GroupBox, 2104, "Coordinates", 4, 186, 150, 24},
        {TControlKind::Static, -1, "Az.", 10, 197, 14, 8},
        {TControlKind::Static, IDC_OBS_AZIMUTH, "", 26, 197, 24, 8},
        {TControlKind::Static, -1, "El.", 80, 197, 14, 8},
        {TControlKind::Static, IDC_OBS_ELEVATION, "", 96, 197, 24, 8},
        {TControlKind::DefButton, IDOK, "OK", 300, 8, 55, 14},
        {TControlKind::Button, IDC_OBS_CLOSE, "Close", 300, 8, 55, 14, 0, true},
        {TControlKind::Button, IDCANCEL, "Cancel", 300, 26, 55, 14},
        {TControlKind::Button, IDHELP, "Help", 300, 44, 55, 14},
        {TControlKind::Button, IDC_OBS_END, "&End", 300, 70, 55, 14},
        {TControlKind::Button, IDC_OBS_DELETE, "&Delete", 300, 88, 55, 14},
        {TControlKind::Button, IDC_OBS_CLEAR, "&Clear", 300, 106, 55, 14},
        {TControlKind::RadioButton, IDC_OBS_RECTANGULAR, "&Rectangular", 300, 130, 58, 10},
        {TControlKind::RadioButton, IDC_OBS_POLAR, "&Polar", 300, 143, 58, 10},
        {TControlKind::CheckBox, IDC_OBS_SHOWGRID, "Show &Grid", 300, 162, 58, 10},
        {TControlKind::CheckBox, IDC_OBS_SNAP, "&Snap to Grid", 300, 175, 58, 10},
    }});
}

int iExecuteObstructionDialog(TWindow* parent, VObstructionListPtr list, const std::string& name) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_OBSTRUCTIONS))
        vAddObstructionDialogResources(module);
    return VObstructionDlg(parent, std::move(list), name).Execute();
}
