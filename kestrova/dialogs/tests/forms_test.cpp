// The conversion dialog converting two files through its own windows: the
// overwrite prompt, the header dialog and the result messages, all scripted.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "kestrova/convert/messages.h"
#include "kestrova/dialogs/forms.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

class ConversionForm : public owl::uitest::GuiTest {};

owl::TDialog& AsDialog(owl::TWindow& w) { return dynamic_cast<owl::TDialog&>(w); }

}  // namespace

TEST_F(ConversionForm, ConvertsTwoFilesWithPromptsAndResults)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    testsupport::TempDir dir;
    fs::copy_file(oemv, dir / "oemv.gps");
    fs::copy_file(oem3, dir / "oem3.gps");
    std::ofstream(dir / "oemv.09O") << "old\n";

    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    std::vector<std::string> prompts, headers, results;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& f = dynamic_cast<vcl::TFormRinexConvert&>(w);
        EXPECT_EQ(f.FamilySelection(), 1);
        f.SelectInputs({(dir / "oemv.gps").string(), (dir / "oem3.gps").string()});
        ASSERT_EQ(f.Files().size(), 2u);
        EXPECT_EQ(f.Files()[0].obsOutput, (dir / "oemv.09O").string());
        f.PressButton(owl::IDOK);
    });
    owl::PushModalStep([&](owl::TWindow& w) {  // the existing observation file
        prompts.push_back(w.GetCaption());
        AsDialog(w).PressButton(4001);  // Yes To All
    });
    for (int i = 0; i < 2; ++i)
        owl::PushModalStep([&](owl::TWindow& w) {
            headers.push_back(w.GetCaption());
            // The agency creating the file, and the observer's own.
            w.SetDlgItemText(301, "ORBELLE SURVEY");  // Agency Creating RINEX File
            w.SetDlgItemText(303, "FIELD CREW AGENCY");  // Organization
            AsDialog(w).PressButton(owl::IDOK);
        });
    for (int i = 0; i < 2; ++i)
        owl::PushModalStep([&](owl::TWindow& w) {
            results.push_back(w.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT));
            AsDialog(w).PressButton(owl::IDOK);
        });
    EXPECT_EQ(form.Execute(), owl::IDOK);
    EXPECT_EQ(prompts.size(), 1u);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0], "RINEX V2.11 File Header oemv.gps");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "RINEX conversion complete: \nObservations: 46\nGPS Orbits: 9\nGLO Orbits: 5");
    EXPECT_EQ(results[1].rfind("RINEX conversion complete: ", 0), 0u);
    EXPECT_GT(fs::file_size(dir / "oemv.09O"), 1000u);
    EXPECT_TRUE(fs::exists(dir / "oem3.09N"));
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
    // RINEX's "agency creating current file" is RUN BY; OBSERVER / AGENCY
    // names the observer's agency.
    std::ifstream obs(dir / "oemv.09O");
    std::string runBy, observer;
    for (std::string line; std::getline(obs, line) && line.find("END OF HEADER") == std::string::npos;) {
        if (line.find("PGM / RUN BY / DATE") == 60)
            runBy = line.substr(20, 20);
        if (line.find("OBSERVER / AGENCY") == 60)
            observer = line.substr(20, 40);
    }
    EXPECT_EQ(runBy, "ORBELLE SURVEY      ");
    EXPECT_EQ(observer, "FIELD CREW AGENCY" + std::string(23, ' '));
}

