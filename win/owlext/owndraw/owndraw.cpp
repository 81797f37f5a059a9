/*
 * Draws list lines made of a picture and text in columns, for a list box and a combo box alike.
 * Both controls describe a line in a TOwnerDrawItem and pass it to VOwnerDraw::DrawItem, and both
 * take their row height from MeasureItem. The text comes from the VOwnerDrawData object attached
 * to the line. These objects are freed through DeleteItem, which leaves them alone when the
 * control does not own them.
 */
#include "win/owlext/owndraw/owndraw.h"

#include <cstring>

#include <wx/odcombo.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/placeholder.h"
#include "win/owlext/listbox/tabtext.h"

namespace {

owl::TColor SystemColour(wxSystemColour which) {
    const wxColour c = wxSystemSettings::GetColour(which);
    return owl::TColor(c.Red(), c.Green(), c.Blue());
}

}  // namespace

// --- data object ---

VOwnerDrawData::VOwnerDrawData(std::unique_ptr<owl::TDib> picture, const std::string& text)
    : picture_(std::move(picture)) {
    SetText(text);
}

VOwnerDrawData::VOwnerDrawData(const VOwnerDrawData& other) { *this = other; }

VOwnerDrawData& VOwnerDrawData::operator=(const VOwnerDrawData& other) {
    if (this != &other) {
        // The picture is cloned, so two data objects do not share one and each can be destroyed on
        // its own.
        picture_ = other.picture_ ? std::make_unique<owl::TDib>(*other.picture_) : nullptr;
        text_ = other.text_;
    }
    return *this;
}

VOwnerDrawData::~VOwnerDrawData() = default;

// Longer text is cut to kTextSize - 1 bytes without a report.
void VOwnerDrawData::SetText(const std::string& text) { text_ = text.substr(0, kTextSize - 1); }

// The picture stays owned by this object. For a picture without pixels out is set although the
// result is false, so callers must go by the result.
bool VOwnerDrawData::GetDib(const owl::TDib*& out) {
    out = picture_.get();
    return out && out->IsOK();
}

// --- drawing of lines ---

VOwnerDraw::VOwnerDraw(unsigned bitmapHeight, int bitmapWidth) : bitmapHeight_(bitmapHeight), bitmapWidth_(bitmapWidth) {}

// A quarter of the dialog base width plus four pixels: a base width of 8 puts the picture at 6.
int VOwnerDraw::PictureX() { return owl::DialogUnitBase().cx / 4 + 4; }

void VOwnerDraw::SetColumns(owl::TWindow* dialog, owl::TWindow* list, int count, const int* controlIds) {
    vAssert(count >= 1);
    VXCheckPtr(controlIds);
    owl::HWND listHandle = VXCheckPtr(VXCheckPtr(list)->GetHandle());
    columns_.clear();
    for (int i = 0; i < count; ++i) {
        owl::HWND control = VXCheckPtr(VXCheckPtr(dialog)->GetDlgItem(controlIds[i]));
        // The left edge of each dialog control becomes a column in the list's own coordinates.
        // With the list's client area starting at screen x 100, controls at 110 and 210 give
        // columns 10 and 110. The first is where the text starts, the others serve as tab stops.
        columns_.push_back(listHandle->ScreenToClient(control->GetScreenPosition()).x);
    }
}

int VOwnerDraw::CompareItem(const VOwnerDrawData* a, const VOwnerDrawData* b) const {
    if (!a || !b)
        return 1;
    // Compares bytes, so capitals come before small letters: "Zug" sorts before "aarau".
    return std::strcmp(a->GetText().c_str(), b->GetText().c_str());
}

// Two pixels more than the picture leave one free above and one below: a 16 pixel picture needs a
// row of at least 18.
unsigned VOwnerDraw::MeasureItem(unsigned height) const { return std::max(height, bitmapHeight_ + 2); }

