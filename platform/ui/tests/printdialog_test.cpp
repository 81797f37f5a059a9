/*
 * Runs the print dialog modally with scripted input and checks what it shows and what it writes
 * back to the caller's set-up data. Each test queues its steps with PushModalStep before calling
 * Execute, since Execute returns only once a step has closed the dialog. Steps are used up in the
 * order they were queued, and a message box opened from the dialog takes the next one.
 */
#include "platform/ui/printdialog.h"

#include <gtest/gtest.h>

#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "platform/ui/wxhost.h"

namespace {

using namespace owl;

class PrintDialogTest : public uitest::GuiTest {};

// What the dialog shows for the set-up data's flags, and what OK leaves in
// the data for the range chosen.
TEST_F(PrintDialogTest, FlagsChooseTheControlsAndOkStoresTheRange) {
    struct Case {
        const char* what;
        uint32_t flags;
        int press;  // range button clicked before OK, 0 for none
        bool rangeEnabled, selectionChecked, helpShown;
        uint32_t flagsAfter;
    };
    // OK replaces only the range: PD_SHOWHELP survives beside it, and PD_SELECTION is cleared when
    // all pages are chosen. The expected selectionChecked is the state before any press, so it is
    // false in the fourth case although that ends with PD_SELECTION. In set-up mode the selection
    // is neither enabled nor checked, yet its flag is kept.
    const Case cases[] = {
        {"all pages by default", 0, 0, true, false, false, PD_ALLPAGES},
        {"the selection offered first", PD_SELECTION | PD_SHOWHELP, 0, true, true, true, PD_SELECTION | PD_SHOWHELP},
        {"the selection turned to all pages", PD_SELECTION, IDC_PRINTDLG_ALL, true, true, false, PD_ALLPAGES},
        {"all pages turned to the selection", 0, IDC_PRINTDLG_SELECTION, true, false, false, PD_SELECTION},
        {"set-up mode has no range", PD_PRINTSETUP | PD_SELECTION, 0, false, false, false,
         PD_PRINTSETUP | PD_SELECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPrintDialog::TData data;
        data.Flags = c.flags;
        data.OutputFile = "/tmp/before.pdf";
        // Filled in by the step while the dialog is open and compared after Execute returns; the
        // step captures them by reference, so they must outlive that call.
        bool rangeEnabled = false, selectionChecked = false, helpShown = false;
        PushModalStep([&](TWindow& w) {
            auto& d = dynamic_cast<TPrintDialog&>(w);
            EXPECT_EQ(d.GetDlgItemText(IDC_PRINTDLG_FILE), "/tmp/before.pdf");
            rangeEnabled = IsWindowEnabled(d.GetDlgItem(IDC_PRINTDLG_ALL)) &&
                           IsWindowEnabled(d.GetDlgItem(IDC_PRINTDLG_SELECTION));
            selectionChecked = d.IsDlgButtonChecked(IDC_PRINTDLG_SELECTION);
            helpShown = d.GetDlgItem(IDC_PRINTDLG_HELP)->IsShown();
            if (c.press) {
                // Both buttons are set, one on and one off, so that exactly one range is chosen
                // when OK reads them.
                d.CheckDlgButton(IDC_PRINTDLG_ALL, c.press == IDC_PRINTDLG_ALL);
                d.CheckDlgButton(IDC_PRINTDLG_SELECTION, c.press == IDC_PRINTDLG_SELECTION);
            }
            d.SetDlgItemText(IDC_PRINTDLG_FILE, "/tmp/chosen.pdf");
            d.PressButton(IDOK);
        });
        // The dialog works on the caller's data, not on a copy, so the results are read from the
        // same object afterwards.
        TPrintDialog dialog(nullptr, data);
        EXPECT_EQ(dialog.Execute(), IDOK);
        EXPECT_EQ(rangeEnabled, c.rangeEnabled);
        EXPECT_EQ(selectionChecked, c.selectionChecked);
        EXPECT_EQ(helpShown, c.helpShown);
        EXPECT_EQ(data.Flags, c.flagsAfter);
        EXPECT_EQ(data.OutputFile, "/tmp/chosen.pdf");
    }
}

// OK without a file says what to do and keeps the dialog open; Cancel then
// leaves the data as it was.
TEST_F(PrintDialogTest, AnEmptyFileIsRefusedAndCancelKeepsTheData) {
    TPrintDialog::TData data;
    data.Flags = PD_SELECTION;
    data.OutputFile = "/tmp/kept.pdf";
    std::string boxText;
    bool openAfterRefusal = false;
    PushModalStep([&](TWindow& w) {
        auto& d = dynamic_cast<TPrintDialog&>(w);
        d.SetDlgItemText(IDC_PRINTDLG_FILE, "");
        // The range is changed as well as the file, so that Cancel has two edits to discard.
        d.CheckDlgButton(IDC_PRINTDLG_SELECTION, false);
        d.CheckDlgButton(IDC_PRINTDLG_ALL, true);
        d.PressButton(IDOK);  // the message box runs the next step
        // Reached only after the second step has closed the message box, because pressing OK does
        // not return before that.
        openAfterRefusal = d.IsWindow();
        d.PressButton(IDCANCEL);
    });
    // Must be queued second: the first step goes to the print dialog, this one to the box that its
    // OK opens.
    PushModalStep([&](TWindow& box) {
        boxText = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    TPrintDialog dialog(nullptr, data);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(boxText, "Give the PDF file to print to, or choose one with Browse.");
    EXPECT_EQ(data.OutputFile, "/tmp/kept.pdf");
    EXPECT_EQ(data.Flags, PD_SELECTION);
}

// A name typed without an extension prints to "<name>.pdf"; one with an
// extension is kept as typed.
TEST_F(PrintDialogTest, ANameWithoutAnExtensionGetsPdf) {
    // Only a dot in the last part of the path counts as an extension, so "/tmp/v1.2/table" still
    // gets ".pdf"; an extension in capitals is left as it is.
    const struct {
        const char* typed;
        const char* printedTo;
    } cases[] = {{"/tmp/table", "/tmp/table.pdf"},
                 {"/tmp/table.pdf", "/tmp/table.pdf"},
                 {"/tmp/table.PDF", "/tmp/table.PDF"},
                 {"/tmp/v1.2/table", "/tmp/v1.2/table.pdf"}};
    for (const auto& c : cases) {
        // Fresh data for each name, so no file name carries over from the case before.
        TPrintDialog::TData data;
        PushModalStep([&](TWindow& w) {
            w.SetDlgItemText(IDC_PRINTDLG_FILE, c.typed);
            dynamic_cast<TDialog&>(w).PressButton(IDOK);
        });
        TPrintDialog dialog(nullptr, data);
        EXPECT_EQ(dialog.Execute(), IDOK);
        EXPECT_EQ(data.OutputFile, c.printedTo) << c.typed;
    }
}

}  // namespace