// Three files chosen at once in the input chooser are all converted.
TEST_F(ConversionForm, ConvertsEveryFileChosenAtOnce)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(cmc, "rcvraw/ss2_20080517.log");
    testsupport::TempDir dir;
    const std::vector<std::string> inputs = {(dir / "oemv.gps").string(), (dir / "oem3.gps").string(),
                                             (dir / "ss2.log").string()};
    fs::copy_file(oemv, inputs[0]);
    fs::copy_file(oem3, inputs[1]);
    fs::copy_file(cmc, inputs[2]);

    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    uint32_t chooserFlags = 0;
    size_t listed = 0;
    bool shot = false;
    std::vector<std::string> headers, results;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& f = dynamic_cast<vcl::TFormRinexConvert&>(w);
        f.PressButton(203);  // the observation input's "..."
        listed = f.Files().size();
        shot = owl::uitest::WaitUntilPainted(f) &&
               owl::uitest::Screenshot(f, owl::uitest::ScreenshotPath("conversion-three-inputs.png"));
        // Each input chosen in the list, with the outputs it shows (for a look).
        if (auto* list = dynamic_cast<wxComboBox*>(f.GetDlgItem(202)))
            for (unsigned i = 0; i < list->GetCount(); ++i) {
                list->SetSelection(static_cast<int>(i));
                owl::NotifyParent(list, owl::CBN_SELCHANGE);
                owl::uitest::Screenshot(
                    f, owl::uitest::ScreenshotPath("conversion-three-inputs-" + std::to_string(i + 1) + ".png"));
            }
        f.PressButton(owl::IDOK);
    });
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& chooser = dynamic_cast<owl::TOpenSaveDialog&>(w);
        chooserFlags = chooser.GetData().Flags;
        chooser.Choose(inputs);
    });
    for (int i = 0; i < 3; ++i)
        owl::PushModalStep([&](owl::TWindow& w) {
            headers.push_back(w.GetCaption());
            AsDialog(w).PressButton(owl::IDOK);
        });
    for (int i = 0; i < 3; ++i)
        owl::PushModalStep([&, i](owl::TWindow& w) {
            results.push_back(w.GetCaption());
            owl::uitest::Screenshot(
                w, owl::uitest::ScreenshotPath("conversion-three-inputs-result-" + std::to_string(i + 1) + ".png"));
            AsDialog(w).PressButton(owl::IDOK);
        });
    EXPECT_EQ(form.Execute(), owl::IDOK);
    EXPECT_TRUE(chooserFlags & owl::OFN_ALLOWMULTISELECT);
    EXPECT_EQ(listed, 3u);
    EXPECT_TRUE(shot);
    EXPECT_EQ(headers, (std::vector<std::string>{"RINEX V2.11 File Header oemv.gps",
                                                 "RINEX V2.11 File Header oem3.gps",
                                                 "RINEX V2.11 File Header ss2.log"}));
    EXPECT_EQ(results, (std::vector<std::string>{"oemv.gps", "oem3.gps", "ss2.log"}));
    for (const char* out : {"oemv.09O", "oem3.09O", "ss2.08O"})
        EXPECT_GT(fs::exists(dir / out) ? fs::file_size(dir / out) : 0u, 1000u) << out;
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// OK with no input file chosen: with an output name typed it asks for the
// input and stays open; with nothing typed it closes.
TEST_F(ConversionForm, OkWithoutAnInputAsksForOneOnlyWhenAnOutputIsTyped)
{
    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    std::string caption, said;
    bool stillOpen = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& f = dynamic_cast<vcl::TFormRinexConvert&>(w);
        f.SetDlgItemText(205, "site.09O");  // the observation output
        f.PressButton(owl::IDOK);
        stillOpen = f.IsWindow();
        f.PressButton(owl::IDCANCEL);
    });
    owl::PushModalStep([&](owl::TWindow& w) {
        caption = w.GetCaption();
        said = w.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
        AsDialog(w).PressButton(owl::IDOK);
    });
    EXPECT_EQ(form.Execute(), owl::IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(said, kestrova::messages::kInputNameMissing);

    vcl::TFormRinexConvert empty(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    owl::PushModalStep([&](owl::TWindow& w) { dynamic_cast<vcl::TFormRinexConvert&>(w).PressButton(owl::IDOK); });
    EXPECT_EQ(empty.Execute(), owl::IDOK);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Choosing one output moves the selected file's other two to its folder and
// name, each keeping its extension; typing changes the selected file only;
// "Export GPS Only" disables the GLONASS output.
TEST_F(ConversionForm, OutputChoiceTypingAndGpsOnlyChangeTheSelectedFile)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    testsupport::TempDir dir;
    fs::copy_file(oemv, dir / "a.gps");
    fs::copy_file(oemv, dir / "b.gps");
    fs::create_directory(dir / "out");
    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    std::vector<kestrova::ConversionFileNames> chosen, typed;
    bool gloEnabled = true, gloButtonEnabled = true, enabledAgain = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& f = dynamic_cast<vcl::TFormRinexConvert&>(w);
        f.SelectInputs({(dir / "a.gps").string(), (dir / "b.gps").string()});
        f.PressButton(209);  // the GPS navigation output's "..."
        chosen = f.Files();
        f.SetDlgItemText(205, (dir / "typed.09O").string());
        owl::NotifyParent(f.GetDlgItem(205), owl::EN_CHANGE);
        typed = f.Files();
        f.CheckDlgButton(212, true);  // Export GPS Only
        f.PressButton(212);
        gloEnabled = owl::IsWindowEnabled(f.GetDlgItem(207));
        gloButtonEnabled = owl::IsWindowEnabled(f.GetDlgItem(210));
        f.CheckDlgButton(212, false);
        f.PressButton(212);
        enabledAgain = owl::IsWindowEnabled(f.GetDlgItem(207)) && owl::IsWindowEnabled(f.GetDlgItem(210));
        f.PressButton(owl::IDCANCEL);
    });
    owl::PushModalStep([&](owl::TWindow& w) {
        dynamic_cast<owl::TOpenSaveDialog&>(w).Choose((dir / "out" / "x.09N").string());
    });
    form.Execute();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].gpsNavOutput, (dir / "out" / "x.09N").string());
    EXPECT_EQ(chosen[0].obsOutput, (dir / "out" / "x.09O").string());
    EXPECT_EQ(chosen[0].gloNavOutput, (dir / "out" / "x.09G").string());
    EXPECT_EQ(chosen[1].obsOutput, (dir / "b.09O").string());
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].obsOutput, (dir / "typed.09O").string());
    EXPECT_EQ(typed[0].gpsNavOutput, (dir / "out" / "x.09N").string());
    EXPECT_EQ(typed[1].obsOutput, (dir / "b.09O").string());
    EXPECT_FALSE(gloEnabled);
    EXPECT_FALSE(gloButtonEnabled);
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The input chooser opens on a filter that shows the raw logs it converts.
TEST_F(ConversionForm, InputChooserShowsRawLogs)
{
    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    owl::TOpenSaveDialog::TData offered;
    owl::PushModalStep([&](owl::TWindow& w) {
        AsDialog(w).PressButton(203);  // the observation input's "..."
        AsDialog(w).PressButton(owl::IDCANCEL);
    });
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& chooser = dynamic_cast<owl::TOpenSaveDialog&>(w);
        offered = chooser.GetData();
        chooser.Cancel();
    });
    EXPECT_EQ(form.Execute(), owl::IDCANCEL);
    for (const char* name : {"oemv_200911218.gps", "OEM3.GPS", "site0101.pdc", "job.PLQ"})
        EXPECT_TRUE(owl::FilterShowsFile(offered.Filter, offered.FilterIndex, name)) << name << " in " << offered.Filter;
    EXPECT_FALSE(owl::FilterShowsFile(offered.Filter, offered.FilterIndex, "site0101.09O"));
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The family given by the caller orders the file types and picks the input
// filter; choosing another file type changes the family only when the form
// is asked to take it.
TEST_F(ConversionForm, TheCallersFamilyPicksTheFileTypesAndTheFilter)
{
    const struct {
        int family;
        std::vector<std::string> types;
        int selection;
        bool showsQnt, showsPdc;
        int afterTakingTheOther;
    } cases[] = {
        {0, {"Travek", "Tavarin Series"}, 1, true, true, 2},
        {1, {"Tavarin Series", "Travek"}, 2, false, true, 1},
        {2, {}, 0, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), c.family, "");
        std::vector<std::string> types;
        std::string shown;
        int selection = -1, afterClick = -1, afterTaking = -1;
        owl::TOpenSaveDialog::TData offered;
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& f = dynamic_cast<vcl::TFormRinexConvert&>(w);
            auto* combo = dynamic_cast<wxComboBox*>(f.GetDlgItem(201));
            ASSERT_TRUE(combo);
            for (unsigned i = 0; i < combo->GetCount(); ++i)
                types.push_back(combo->GetString(i).ToStdString());
            shown = combo->GetValue().ToStdString();
            selection = f.FamilySelection();
            f.PressButton(203);  // the observation input's "..."
            if (combo->GetCount() == 2) {
                combo->SetSelection(1);
                owl::NotifyParent(combo, owl::CBN_SELCHANGE);
            }
            afterClick = f.FamilySelection();
            f.ComboFileTypeChange();
            afterTaking = f.FamilySelection();
            f.PressButton(owl::IDCANCEL);
        });
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& chooser = dynamic_cast<owl::TOpenSaveDialog&>(w);
            offered = chooser.GetData();
            chooser.Cancel();
        });
        EXPECT_EQ(form.Execute(), owl::IDCANCEL);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(shown, c.types.empty() ? "" : c.types[0]);
        EXPECT_EQ(selection, c.selection);
        if (c.family == 2) {
            EXPECT_EQ(offered.Filter, "");
        } else {
            EXPECT_EQ(owl::FilterShowsFile(offered.Filter, offered.FilterIndex, "site0101.qnt"), c.showsQnt);
            EXPECT_EQ(owl::FilterShowsFile(offered.Filter, offered.FilterIndex, "site0101.pdc"), c.showsPdc);
        }
        EXPECT_EQ(afterClick, c.selection);
        EXPECT_EQ(afterTaking, c.afterTakingTheOther);
        EXPECT_EQ(owl::UnscriptedModalCount(), 0);
    }
}