void VOwnerDraw::DrawItem(owl::TDC& dc, const TOwnerDrawItem& item, const owl::TColor* textColor) {
    // As unsigned, a negative index becomes very large, so one comparison rejects both ends of the
    // range.
    if (static_cast<unsigned>(item.index) >= static_cast<unsigned>(item.count) || !item.data)
        return;
    const owl::TColor text =
        textColor ? *textColor : SystemColour(item.selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    const owl::TColor back = SystemColour(item.selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
    const owl::TColor oldText = dc.SetTextColor(text);
    const owl::TColor oldBack = dc.SetBkColor(back);
    const owl::TRect& r = item.rect;
    const int x = columns_.empty() ? 0 : columns_.front();
    // Centres the text by the height of a sample letter: a row from 20 to 38 with 14 pixel text
    // starts it at (58 - 14) / 2 = 22.
    const int y = (r.top + r.bottom - dc.GetTextExtent("X").cy) / 2;
    dc.FillRect(r, owl::TBrush(back));
    if (columns_.size() > 1) {
        vTabbedTextOut(dc, x, y, item.data->GetText(), std::vector<int>(columns_.begin() + 1, columns_.end()));
    } else {
        // With a single column the text is clipped to the row, so a long line cannot paint over
        // its surroundings.
        owl::IntersectClipRect(dc, r);
        dc.TextOut(x, y, item.data->GetText());
        owl::ClearClip(dc);
    }
    // The caller's colours go back as soon as the text is out; the picture and the frame below
    // don't use them.
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);

    const owl::TDib* picture = nullptr;
    if (item.data->GetDib(picture)) {
        // A width of zero stands for a square picture. The height is taken over once and kept for
        // later lines.
        if (bitmapWidth_ == 0 && bitmapHeight_ != 0)
            bitmapWidth_ = static_cast<int>(bitmapHeight_);
        const int w = bitmapWidth_, h = static_cast<int>(bitmapHeight_);
        const std::vector<uint32_t> pixels = picture->Scaled(w, h);
        if (!pixels.empty())
            owl::DrawImage(dc, pixels.data(), w, h, PictureX(), r.top + 1);
    }
    // Comes last so that the frame lies over background, text and picture. The null brush keeps
    // the rectangle from filling over them.
    if (item.focused) {
        dc.SelectObject(owl::TPen(owl::TColor::Black, 1, owl::PS_DOT));
        dc.SelectObject(owl::TBrush::Null());
        dc.Rectangle(r);
        dc.RestoreObjects();
    }
}

void VOwnerDraw::DeleteItem(VOwnerDrawData* data) {
    if (ownsItemData_)
        delete data;
}

// --- owner-drawn list box ---

VListBoxOwnerDraw::VListBoxOwnerDraw(owl::TWindow* parent, int resourceId, unsigned bitmapHeight, int bitmapWidth)
    : VOwnerDraw(bitmapHeight, bitmapWidth), TListBoxTabStops(parent, resourceId) {}

VListBoxOwnerDraw::~VListBoxOwnerDraw() {
    // The objects are reached through the lines, so they are freed here, while the base class
    // still has its lines.
    for (int i = 0; i < GetCount(); ++i)
        DeleteItem(GetData(i));
}

void VListBoxOwnerDraw::SetColumns(owl::TWindow* dialog, owl::TWindow* list, int count, const int* controlIds) {
    VOwnerDraw::SetColumns(dialog, list, count, controlIds);
    if (!columns_.empty())
        SetColumnPixels(columns_);
}

// Places the line by its text, whereas InsertString takes the caller's index as it is.
int VListBoxOwnerDraw::AddString(const std::string& text) { return InsertLine(text, SortedIndex(text)); }

int VListBoxOwnerDraw::InsertString(const std::string& text, int index) { return InsertLine(text, index); }

int VListBoxOwnerDraw::SetItemData(int index, uintptr_t data) {
    if (index < 0 || index >= GetCount())
        return -1;
    // The object's width is added to the list's record of widths, and DeleteString takes it out
    // again. Zero data has no width to add.
    if (auto* object = reinterpret_cast<VOwnerDrawData*>(data))
        AddWidth(DataWidth(*object));
    return TListBoxTabStops::SetItemData(index, data);
}

int VListBoxOwnerDraw::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return -1;
    VOwnerDrawData* data = GetData(index);
    // The width has to be measured while the object still exists. The object is freed only after
    // its line is gone, so no line is left pointing at it.
    if (data)
        RemoveWidth(DataWidth(*data));
    const int left = EraseLine(index);
    DeleteItem(data);
    return left;
}

void VListBoxOwnerDraw::ClearList() {
    // Must run before the base class drops the lines, as their data could not be reached
    // afterwards.
    for (int i = 0; i < GetCount(); ++i)
        DeleteItem(GetData(i));
    TListBoxTabStops::ClearList();
}

int VListBoxOwnerDraw::LineHeight() const {
    return static_cast<int>(MeasureItem(static_cast<unsigned>(TListBoxTabStops::LineHeight())));
}

