/*
 * Shows progress and questions in one window whose content is a stack of groups. PushPlace copies
 * what the outer group shows, the Add methods append controls to the innermost group, and PopPlace
 * destroys what that group made. Content changes end in Layout, which sizes the window, places the
 * innermost group's controls and lets waiting messages through. Run stacks a group of its own with
 * standard buttons and loops until one of them answers or the window is gone. Apart from Run,
 * Hide, Show and the calls that take an item id, content calls need a window and at least one
 * group.
 */
#include "nerabell/ui/prompt.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/statbmp.h>

#include "nerabell/objects/texts.h"
#include "platform/com/bstr.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/gauge.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/ownloop.h"

namespace nerabell {

namespace {

constexpr int32_t kPromptDialog = 201;
// Limits only how much of a line counts towards the window's width; the line keeps its full text.
constexpr size_t kMeasuredLineChars = 500;
constexpr size_t kCaptionChars = 100;

// Buttons get ids of their own, above those a dialog answers itself, so a
// button clicked after its group was popped does nothing.
int gNextButtonId = 1000;

// The button belongs to no group. SetupWindow measures it to learn a button's pixel size, from
// which Layout derives its spacing.
owl::TDialogRes PromptResource()
{
    owl::TDialogRes res;
    res.Cx = 77;
    res.Cy = 39;
    res.Controls.push_back({owl::TControlKind::Button, 1, "OK", 0, 0, 50, 14, 0, true});
    return res;
}

bool Contains(const std::vector<owl::TWindow*>& list, owl::TWindow* w)
{
    return std::find(list.begin(), list.end(), w) != list.end();
}

wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }

// The answer to one Run: lives on that Run's stack.
class RunAnswer final : public IResponse {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(this, riid, object, {IID_IUnknown, IID_IResponse});
    }
    ULONG AddRef() override { return ++refs_; }
    // Reaching zero frees nothing, because the object is a local of Run. The buttons that refer to
    // it must therefore be gone before Run returns.
    ULONG Release() override { return --refs_; }
    HRESULT Respond(int32_t value) override
    {
        answered = true;
        this->value = value;
        return S_OK;
    }

    bool answered = false;
    int32_t value = 0;

private:
    ULONG refs_ = 0;
};

}  // namespace

std::string PercentText(int32_t value, int32_t minimum, int32_t maximum)
{
    // An empty range counts as done, which also avoids dividing by zero. The 64-bit arithmetic
    // keeps the differences from overflowing: 50 in 0 to 200 gives 5000 / 200 = 25.
    int64_t percent = maximum == minimum
                          ? 100
                          : (int64_t{value} - minimum) * 100 / (int64_t{maximum} - minimum);
    // Values outside the range show as 0 or 100, so the digits below stay valid.
    percent = std::clamp<int64_t>(percent, 0, 100);
    if (percent == 100)
        return "100%";
    // A single digit gets a leading space, so 7 becomes " 7%" and takes as many characters as
    // "25%".
    std::string text = percent < 10 ? " " : std::string(1, static_cast<char>('0' + percent / 10));
    return text + static_cast<char>('0' + percent % 10) + '%';
}

HRESULT RunResultOf(int32_t value)
{
    for (const auto& b : prompt::kStandardButtons)
        if (b.respondValue == value)
            return b.runResult;
    return E_FAIL;
}

class CPrompt::Line final : public owl::TStatic {
public:
    Line(owl::TWindow* parent, const std::string& text) : owl::TStatic(parent, -1, text, 0, 0, 10, 10) {}
};

class CPrompt::Bar final : public owl::TGauge {
public:
    Bar(owl::TWindow* parent, int32_t maximum) : owl::TGauge(parent, "", -1, 0, 0, 10, 10, true, 1)
    {
        // The range must be set first, because Set computes the text from it; a maximum of 0 shows
        // "100%" from the start.
        SetRange(0, maximum);
        Set(0);
    }
    void Set(int32_t value)
    {
        SetValue(value);
        int lo, hi;
        GetRange(lo, hi);
        Title = PercentText(value, lo, hi);
        if (IsWindow())
            Invalidate();
    }
};

// Holds a reference to its response for as long as the button exists, and takes an id that is not
// used again for a later button.
class CPrompt::Button final : public owl::TButton {
public:
    Button(owl::TWindow* parent, const std::string& caption, IResponse* response, int32_t value, bool isDefault)
        : owl::TButton(parent, gNextButtonId++, caption, 0, 0, 10, 10, isDefault),
          response(com::Ptr<IResponse>::Share(response)),
          value(value),
          caption(caption)
    {
    }
    com::Ptr<IResponse> response;
    int32_t value;
    std::string caption;
};