// The conversion dialog's captions, its options as it opens, and Help on
// the program's help file at the conversion's topic.
TEST_F(ConversionForm, CaptionsOptionsAndHelp)
{
    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    std::vector<std::string> texts;
    std::string caption, helpFile;
    unsigned long helpContext = 0;
    bool align = true, gpsOnly = true, noC2 = false;
    const owl::THelpEngine before = owl::SetHelpEngine(
        [&](owl::TWindow*, const std::string& file, unsigned command, unsigned long data) {
            if (command == owl::HELP_CONTEXT) {
                helpFile = file;
                helpContext = data;
            }
            return true;
        });
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& d = AsDialog(w);
        caption = d.GetCaption();
        for (const wxWindow* c : d.GetHandle()->GetChildren())
            texts.push_back(c->GetLabel().utf8_string());
        align = d.IsDlgButtonChecked(211);
        gpsOnly = d.IsDlgButtonChecked(212);
        noC2 = d.IsDlgButtonChecked(213);
        d.PressButton(214);  // Help
        d.PressButton(owl::IDCANCEL);
    });
    EXPECT_EQ(form.Execute(), owl::IDCANCEL);
    owl::SetHelpEngine(before);
    EXPECT_EQ(caption, "Conversion to RINEX V2.11");
    for (const char* text : {"Input Files", "File Type", "Observation File", "Ephemeris File",
                             "Output RINEX V2.11 Files ", "GLO Eph File", "Options", "Convert only aligned epochs",
                             "Export GPS Only", "Disable C2 output", "OK", "Cancel", "Help"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_FALSE(align);
    EXPECT_FALSE(gpsOnly);
    EXPECT_TRUE(noC2);
    EXPECT_EQ(helpContext, 17u);
    EXPECT_EQ(fs::path(helpFile).filename().string(), "trelvun.hlp>second");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The ephemeris input follows the input chosen: it can be read and
// selected, not typed into.
TEST_F(ConversionForm, TheEphemerisInputIsReadOnly)
{
    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    bool enabled = false, editable = true;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto* eph = dynamic_cast<wxTextCtrl*>(w.GetDlgItem(204));
        ASSERT_TRUE(eph);
        enabled = eph->IsEnabled();
        editable = eph->IsEditable();
        AsDialog(w).PressButton(owl::IDCANCEL);
    });
    EXPECT_EQ(form.Execute(), owl::IDCANCEL);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(editable);
}