void VListBoxOwnerDraw::DrawLine(owl::TDC& dc, int index, const owl::TRect& rect, bool selected, bool caret) {
    TOwnerDrawItem item;
    item.index = index;
    item.count = GetCount();
    item.data = GetData(index);
    item.rect = rect;
    item.selected = selected;
    item.focused = caret;
    DrawItem(dc, item);
}

namespace {

// The platform's owner-drawn combo box, drawing through its owner.
class TOwnerDrawnComboWindow : public wxOwnerDrawnComboBox {
public:
    TOwnerDrawnComboWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, VComboBoxOwnerDraw& owner)
        : wxOwnerDrawnComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY), owner_(owner) {}

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override {
        // wxWidgets passes this index when the closed box has no selection to show.
        if (item == wxNOT_FOUND) return;
        owl::TDC tdc(dc);
        // wxRect gives a size while TRect wants the far edges: x 5 and width 20 make a right edge
        // of 25. The last argument is false, so no dotted focus frame is drawn here.
        owner_.DrawLine(tdc, item, owl::TRect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height),
                        (flags & wxODCB_PAINTING_SELECTED) != 0, false);
    }
    wxCoord OnMeasureItem(size_t) const override { return owner_.LineHeight(); }

private:
    VComboBoxOwnerDraw& owner_;
};

}  // namespace

// The lines are picked, never typed: the text limit has nothing to limit.
VComboBoxOwnerDraw::VComboBoxOwnerDraw(owl::TWindow* parent, int resourceId, int /*textLimit*/,
                                       unsigned bitmapHeight, int bitmapWidth)
    : owl::TComboBox(parent, resourceId), VOwnerDraw(bitmapHeight, bitmapWidth) {}

VComboBoxOwnerDraw::~VComboBoxOwnerDraw() {
    // Without a window there are no lines to walk. After CleanupWindow has run, the list is
    // already empty.
    if (IsWindow()) ClearList();
}

void VComboBoxOwnerDraw::CleanupWindow() {
    // Has to come before the base class cleans up, because the count and the data are read from
    // the living control.
    ClearList();
    owl::TComboBox::CleanupWindow();
}

bool VComboBoxOwnerDraw::Create() {
    if (IsWindow()) return true;
    // The control is created only when the placeholder was taken; otherwise Create fails without
    // making a window.
    return owl::TakePlaceholder(*this) && owl::TComboBox::Create();
}

owl::HWND VComboBoxOwnerDraw::CreateHandle(owl::HWND parentHandle) {
    return new TOwnerDrawnComboWindow(parentHandle, Attr.Id > 0 ? Attr.Id : wxID_ANY, Position(), Extent(), *this);
}

void VComboBoxOwnerDraw::SetupWindow() {
    owl::TComboBox::SetupWindow();
    // Allows five times the closed box's height plus two pixels: a box 24 high gets a list of up
    // to 122. It needs the finished window, hence its place after the base class setup.
    dropDownHeight_ = 5 * GetHandle()->GetSize().y + 2;
    if (auto* box = dynamic_cast<wxOwnerDrawnComboBox*>(GetHandle())) box->SetPopupMaxHeight(dropDownHeight_);
}

int VComboBoxOwnerDraw::DeleteString(int index) {
    auto* items = dynamic_cast<wxItemContainer*>(GetHandle());
    if (!items || index < 0 || index >= GetCount()) return -1;
    // Fetched before the deletion, since afterwards the index belongs to the next line or to none.
    VOwnerDrawData* data = GetData(index);
    items->Delete(static_cast<unsigned>(index));
    if (data && OwnsItemData()) DeleteItem(data);
    return GetCount();
}

void VComboBoxOwnerDraw::ClearList() {
    while (GetCount() > 0) DeleteString(GetCount() - 1);
}

int VComboBoxOwnerDraw::LineHeight() const {
    // Text height plus two, or 16 before the window exists, then raised for the picture: with 16
    // pixel pictures and no window the result is 18.
    return static_cast<int>(MeasureItem(static_cast<unsigned>(GetHandle() ? GetHandle()->GetCharHeight() + 2 : 16)));
}

void VComboBoxOwnerDraw::DrawLine(owl::TDC& dc, int index, const owl::TRect& rect, bool selected, bool focused) {
    TOwnerDrawItem item;
    item.index = index;
    item.count = GetCount();
    // Outside the list the data is null, which makes DrawItem return without drawing.
    item.data = index >= 0 && index < item.count ? GetData(index) : nullptr;
    item.rect = rect;
    item.selected = selected;
    item.focused = focused;
    DrawItem(dc, item);
}