// One level of the stack. The lists do not own their controls, and one control can stand in the
// lists of several groups; `own` alone decides which group destroys it.
struct CPrompt::Group {
    std::u16string title;
    int32_t icon = prompt::kIconNone;
    // Shown, oldest first; a group starts with its outer group's.
    std::vector<owl::TWindow*> lines, bars, buttons;
    // What Clear and ClearButtons took out of the lists above. Inherited controls here are still
    // listed by the outer group, which shows them again after the pop; the group's own stay in
    // `own` and go with it.
    std::vector<owl::TWindow*> hiddenLines, hiddenBars, hiddenButtons;
    std::vector<owl::TWindow*> own;  // made in this group
    com::Ptr<IButtonHook> hook;
};

CPrompt::CPrompt(owl::TWindow* parent, owl::TWindow* focus)
    : SDialog(parent, PromptResource(), kPromptDialog, true), focus_(focus)
{
    Attr.Style &= ~owl::WS_VISIBLE;  // the first layout with a group shows it
}

CPrompt::~CPrompt()
{
    // The flag keeps Layout from running and Release from deleting a second time while the groups
    // are taken down. The raised count keeps a release during teardown from reaching zero.
    destroying_ = true;
    refs_ = 100;
    // The groups go before the window, so their controls are deleted while it still exists.
    while (!groups_.empty())
        PopPlace();
    if (GetHandle())
        owl::TDialog::Destroy(owl::IDCANCEL);
}

HRESULT CPrompt::QueryInterface(REFIID riid, void** object)
{
    return com::QueryFace(static_cast<IPrompt*>(this), riid, object, {IID_IUnknown, IID_IPrompt});
}

ULONG CPrompt::AddRef() { return static_cast<ULONG>(++refs_); }

// The count starts at 0, so whoever creates a prompt with new must hold a reference before passing
// it on; a first AddRef and Release pair elsewhere would delete it.
ULONG CPrompt::Release()
{
    int32_t n = --refs_;
    if (n == 0 && !destroying_)
        delete this;
    return static_cast<ULONG>(n);
}

void CPrompt::SetupWindow()
{
    SDialog::SetupWindow();
    // Measured once and kept; Layout falls back to fixed sizes when there is no sample.
    if (buttonW_ == 0)
        if (owl::HWND sample = GetDlgItem(1)) {
            buttonW_ = sample->GetSize().x;
            buttonH_ = sample->GetSize().y;
        }
    if (GetHandle()) {
        // The window owns this child, so it is not deleted here. It starts hidden and Layout shows
        // it when a group has an icon.
        icon_ = new wxStaticBitmap(GetHandle(), wxID_ANY, wxNullBitmap);
        icon_->Hide();
    }
}

// The common precondition of the content calls: E_FAIL without a window, E_POINTER without a
// group. After S_OK, groups_.back() may be used.
HRESULT CPrompt::Check() const
{
    if (!GetHandle())
        return E_FAIL;
    return groups_.empty() ? E_POINTER : S_OK;
}

HRESULT CPrompt::PushPlace()
{
    // `own` and the hidden lists start empty, so clearing the new group can hide inherited
    // controls but not destroy them. Nothing visible changes yet, so there is no Layout, and no
    // window is needed.
    auto group = std::make_unique<Group>();
    if (!groups_.empty()) {
        const Group& outer = *groups_.back();
        group->title = outer.title;
        group->icon = outer.icon;
        group->lines = outer.lines;
        group->bars = outer.bars;
        group->buttons = outer.buttons;
        group->hook = outer.hook;
    }
    groups_.push_back(std::move(group));
    return S_OK;
}

void CPrompt::DestroyControl(owl::TWindow* control)
{
    // The ids go before the control does, so a caller with an old id gets E_INVALIDARG instead of
    // reaching a deleted control.
    for (auto it = items_.begin(); it != items_.end();)
        it = it->second == control ? items_.erase(it) : std::next(it);
    delete control;  // takes its window and its place among the children
}

HRESULT CPrompt::PopPlace()
{
    if (groups_.empty())
        return E_POINTER;
    // Taken off the stack before its controls are destroyed, so Layout works from the outer group
    // and brings back whatever this one had hidden.
    std::unique_ptr<Group> group = std::move(groups_.back());
    groups_.pop_back();
    for (owl::TWindow* control : group->own)
        DestroyControl(control);
    Layout();
    return S_OK;
}