TEST_F(ConversionForm, HeaderNumbersAreCheckedForRange)
{
    const struct {
        const char *height, *east, *north;
        bool good;
    } cases[] = {{"100", "2000000", "-2000000", true},
                 {"100.001", "0", "0", false},
                 {"1.5", "2000000.5", "0", false},
                 {"1.5", "0", "north", false},
                 {"", "", "", true},
                 {"-0.5", "0", "0", false}};
    for (const auto& c : cases) {
        kestrova::HeaderForm form;
        form.antennaHeight = c.height;
        form.eastOffset = c.east;
        form.northOffset = c.north;
        EXPECT_EQ(vcl::TFormRinexHdrOptions::CheckNumbers(form, nullptr).empty(), c.good) << c.height;
    }
}

// The header dialog: its groups and labels, Help on topic 19, and a number
// out of range refused with an "Error" box carrying the error icon.
TEST_F(ConversionForm, HeaderDialogGroupsHelpAndErrors)
{
    kestrova::HeaderForm header;
    header.antennaHeight = "150";
    vcl::TFormRinexHdrOptions dialog("RINEX V2.11 File Header site.gps", header);
    std::vector<std::string> texts;
    unsigned long helpContext = 0;
    const owl::THelpEngine before = owl::SetHelpEngine(
        [&](owl::TWindow*, const std::string&, unsigned command, unsigned long data) {
            if (command == owl::HELP_CONTEXT)
                helpContext = data;
            return true;
        });
    std::string errorCaption, errorText;
    bool errorIcon = false, shot = false, stillOpen = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& d = AsDialog(w);
        shot = owl::uitest::WaitUntilPainted(d) &&
               owl::uitest::Screenshot(d, owl::uitest::ScreenshotPath("conversion-header-dialog.png"));
        for (const wxWindow* c : d.GetHandle()->GetChildren())
            texts.push_back(c->GetLabel().utf8_string());
        d.PressButton(214);  // Help
        d.PressButton(owl::IDOK);
        stillOpen = d.IsWindow();
        d.PressButton(owl::IDCANCEL);
    });
    owl::PushModalStep([&](owl::TWindow& w) {
        errorCaption = w.GetCaption();
        errorText = w.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
        errorIcon = w.GetDlgItem(owl::IDC_MESSAGEBOX_ICON) != nullptr;
        AsDialog(w).PressButton(owl::IDOK);
    });
    EXPECT_EQ(dialog.Execute(), owl::IDCANCEL);
    owl::SetHelpEngine(before);
    EXPECT_TRUE(shot);
    for (const char* caption : {"Agency Creating RINEX File", "Antenna Marker (Point)", "Name", "Number", "Antenna",
                                "S/N", "NGS ID", "Height Delta (m)", "East Delta (m)", "North Delta (m)",
                                "Session Information", "Observer", "Organization", "Comments", "OK", "Cancel",
                                "Help"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption;
    EXPECT_EQ(helpContext, 19u);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(errorCaption, "Error");
    EXPECT_EQ(errorText, "The antenna height must be in the range 0 to 100.");
    EXPECT_TRUE(errorIcon);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The overwrite prompt: the conversion's caption, a picture left of the
// question, Yes To All the default.
TEST_F(ConversionForm, OverwritePromptCaptionAndPicture)
{
    vcl::TYesNoYesToAll prompt("/data/site.09O");
    bool shot = false, image = false;
    std::string caption;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& d = AsDialog(w);
        caption = d.GetCaption();
        image = d.GetDlgItem(4004) != nullptr;
        shot = owl::uitest::WaitUntilPainted(d) &&
               owl::uitest::Screenshot(d, owl::uitest::ScreenshotPath("conversion-overwrite-prompt.png"));
        d.PressButton(4001);
    });
    prompt.Execute();
    EXPECT_EQ(caption, "Conversion to RINEX V2.11");
    EXPECT_TRUE(image);
    EXPECT_TRUE(shot);
    EXPECT_EQ(prompt.Answer(), kestrova::ConversionUi::Overwrite::YesToAll);
}

