/*
 * Makes a message box by composing a dialog resource on the spot: the text is wrapped and
 * measured, icon, text and buttons are laid out in dialog units, and the dialog is run modally.
 * Each button's control id is also its result, so a click closes the box with that id. The
 * overload for a window handle only looks up the owner and passes the rest on.
 */
#include "platform/ui/messagebox.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include <wx/wx.h>

#include "platform/ui/dialog.h"
#include "platform/ui/onscreen.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {

struct TButtonSpec {
    int Id;
    const char* Text;
};

// The order counts: buttons are placed from left to right and the first becomes the default. An
// unlisted type gets a single OK.
std::vector<TButtonSpec> Buttons(unsigned style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

unsigned IconOf(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return IDI_ERROR;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONWARNING: return IDI_WARNING;
    case MB_ICONINFORMATION: return IDI_INFORMATION;
    default: return 0;
    }
}

// Breaks the text into lines of at most width characters, at blanks. A word
// longer than a line (a file's path, most often) gets a line of its own and
// stays whole up to `longest` characters, so that it reads and copies as one.
std::vector<std::string> Wrap(const std::string& text, size_t width, size_t longest) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string para; std::getline(in, para);) {
        while (para.size() > width) {
            // The blank may sit at index width itself, so a line of exactly width characters still
            // fits.
            size_t cut = para.rfind(' ', width);
            if (cut == std::string::npos || cut == 0) {
                // With no usable blank, the cut goes to the next blank or to longest, whichever is
                // nearer. With longest 160, a word of 100 characters stays whole, and one of 200
                // splits into 160 and 40.
                cut = std::min(para.find(' ', 1), longest);
                if (cut >= para.size())
                    break;
            }
            lines.push_back(para.substr(0, cut));
            // The blank at the cut is dropped; a cut inside a word loses nothing.
            para.erase(0, para[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(para);
    }
    // Empty text yields no paragraph; one empty line keeps the text control a line high.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

class TMessageBoxDialog : public TDialog {
public:
    TMessageBoxDialog(TWindow* owner, const TDialogRes& res, unsigned style, unsigned icon)
        : TDialog(owner, res), Style(style), Icon(icon) {}

    void SetupWindow() override {
        TDialog::SetupWindow();
        // Without an icon the control does not exist and the cast gives null.
        if (auto* bmp = dynamic_cast<wxStaticBitmap*>(GetDlgItem(IDC_MESSAGEBOX_ICON)))
            bmp->SetBitmap(StockIcon(Icon));
        CentreOverOwner(*GetHandle());
    }

    TResult EvCommand(unsigned id, HWND control, unsigned notifyCode) override {
        if (notifyCode == BN_CLICKED && control) {
            Destroy(static_cast<int>(id));
            return 0;
        }
        return TDialog::EvCommand(id, control, notifyCode);
    }

    void EvClose() override {
        // The close box stands for Cancel, or for the single OK.
        unsigned type = Style & MB_TYPEMASK;
        // Yes/No and Abort/Retry/Ignore boxes match neither branch, so closing does nothing and a
        // button must be pressed.
        if (type == MB_OK)
            Destroy(IDOK);
        else if (type == MB_OKCANCEL || type == MB_YESNOCANCEL || type == MB_RETRYCANCEL)
            Destroy(IDCANCEL);
    }

    void CmCancel() override { EvClose(); }

private:
    unsigned Style;
    unsigned Icon;
};

// The width in dialog units that the lines take in the dialogs' font: an
// average character's width is too little for capitals and wide letters.
int TextUnits(const std::vector<std::string>& lines) {
    // No window exists yet to measure in, so a memory DC on a tiny bitmap serves.
    wxBitmap bmp(1, 1);
    wxMemoryDC dc(bmp);
    dc.SetFont(DefaultFont());
    int widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, dc.GetTextExtent(ToWx(l)).x);
    const int perFour = std::max(1, static_cast<int>(DialogUnitBase().cx));
    // Four horizontal units span perFour pixels, and the division rounds up so that text is not
    // clipped: 100 pixels at 7 per four units give 406 / 7 = 58.
    return (widest * 4 + perFour - 1) / perFour;
}

}  // namespace

int MessageBox(TWindow* owner, const std::string& text, const std::string& caption, unsigned style) {
    std::vector<std::string> lines = Wrap(text, 64, 160);
    unsigned icon = IconOf(style);
    int textX = icon ? 40 : 8;
    int textCx = std::max(60, TextUnits(lines) + 4);
    int textCy = static_cast<int>(lines.size()) * 8 + 2;
    auto buttons = Buttons(style);
    // Buttons are 50 wide with gaps of 6, so three take 3 * 56 - 6 = 162.
    int buttonsCx = static_cast<int>(buttons.size()) * 56 - 6;
    int cx = std::max(textX + textCx + 8, buttonsCx + 16);
    // The 38 covers the 10 above the text, a gap of 8 and the 20 from the buttons' top to the
    // bottom edge. One line of text is 10 high, so cy is 48 and the buttons start at 28.
    int cy = std::max(textCy, icon ? 24 : 0) + 38;

    TDialogRes res;
    res.Caption = caption;
    res.Cx = cx;
    res.Cy = cy;
    if (icon)
        res.Controls.push_back({TControlKind::Icon, IDC_MESSAGEBOX_ICON, {}, 8, 8, 21, 20});
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i)
        joined += (i ? "\n" : "") + lines[i];
    res.Controls.push_back({TControlKind::Static, IDC_MESSAGEBOX_TEXT, joined, textX, 10, textCx, textCy});
    // Centres the row: two buttons take 106, so in a box 122 wide they start at 8 and 64.
    int x = (cx - buttonsCx) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        res.Controls.push_back({i == 0 ? TControlKind::DefButton : TControlKind::Button, buttons[i].Id,
                                buttons[i].Text, x, cy - 20, 50, 14});
        x += 56;
    }
    TMessageBoxDialog box(owner, res, style, icon);
    return box.Execute();
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned style) {
    TWindow* window = nullptr;
    // Climbs the parents to the nearest handle that belongs to a TWindow; if there is none, the
    // box has no owner.
    for (HWND h = owner; h && !window; h = h->GetParent())
        window = TWindow::GetWindowPtr(h);
    return MessageBox(window, text, caption, style);
}

}  // namespace owl