HRESULT CPrompt::AddLine(std::u16string_view text, PromptItem* item)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    // Each part becomes a line of its own: "a\nb" adds two, and "a\n" adds "a" and an empty line.
    // `item` ends up with the id of the last part, since each call overwrites it.
    size_t feed = text.find(u'\n');
    if (feed != std::u16string_view::npos) {
        HRESULT hr = AddLine(text.substr(0, feed), item);
        return FAILED(hr) ? hr : AddLine(text.substr(feed + 1), item);
    }
    auto* line = new Line(this, com::WideToUtf8(text));
    // The control must be created before Layout, which measures the text through its window.
    line->Create();
    line->SetDefaultFont();
    Group& g = *groups_.back();
    g.lines.push_back(line);
    g.own.push_back(line);
    PromptItem id = nextItem_++;
    items_[id] = line;
    // Stored before Layout, which can let messages through and so run other code before this call
    // returns.
    if (item)
        *item = id;
    Layout();
    return S_OK;
}

HRESULT CPrompt::AddText(LPCOLESTR text) { return AddLine(com::WideView(text), nullptr); }
HRESULT CPrompt::AddTextItem(LPCOLESTR text, PromptItem* item) { return AddLine(com::WideView(text), item); }

HRESULT CPrompt::SetText(LPCOLESTR text)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    const auto& lines = groups_.back()->lines;
    if (lines.empty())
        return AddText(text);  // a group without a line gets one
    // The last line may be inherited. The outer group then shows the new text too, also after this
    // group is popped. Line feeds are not split here.
    lines.back()->SetWindowText(com::WideToUtf8(text));
    Layout();
    return S_OK;
}

HRESULT CPrompt::SetItemText(LPCOLESTR text, PromptItem item)
{
    // No group is asked for: an id reaches its control in whichever group made it, not just the
    // innermost.
    if (!GetHandle())
        return E_FAIL;
    auto it = items_.find(item);
    // The cast tells lines from bars, which share one id sequence; a bar's id is refused here.
    if (it == items_.end() || !dynamic_cast<Line*>(it->second))
        return E_INVALIDARG;
    it->second->SetWindowText(com::WideToUtf8(text));
    Layout();
    return S_OK;
}

HRESULT CPrompt::AddBar(int32_t maximum, PromptItem* item)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    auto* bar = new Bar(this, maximum);
    bar->Create();
    Group& g = *groups_.back();
    g.bars.push_back(bar);
    g.own.push_back(bar);
    PromptItem id = nextItem_++;
    items_[id] = bar;
    if (item)
        *item = id;
    Layout();
    return S_OK;
}

HRESULT CPrompt::AddProgress(int32_t maximum) { return AddBar(maximum, nullptr); }
HRESULT CPrompt::AddProgressItem(int32_t maximum, PromptItem* item) { return AddBar(maximum, item); }

HRESULT CPrompt::SetProgress(int32_t value)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    const auto& bars = groups_.back()->bars;
    if (bars.empty())
        return E_FAIL;  // nothing to move; no bar appears unasked
    // No Layout is needed, as a new value leaves the bar's size alone; Set repaints it.
    static_cast<Bar*>(bars.back())->Set(value);
    return S_OK;
}

HRESULT CPrompt::SetItemProgress(int32_t value, PromptItem item)
{
    if (!GetHandle())
        return E_FAIL;
    auto it = items_.find(item);
    auto* bar = it == items_.end() ? nullptr : dynamic_cast<Bar*>(it->second);
    if (!bar)
        return E_INVALIDARG;
    bar->Set(value);
    return S_OK;
}

HRESULT CPrompt::AddButton(LPCOLESTR caption, IResponse* response, int32_t value)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    Group& g = *groups_.back();
    // The first button in the group's list is the default one. Inherited buttons count, so a group
    // that wants its own default calls ClearButtons first.
    auto* button = new Button(this, com::WideToUtf8(caption), response, value, g.buttons.empty());
    button->Create();
    g.buttons.push_back(button);
    g.own.push_back(button);
    Layout();
    return S_OK;
}