TEST_F(ConversionForm, ProgressWindowFollowsThePositionAndCancels)
{
    vcl::PVqzProgressBar progress;
    progress.Setup("SITE0101.PDC -> SITE0101.09O", 2000, true);
    progress.Show();
    vcl::TVqzWaitForm* form = progress.Form();
    ASSERT_TRUE(form);
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*form));
    EXPECT_TRUE(owl::uitest::Screenshot(*form, owl::uitest::ScreenshotPath("conversion-progress.png")));
    EXPECT_EQ(form->GetCaption(), "SITE0101.PDC -> SITE0101.09O");
    EXPECT_TRUE(progress.SetPosition(1000));
    EXPECT_EQ(form->ProgressBar1->GetValue(), 500);
    form->PressButton(owl::IDCANCEL);
    EXPECT_TRUE(form->cancelled);
    EXPECT_FALSE(progress.SetPosition(1500));
    EXPECT_FALSE(progress.SetPosition(2000));  // and every later one
    progress.Close();
    EXPECT_EQ(progress.Form(), nullptr);
    // A new showing starts with a form that is not cancelled; without
    // cancel its button is disabled and every position answers true.
    progress.Setup("SITE0102.PDC -> SITE0102.09O", 2000, false);
    progress.Show();
    ASSERT_TRUE(progress.Form());
    EXPECT_FALSE(progress.Form()->cancelled);
    EXPECT_FALSE(owl::IsWindowEnabled(progress.Form()->GetDlgItem(owl::IDCANCEL)));
    EXPECT_TRUE(progress.SetPosition(500));
    // Titles keep at most 64 bytes, whole characters; a new one reaches the
    // form shown.
    const std::string longTitle = std::string(63, 'x') + "\xC3\xA9 -> OUT.09O";
    progress.SetText(longTitle);
    EXPECT_EQ(progress.Form()->GetCaption(), std::string(63, 'x'));
    progress.Close();
    progress.Setup(std::string(70, 'y'), 10, false);
    progress.Show();
    ASSERT_TRUE(progress.Form());
    EXPECT_EQ(progress.Form()->GetCaption(), std::string(64, 'y'));
}

