/*
 * Shows one group of form controls at a time under a notebook whose own pages stay empty. The
 * sheets share the page control's active_ pointer, which decides the controls to show; before a
 * window exists that choice is kept in their WS_VISIBLE style. A user's click runs through
 * SelectTab, SetActivePage and Rebuild, and then OnChange. Rebuild makes the tabs again from the
 * visible sheets and reapplies the visibility of all controls.
 */
#include "platform/ui/vcl/pages.h"

#include <algorithm>

#include <wx/notebook.h>
#include <wx/panel.h>

namespace vcl {

void TTabSheet::Add(owl::TWindow* control)
{
    controls_.push_back(control);
    const bool show = owner_->active_ == this;
    if (control->GetHandle())
        control->ShowWindow(show ? owl::SW_SHOW : owl::SW_HIDE);
    else if (show)
        control->Attr.Style |= owl::WS_VISIBLE;
    else
        control->Attr.Style &= ~owl::WS_VISIBLE;
}

void TTabSheet::ShowControl(owl::TWindow* control, bool show)
{
    if (show)
        hidden_.erase(control);
    else
        hidden_.insert(control);
    // The form's wish is remembered in hidden_ above, so a control shown on an inactive sheet
    // appears once that sheet becomes active.
    const bool visible = show && owner_->active_ == this;
    if (control->GetHandle())
        control->ShowWindow(visible ? owl::SW_SHOW : owl::SW_HIDE);
    else if (visible)
        control->Attr.Style |= owl::WS_VISIBLE;
    else
        control->Attr.Style &= ~owl::WS_VISIBLE;
}

void TTabSheet::ShowControls(bool show)
{
    for (owl::TWindow* c : controls_) {
        const bool shown = show && !hidden_.count(c);
        if (c->GetHandle()) {
            c->ShowWindow(shown ? owl::SW_SHOW : owl::SW_HIDE);
            // Over the notebook, which the platform stacks first.
            if (shown)
                c->GetHandle()->Raise();
        } else if (shown) {
            c->Attr.Style |= owl::WS_VISIBLE;
        } else {
            c->Attr.Style &= ~owl::WS_VISIBLE;
        }
    }
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (visible == tabVisible_)
        return;
    // Set before VisibleSheets is asked below, so that a sheet being hidden cannot be picked as
    // its own successor. If no visible sheet is left, active_ stays null.
    tabVisible_ = visible;
    if (!visible && owner_->active_ == this) {
        ShowControls(false);
        owner_->active_ = nullptr;
        const auto shown = owner_->VisibleSheets();
        if (!shown.empty()) {
            owner_->active_ = shown.front();
            shown.front()->ShowControls(true);
        }
    }
    owner_->Rebuild();
}

TPageControl::TPageControl(TForm* form, int id, int x, int y, int w, int h) : owl::TWindow(form)
{
    Attr.Style |= owl::WS_CHILD;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Id = id;
}

TPageControl::~TPageControl() = default;

owl::HWND TPageControl::CreateHandle(owl::HWND parentHandle)
{
    return new wxNotebook(parentHandle, Attr.Id ? Attr.Id : wxID_ANY, wxPoint(Attr.X, Attr.Y),
                          wxSize(Attr.W, Attr.H));
}

void TPageControl::SetupWindow()
{
    owl::TWindow::SetupWindow();
    GetHandle()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        // Deleting and adding pages in Rebuild can raise this same event; the flag keeps those
        // from counting as a user's choice.
        if (!rebuilding_ && e.GetSelection() >= 0)
            SelectTab(e.GetSelection());
    });
    Rebuild();
}

TTabSheet* TPageControl::AddSheet(const std::string& caption)
{
    sheets_.push_back(std::unique_ptr<TTabSheet>(new TTabSheet(this, caption)));
    TTabSheet* sheet = sheets_.back().get();
    if (!active_)
        active_ = sheet;
    Rebuild();
    return sheet;
}

std::vector<TTabSheet*> TPageControl::VisibleSheets() const
{
    std::vector<TTabSheet*> out;
    for (const auto& s : sheets_)
        if (s->tabVisible_)
            out.push_back(s.get());
    return out;
}

std::vector<std::string> TPageControl::TabCaptions() const
{
    std::vector<std::string> out;
    for (TTabSheet* s : VisibleSheets())
        out.push_back(s->caption_);
    return out;
}

void TPageControl::SetActivePage(TTabSheet* sheet)
{
    if (!sheet || !sheet->tabVisible_ || sheet == active_)
        return;
    if (active_)
        active_->ShowControls(false);
    // Must precede Rebuild, which selects the tab and shows the controls according to active_.
    active_ = sheet;
    sheet->ShowControls(true);
    Rebuild();
}

void TPageControl::SelectTab(int index)
{
    // The index counts visible tabs only: with sheets A, B and C and B hidden, index 1 is C.
    const auto shown = VisibleSheets();
    if (index < 0 || index >= static_cast<int>(shown.size()))
        return;
    SetActivePage(shown[static_cast<size_t>(index)]);
    if (OnChange)
        OnChange();
}

// The tabs anew: one empty page per visible sheet, the active one selected.
void TPageControl::Rebuild()
{
    auto* book = dynamic_cast<wxNotebook*>(GetHandle());
    if (!book)
        return;
    rebuilding_ = true;
    book->DeleteAllPages();
    const auto shown = VisibleSheets();
    // The panels are only there to give the notebook its tabs; the sheets' controls belong to the
    // form and are raised over them by ShowControls.
    for (TTabSheet* s : shown)
        book->AddPage(new wxPanel(book), wxString::FromUTF8(s->caption_), s == active_);
    rebuilding_ = false;
    for (const auto& s : sheets_)
        s->ShowControls(s.get() == active_);
}

}  // namespace vcl