namespace {

// Hides a list and sets it aside, or, when one was set aside before,
// destroys what was added since.
template <class Destroy>
void SetAside(std::vector<owl::TWindow*>& list, std::vector<owl::TWindow*>& hidden, Destroy destroy)
{
    // Once something is set aside, the list holds only what this group added later, and that can
    // be destroyed. If the list was empty the first time, `hidden` stays empty and the next call
    // sets aside again.
    if (!hidden.empty()) {
        for (owl::TWindow* w : list)
            destroy(w);
        list.clear();
        return;
    }
    for (owl::TWindow* w : list)
        w->ShowWindow(owl::SW_HIDE);
    hidden = std::move(list);
    list.clear();
}

}  // namespace

HRESULT CPrompt::ClearButtons()
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    Group& g = *groups_.back();
    SetAside(g.buttons, g.hiddenButtons, [&](owl::TWindow* w) {
        // An inherited control is not in `own` and is left to its group. Own ones leave that list
        // before they are deleted, or PopPlace would delete them again.
        if (Contains(g.own, w)) {
            g.own.erase(std::find(g.own.begin(), g.own.end(), w));
            DestroyControl(w);
        }
    });
    return S_OK;
}

HRESULT CPrompt::Clear()
{
    // Also makes the check for a window and a group that the lines below rely on.
    if (HRESULT hr = ClearButtons(); FAILED(hr))
        return hr;
    Group& g = *groups_.back();
    auto destroy = [&](owl::TWindow* w) {
        if (Contains(g.own, w)) {
            g.own.erase(std::find(g.own.begin(), g.own.end(), w));
            DestroyControl(w);
        }
    };
    SetAside(g.lines, g.hiddenLines, destroy);
    SetAside(g.bars, g.hiddenBars, destroy);
    g.icon = prompt::kIconNone;
    g.title.clear();
    // Lets the next layout shrink the window, which otherwise only grows. The hook is kept.
    rememberedW_ = rememberedH_ = 0;
    return S_OK;
}

HRESULT CPrompt::SetHook(IButtonHook* hook)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    // Groups pushed from now on inherit the hook; those already on the stack keep theirs.
    groups_.back()->hook = com::Ptr<IButtonHook>::Share(hook);
    return S_OK;
}

HRESULT CPrompt::Hide()
{
    // With the flag off, Layout returns at once, so later changes to the content do not bring the
    // window back.
    shown_ = false;
    if (GetHandle())
        ShowWindow(owl::SW_HIDE);
    return S_OK;
}

HRESULT CPrompt::Show()
{
    // Set before Layout, which would do nothing otherwise. Without a group, Layout hides the
    // window again.
    shown_ = true;
    if (GetHandle())
        ShowWindow(owl::SW_SHOW);
    Layout();
    return S_OK;
}

HRESULT CPrompt::SetTitle(LPCOLESTR title)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    // Seen at the next Layout, so a title set before the first line or button appears together
    // with it. The same holds for the icon.
    groups_.back()->title = std::u16string(com::WideView(title));
    return S_OK;
}

HRESULT CPrompt::SetIcon(int32_t kind)
{
    if (HRESULT hr = Check(); FAILED(hr))
        return hr;
    groups_.back()->icon = kind;
    return S_OK;
}

HRESULT CPrompt::Run(int32_t buttons)
{
    if (!GetHandle())
        return E_FAIL;
    // The question gets a group of its own. Its ClearButtons only hides the outer group's buttons,
    // and the pop at the end brings them back.
    PushPlace();
    ClearButtons();
    // A reference of its own, so the hook that is started is also the one that is stopped, even if
    // the group's hook changes during the wait.
    com::Ptr<IButtonHook> hook = groups_.back()->hook;
    if (hook)
        hook->Start();
    if (buttons == 0) {
        PopPlace();
        return E_INVALIDARG;
    }
    RunAnswer answer;
    // The buttons appear in the order of the table, whatever the order of the bits. Each one
    // reports its value to this Run's answer.
    for (const auto& b : prompt::kStandardButtons)
        if (buttons & b.bit)
            AddButton(com::Utf8ToWide(LoadText(static_cast<uint32_t>(b.captionString))).c_str(), &answer,
                      b.respondValue);
    // Its own wait, also inside another Run's: the answer is this question's.
    if (!owl::ModalLoopStarted(*this))
        answer.Respond(prompt::kRespondCancel);
    // A window that goes away ends the wait as well; with no button pressed, that counts as
    // Cancel.
    owl::RunLoopUntil([&] { return answer.answered || !GetHandle(); });
    if (!answer.answered)
        answer.value = prompt::kRespondCancel;
    if (hook)
        hook->Stop(answer.value);
    // Destroys the buttons, and with them their references to `answer`, while that local still
    // exists.
    PopPlace();
    return RunResultOf(answer.value);
}

