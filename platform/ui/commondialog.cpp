#include "platform/ui/commondialog.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include <fnmatch.h>
#include <gtk/gtk.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {

// Runs a platform chooser modally with the scripted-step protocol.
int RunModal(TWindow& window, wxDialog& dlg) {
    if (!ModalLoopStarted(window))
        return IDCANCEL;
    return dlg.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

HWND OwnerHandle(TWindow* parent) {
    return parent && parent->GetHandle() ? wxGetTopLevelParent(parent->GetHandle()) : nullptr;
}

// Puts a window's command buttons below a file chooser's own controls.
class TCommandButtonsHook : public wxFileDialogCustomizeHook {
public:
    TCommandButtonsHook(TWindow& window, const std::vector<std::pair<unsigned, std::string>>& buttons)
        : Window(window), Buttons(buttons) {}
    void AddCustomControls(wxFileDialogCustomize& customize) override {
        for (const auto& [id, label] : Buttons) {
            wxFileDialogButton* button = customize.AddButton(ToWx(label));
            button->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) {
                Window.HandleMessage(WM_COMMAND, MakeParam1(id, BN_CLICKED), 0);
            });
        }
    }

private:
    TWindow& Window;
    const std::vector<std::pair<unsigned, std::string>>& Buttons;
};

// The patterns of each filter of "description|pattern;pattern|...", in order.
std::vector<std::vector<std::string>> FilterPatterns(const std::string& filter) {
    std::vector<std::vector<std::string>> out;
    size_t start = 0;
    for (size_t field = 0; start <= filter.size(); ++field) {
        size_t end = filter.find('|', start);
        if (end == std::string::npos)
            end = filter.size();
        if (field % 2 == 1) {
            std::vector<std::string>& patterns = out.emplace_back();
            const std::string text = filter.substr(start, end - start);
            size_t from = 0;
            while (from <= text.size()) {
                size_t semicolon = text.find(';', from);
                if (semicolon == std::string::npos)
                    semicolon = text.size();
                std::string pattern = text.substr(from, semicolon - from);
                // "*.*" is every file there, with a dot in its name or not.
                if (pattern == "*.*")
                    pattern = "*";
                if (!pattern.empty())
                    patterns.push_back(pattern);
                from = semicolon + 1;
            }
        }
        start = end + 1;
    }
    return out;
}

bool AnyPatternMatches(const std::vector<std::string>& patterns, const char* name) {
    for (const std::string& pattern : patterns)
        if (fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
            return true;
    return false;
}

gboolean MatchesWithoutCase(const GtkFileFilterInfo* info, gpointer data) {
    return info->display_name &&
           AnyPatternMatches(*static_cast<const std::vector<std::string>*>(data), info->display_name);
}

// GTK matches a filter's patterns with their case, so "*.OVB" would hide
// "sample.ovb": each filter is replaced, in place and under its own name, by
// one that matches the same patterns without regard to case.
void MatchFiltersWithoutCase(wxFileDialog& dlg, const std::string& filter) {
    auto* chooser = GTK_FILE_CHOOSER(dlg.GetHandle());
    const std::vector<std::vector<std::string>> patterns = FilterPatterns(filter);
    GSList* old = gtk_file_chooser_list_filters(chooser);
    if (g_slist_length(old) != patterns.size()) {
        g_slist_free(old);
        return;
    }
    std::vector<GtkFileFilter*> replaced;
    size_t i = 0;
    for (GSList* item = old; item; item = item->next, ++i) {
        auto* previous = static_cast<GtkFileFilter*>(item->data);
        GtkFileFilter* blind = gtk_file_filter_new();
        gtk_file_filter_set_name(blind, gtk_file_filter_get_name(previous));
        gtk_file_filter_add_custom(blind, GTK_FILE_FILTER_DISPLAY_NAME, MatchesWithoutCase,
                                   new std::vector<std::string>(patterns[i]),
                                   [](gpointer data) { delete static_cast<std::vector<std::string>*>(data); });
        replaced.push_back(blind);
    }
    for (GSList* item = old; item; item = item->next)
        gtk_file_chooser_remove_filter(chooser, static_cast<GtkFileFilter*>(item->data));
    g_slist_free(old);
    for (GtkFileFilter* blind : replaced)
        gtk_file_chooser_add_filter(chooser, blind);
    if (!replaced.empty())
        gtk_file_chooser_set_filter(chooser, replaced.front());
}

}  // namespace

bool FilterShowsFile(const std::string& filter, int filterIndex, const std::string& fileName) {
    const std::vector<std::vector<std::string>> patterns = FilterPatterns(filter);
    return filterIndex >= 1 && filterIndex <= static_cast<int>(patterns.size()) &&
           AnyPatternMatches(patterns[static_cast<size_t>(filterIndex - 1)], fileName.c_str());
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, const std::string& title, bool save,
                                 TModule* module)
    : TWindow(parent, title, module), Data(data), Save(save) {
    SetFlag(wfNoAutoCreate);
}

