#include "platform/ui/clipboard.h"

#include <wx/clipbrd.h>
#include <wx/wx.h>

namespace owl {

bool SetClipboardText(const std::string& text) {
    wxClipboardLocker lock;
    if (!lock)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

bool GetClipboardText(std::string& text) {
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = data.GetText().utf8_string();
    return true;
}

}  // namespace owl