// A file the reader recognises and refuses: the message box names the file
// and gives the reader's own reason and what to do, and the dialog stays.
TEST_F(ConversionForm, ARefusedInputShowsTheReadersMessage)
{
    testsupport::TempDir dir;
    const fs::path input = dir / "SITE0140.18o";
    std::ofstream(input) << "     3.02           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n"
                            "sbf2rin-13.4.5                          20180114 000000 UTC PGM / RUN BY / DATE\n"
                            "                                                            END OF HEADER\n";
    vcl::TFormRinexConvert form(kestrova::MakeProgramId("orbelle", 3, 1), 0, "");
    std::string caption, said;
    bool stillOpen = false, shot = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& f = dynamic_cast<vcl::TFormRinexConvert&>(w);
        f.SelectInputs({input.string()});
        f.PressButton(owl::IDOK);
        stillOpen = f.IsWindow();
        f.PressButton(owl::IDCANCEL);
    });
    owl::PushModalStep([&](owl::TWindow& w) {
        caption = w.GetCaption();
        said = w.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
        shot = owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath("conversion-refused-input.png"));
        AsDialog(w).PressButton(owl::IDOK);
    });
    EXPECT_EQ(form.Execute(), owl::IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(shot);
    EXPECT_EQ(caption, kestrova::messages::kInvalidInputHeader);
    std::replace(said.begin(), said.end(), '\n', ' ');  // the box wraps long lines
    EXPECT_NE(said.find("SITE0140.18o"), std::string::npos) << said;
    EXPECT_NE(said.find(kestrova::messages::kRinexIsNoInput), std::string::npos) << said;
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}