owl::TResult CPrompt::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode)
{
    // Only the innermost group's buttons are looked at, so a button hidden by a nested question
    // cannot answer through this path. Other ids go to the base dialog.
    if (!groups_.empty())
        for (owl::TWindow* w : groups_.back()->buttons)
            if (auto* b = static_cast<Button*>(w); static_cast<unsigned>(b->GetId()) == id) {
                com::Ptr<IResponse> response = b->response;  // the button may go while it answers
                if (response)
                    response->Respond(b->value);
                // Leaves the loop at once, because Respond may have changed the list being walked.
                return 0;
            }
    return SDialog::EvCommand(id, control, notifyCode);
}

bool CPrompt::Press(const std::string& caption)
{
    if (groups_.empty())
        return false;
    for (owl::TWindow* w : groups_.back()->buttons)
        if (static_cast<Button*>(w)->caption == caption) {
            // Takes the same path as a real click, including the response.
            EvCommand(static_cast<unsigned>(w->GetId()), w->GetHandle(), 0);
            return true;
        }
    return false;
}

std::vector<std::string> CPrompt::Lines() const
{
    std::vector<std::string> out;
    if (!groups_.empty())
        for (owl::TWindow* w : groups_.back()->lines)
            out.push_back(w->GetWindowText());
    return out;
}

std::vector<std::string> CPrompt::AllLines() const
{
    std::vector<std::string> out;
    // Inherited lines repeat for each group: with "A" outside and "B" added inside, the result is
    // "A", "A", "B".
    for (const auto& group : groups_)
        for (owl::TWindow* w : group->lines)
            out.push_back(w->GetWindowText());
    return out;
}

std::vector<std::string> CPrompt::BarTexts() const
{
    std::vector<std::string> out;
    if (!groups_.empty())
        for (owl::TWindow* w : groups_.back()->bars)
            out.push_back(static_cast<Bar*>(w)->GetLabel());
    return out;
}

std::vector<std::string> CPrompt::ButtonCaptions() const
{
    std::vector<std::string> out;
    if (!groups_.empty())
        for (owl::TWindow* w : groups_.back()->buttons)
            out.push_back(static_cast<Button*>(w)->caption);
    return out;
}

std::string CPrompt::Title() const { return groups_.empty() ? std::string() : com::WideToUtf8(groups_.back()->title); }