int TOpenSaveDialog::Execute() { return DoExecute(); }

int TOpenSaveDialog::DoExecute() {
    long style = Save ? wxFD_SAVE : wxFD_OPEN;
    if (Save && (Data.Flags & OFN_OVERWRITEPROMPT))
        style |= wxFD_OVERWRITE_PROMPT;
    if (!Save && (Data.Flags & OFN_FILEMUSTEXIST))
        style |= wxFD_FILE_MUST_EXIST;
    const bool multiple = !Save && (Data.Flags & OFN_ALLOWMULTISELECT);
    if (multiple)
        style |= wxFD_MULTIPLE;
    // The file dialog never changes the process's current folder.
    wxFileName start(ToWx(Data.FileName));
    wxString dir = Data.InitialDir.empty() ? start.GetPath() : ToWx(Data.InitialDir);
    std::string title = Title.empty() ? (Save ? "Save As" : "Open") : Title;
    wxFileDialog dlg(OwnerHandle(GetParent()), ToWx(title), dir, start.GetFullName(), ToWx(Data.Filter), style);
    MatchFiltersWithoutCase(dlg, Data.Filter);
    if (Data.FilterIndex > 0 && Data.FilterIndex <= FilterCount())
        dlg.SetFilterIndex(Data.FilterIndex - 1);
    TCommandButtonsHook hook(*this, CommandButtons);
    if (!CommandButtons.empty())
        dlg.SetCustomizeHook(hook);
    Chosen.clear();
    AttachHandle(&dlg);
    int result = RunModal(*this, dlg);
    if (result == IDOK) {
        std::vector<std::string> paths = Chosen;
        if (paths.empty() && multiple) {
            wxArrayString all;
            dlg.GetPaths(all);
            for (const wxString& p : all)
                paths.push_back(p.utf8_string());
        } else if (paths.empty()) {
            paths.push_back(dlg.GetPath().utf8_string());
        }
        if (!multiple && paths.size() > 1)
            paths.resize(1);
        Data.FileName = paths.empty() ? std::string() : paths.front();
        Data.FileNames = paths;
        Data.FilterIndex = Chosen.empty() ? dlg.GetFilterIndex() + 1 : ChosenFilter;
        Data.Error = 0;
    }
    DetachHandle();
    return result;
}

int TOpenSaveDialog::FilterCount() const {
    if (Data.Filter.empty())
        return 0;
    int bars = 0;
    for (char c : Data.Filter)
        bars += c == '|';
    return (bars + 1) / 2;
}

void TOpenSaveDialog::Choose(const std::string& path, int filterIndex) {
    Choose(std::vector<std::string>{path}, filterIndex);
}

void TOpenSaveDialog::Choose(const std::vector<std::string>& paths, int filterIndex) {
    if (auto* dlg = dynamic_cast<wxFileDialog*>(GetHandle())) {
        Chosen = paths;
        ChosenFilter = filterIndex;
        dlg->EndModal(wxID_OK);
    }
}

void TOpenSaveDialog::ShowFolder(const std::string& folder) {
    if (auto* dlg = dynamic_cast<wxFileDialog*>(GetHandle()))
        dlg->SetDirectory(ToWx(folder));
}

void TOpenSaveDialog::ShowFile(const std::string& path) {
    if (auto* dlg = dynamic_cast<wxFileDialog*>(GetHandle()))
        dlg->SetPath(ToWx(path));
}

void TOpenSaveDialog::Cancel() {
    if (auto* dlg = dynamic_cast<wxDialog*>(GetHandle()))
        dlg->EndModal(wxID_CANCEL);
}

TFolderDialog::TFolderDialog(TWindow* parent, std::string& path, const std::string& title, TModule* module)
    : TWindow(parent, title, module), Path(path) {
    SetFlag(wfNoAutoCreate);
}

int TFolderDialog::Execute() {
    wxDirDialog dlg(OwnerHandle(GetParent()), ToWx(Title), ToWx(Path), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    Chosen.clear();
    AttachHandle(&dlg);
    int result = RunModal(*this, dlg);
    if (result == IDOK)
        Path = Chosen.empty() ? dlg.GetPath().utf8_string() : Chosen;
    DetachHandle();
    return result;
}

void TFolderDialog::Choose(const std::string& path) {
    if (auto* dlg = dynamic_cast<wxDirDialog*>(GetHandle())) {
        Chosen = path;
        dlg->EndModal(wxID_OK);
    }
}

void TFolderDialog::Cancel() {
    if (auto* dlg = dynamic_cast<wxDialog*>(GetHandle()))
        dlg->EndModal(wxID_CANCEL);
}

}  // namespace owl
