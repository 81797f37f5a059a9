/*
 * Checks that a file dialog's filter string decides on names in the GTK chooser as it does in
 * FilterShowsFile. The dialog is modal, so the test queues a step first and Execute then runs it.
 * The step only collects results into the test's locals and ends the dialog; they are compared
 * once Execute has returned.
 */
#include "platform/ui/commondialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

class FileChooserTest : public uitest::GuiTest {};

// Whether the chooser's filter number `index` lets `name` through, as GTK asks it.
bool Shows(GtkFileChooser* chooser, int index, const char* name) {
    // The list is the caller's to free, but the filters in it belong to the chooser, so filter
    // stays valid after the free. An index past the end gives null, which the return below turns
    // into false.
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    auto* filter = static_cast<GtkFileFilter*>(g_slist_nth_data(filters, static_cast<guint>(index)));
    g_slist_free(filters);
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    return filter && gtk_file_filter_filter(filter, &info);
}

TEST_F(FileChooserTest, FiltersMatchTheirPatternsWithoutRegardToCase) {
    TOpenSaveDialog::TData data;
    data.Filter = "Project Files (*.OVB)|*.OVB|Almanacs (*.alm;*.TXT)|*.alm;*.TXT|All Files (*.*)|*.*";
    // This index counts from 1, so 2 means the Almanacs filter. GTK's list counts from 0: there
    // the same filter is item 1, and the cases' numbers get 1 added for FilterShowsFile.
    data.FilterIndex = 2;
    std::vector<std::string> names;
    GtkFileFilter* current = nullptr;
    GtkFileFilter* second = nullptr;
    struct Case {
        int filter;
        const char* name;
        bool shown;
    };
    const Case cases[] = {
        {0, "sample.ovb", true}, {0, "SAMPLE.OVB", true}, {0, "Survey.Ovb", true}, {0, "sample.ovb.bak", false},
        {0, "notes.txt", false}, {1, "week862.ALM", true}, {1, "yuma.txt", true},  {1, "sample.ovb", false},
        {2, "README", true},     {2, "sample.ovb", true},
    };
    std::vector<bool> shown;
    // Must be queued before Execute. The step writes to locals by reference, so they have to
    // outlive the dialog's run.
    PushModalStep([&](TWindow& w) {
        auto* chooser = GTK_FILE_CHOOSER(dynamic_cast<wxFileDialog&>(*w.GetHandle()).GetHandle());
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        for (GSList* f = filters; f; f = f->next)
            names.push_back(gtk_file_filter_get_name(static_cast<GtkFileFilter*>(f->data)));
        second = static_cast<GtkFileFilter*>(g_slist_nth_data(filters, 1));
        g_slist_free(filters);
        current = gtk_file_chooser_get_filter(chooser);
        for (const Case& c : cases)
            shown.push_back(Shows(chooser, c.filter, c.name));
        dynamic_cast<TOpenSaveDialog&>(w).Choose("/tmp/sample.ovb", 1);
    });
    TFileOpenDialog dialog(nullptr, data, 0, "Open Project");
    EXPECT_EQ(dialog.Execute(), IDOK);
    // The filter texts stay as they were given, and the chosen one is current.
    EXPECT_EQ(names, (std::vector<std::string>{"Project Files (*.OVB)", "Almanacs (*.alm;*.TXT)", "All Files (*.*)"}));
    EXPECT_EQ(current, second);
    // Stops the test if the step did not run: shown would be empty and the loop would check
    // nothing.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], cases[i].shown) << "filter " << cases[i].filter << ", " << cases[i].name;
        // What the program asks of a filter is what the chooser shows.
        EXPECT_EQ(FilterShowsFile(data.Filter, cases[i].filter + 1, cases[i].name), cases[i].shown)
            << "filter " << cases[i].filter << ", " << cases[i].name;
    }
    // The string holds three filters, so 4 is one past the last.
    EXPECT_FALSE(FilterShowsFile(data.Filter, 4, "sample.ovb")) << "no such filter";
}

}  // namespace