// Works out the window's size and the place of every control from the innermost group. Sizes
// derive from the measured button, so the proportions follow the dialog's font units.
void CPrompt::Layout()
{
    owl::HWND window = GetHandle();
    if (!window || !shown_ || destroying_)
        return;
    // The last group is gone: forget the size so the next use starts small, hide the window and
    // hand back the focus.
    if (groups_.empty()) {
        rememberedW_ = rememberedH_ = 0;
        window->Hide();
        if (focus_ && focus_->GetHandle())
            focus_->SetFocus();
        return;
    }
    const Group& g = *groups_.back();
    // What an inner group set aside or an outer group's hidden ones stay hidden.
    for (const auto& group : groups_)
        for (owl::TWindow* w : group->own)
            if (!Contains(g.lines, w) && !Contains(g.bars, w) && !Contains(g.buttons, w))
                w->ShowWindow(owl::SW_HIDE);
    for (const auto& group : groups_)
        for (const auto* list : {&group->hiddenLines, &group->hiddenBars, &group->hiddenButtons})
            for (owl::TWindow* w : *list)
                if (!Contains(g.lines, w) && !Contains(g.bars, w) && !Contains(g.buttons, w))
                    w->ShowWindow(owl::SW_HIDE);

    // With the fallback of 80 by 28 pixels, the margin is 160 / 25 = 6 and the gap 56 / 7 = 8; a
    // bar asks for a width of 160 + 6 = 166.
    const int bw = buttonW_ > 0 ? buttonW_ : 80, bh = buttonH_ > 0 ? buttonH_ : 28;
    const int mg = bw * 2 / 25, gp = bh * 2 / 7;
    int width = g.bars.empty() ? bw : bw * 2 + bw * 2 / 25;
    std::string title = com::WideToUtf8(g.title);
    if (!title.empty())
        width = std::max(width, 2 * window->GetTextExtent(Wx(title)).x);
    int lineH = 0;
    for (owl::TWindow* w : g.lines) {
        std::string text = w->GetWindowText().substr(0, kMeasuredLineChars);
        // An empty line is measured as a space, so that it still has a height.
        wxSize extent = w->GetHandle()->GetTextExtent(Wx(text.empty() ? " " : text));
        width = std::max(width, extent.x);
        lineH = std::max(lineH, extent.y);
    }
    const int n = static_cast<int>(g.lines.size()), bars = static_cast<int>(g.bars.size()),
              buttons = static_cast<int>(g.buttons.size());
    int height = (lineH + gp) * n + (bh + gp) * bars + (buttons ? bh + gp : 0) + gp;
    width = std::max(width, (bw + mg) * buttons);
    // The size only grows while groups remain, so the window does not jump as texts change; Clear
    // resets it.
    rememberedW_ = std::max(rememberedW_, width + 2 * mg);
    rememberedH_ = std::max(rememberedH_, height);
    const int content = rememberedW_ - 2 * mg;

    int iconW = 0;
    if (g.icon != prompt::kIconNone && icon_) {
        static const wxArtID kArt[] = {wxART_INFORMATION, wxART_INFORMATION, wxART_WARNING, wxART_ERROR,
                                       wxART_QUESTION};
        // Kinds are limited to 1 to 5 before the lookup, so an unknown one still finds a picture.
        // Kinds 1 and 2 share the information picture.
        wxBitmap art = wxArtProvider::GetBitmap(kArt[std::clamp(g.icon, 1, 5) - 1], wxART_MESSAGE_BOX);
        static_cast<wxStaticBitmap*>(icon_)->SetBitmap(art);
        icon_->SetPosition({mg, gp});
        icon_->SetSize(art.GetSize());
        icon_->Show();
        // The icon's column is added beside the remembered width rather than into it, so it does
        // not pile up from one layout to the next.
        iconW = art.GetWidth() + 2 * mg;
        rememberedH_ = std::max(rememberedH_, art.GetHeight() + 2 * gp);
    } else if (icon_) {
        icon_->Hide();
    }
    const int clientW = rememberedW_ + iconW, clientH = rememberedH_;
    // Resized and centred only when the size changes, so a window the user has moved stays put
    // while just its texts change.
    if (window->GetClientSize() != wxSize(clientW, clientH)) {
        window->SetClientSize(clientW, clientH);
        window->CentreOnParent();
        // Kept inside the screen: top-left first, then bottom-right.
        wxRect area = wxDisplay(window).GetClientArea(), rect = window->GetRect();
        rect.x = std::max(rect.x, area.x);
        rect.y = std::max(rect.y, area.y);
        rect.x = std::min(rect.x, area.GetRight() - rect.width);
        rect.y = std::min(rect.y, area.GetBottom() - rect.height);
        window->Move(rect.GetPosition());
    }
    window->SetLabel(Wx(title.substr(0, kCaptionChars)));

    const int left = iconW + mg, barsTop = gp + n * (lineH + gp);
    for (int i = 0; i < n; ++i) {
        // To the window's right edge: a label takes a pixel or two beyond its text.
        g.lines[i]->MoveWindow(left, gp + i * (lineH + gp), clientW - left, lineH);
        g.lines[i]->ShowWindow(owl::SW_SHOW);
    }
    for (int i = 0; i < bars; ++i) {
        g.bars[i]->MoveWindow(left, barsTop + i * (bh + gp), content, bh);
        g.bars[i]->ShowWindow(owl::SW_SHOW);
    }
    if (buttons) {
        // The space left over is shared before, between and after the buttons: 300 wide with two
        // of 80 leaves 140 / 3 = 46, so they start at 46 and 172. It cannot be negative, since the
        // width already allows a button and a margin for each.
        int space = (content - buttons * bw) / (buttons + 1);
        for (int i = 0; i < buttons; ++i) {
            g.buttons[i]->MoveWindow(left + space + i * (bw + space), clientH - gp - bh, bw, bh);
            g.buttons[i]->ShowWindow(owl::SW_SHOW);
        }
    }
    window->Refresh();
    window->Show();
    window->Raise();
    if (!g.buttons.empty())
        g.buttons.front()->SetFocus();
    // Lets the window paint while an operation runs without a message loop. Handlers run here may
    // call Layout again, and the flag keeps that call from pumping too. They may also pop the
    // group, so `g` must not be used after this.
    if (!pumping_) {
        pumping_ = true;
        owl::PumpWaitingMessages();
        pumping_ = false;
    }
}

}  // namespace nerabell
