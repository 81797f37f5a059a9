// The conversion run behind OK, with a user interface that answers from a
// script and records what it was shown.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrova/convert/converter.h"
#include "kestrova/convert/driver.h"
#include "kestrova/convert/inputheader.h"
#include "kestrova/convert/messages.h"
#include "testsupport/command.h"
#include "testsupport/realdata.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// The answers are set through public members before a run, and what the driver showed or asked is
// kept in the order it came, so a test can check both the content and the number of calls.
class ScriptedUi : public ConversionUi {
public:
    struct Shown {
        bool error;
        std::string caption, text;
    };
    void ShowError(const std::string& c, const std::string& t) override { shown.push_back({true, c, t}); }
    void ShowInfo(const std::string& c, const std::string& t) override { shown.push_back({false, c, t}); }
    void SetFocus(Focus f) override { focus.push_back(f); }
    Overwrite AskOverwrite(const std::string& path) override
    {
        asked.push_back(path);
        return overwriteAnswer;
    }
    bool EditHeader(const std::string& caption, HeaderForm& form) override
    {
        captions.push_back(caption);
        // The form is stored before it is changed, so offered holds what the driver proposed and
        // not what the script typed.
        offered.push_back(form);
        // The number in the name tells the calls apart: the second dialog types "observer 2".
        form.observer = "observer " + std::to_string(captions.size());
        form.organization = "organization";
        form.markerName = "MARKER";
        // The caption was added above, so calls count from 1: cancelHeaderAt 2 accepts the first
        // dialog and cancels the second. The form is filled in even when the dialog is cancelled,
        // which lets a test see whether the typed text survives.
        return static_cast<int>(captions.size()) != cancelHeaderAt;
    }
    // Null stands for no progress display, and the driver must run without one.
    std::unique_ptr<PProgressBarAbstract> CreateProgress() override { return nullptr; }

    std::vector<Shown> shown;
    std::vector<Focus> focus;
    std::vector<std::string> asked, captions;
    std::vector<HeaderForm> offered;
    Overwrite overwriteAnswer = Overwrite::Yes;
    // The count of captions is at least 1 when compared, so -1 matches no dialog.
    int cancelHeaderAt = -1;
};

struct TwoFiles {
    testsupport::TempDir dir;
    std::vector<ConversionFileNames> files;
    TwoFiles(const fs::path& a, const fs::path& b)
    {
        for (const fs::path& in : {a, b}) {
            // The outputs take the input's name without its last extension but lie in the
            // temporary folder: oemv_200911218.gps gives oemv_200911218.09O there. The same input
            // given twice therefore yields the same output names twice.
            const std::string stem = (dir / in.stem()).string();
            files.push_back({stem + ".09O", stem + ".09N", stem + ".09G", in.string(), in.string()});
        }
    }
    // All six outputs get a known content, which makes the driver ask about them and lets a test
    // see later whether a file was replaced.
    void MakeOutputsExist() const
    {
        for (const auto& f : files)
            for (const std::string* p : {&f.obsOutput, &f.gpsNavOutput, &f.gloNavOutput})
                std::ofstream(*p) << "old\n";
    }
};

// The second switch is the GPS-only one; false keeps GLONASS in the conversion.
const ConversionSwitches kMixed{false, false, true};

}  // namespace

TEST(Driver, ConvertsTwoFilesWithPromptsAndResultTexts)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    TwoFiles t(oemv, oem3);
    t.MakeOutputsExist();
    ScriptedUi ui;
    ui.overwriteAnswer = ConversionUi::Overwrite::YesToAll;
    ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
    // The second argument decides how an empty list of files is taken; with files given, as here,
    // the run goes ahead.
    ASSERT_TRUE(driver.Run(t.files, true, kMixed));

    // "Yes To All" at the first prompt silences every later one.
    ASSERT_EQ(ui.asked.size(), 1u);
    // The prompts start with the first file's observation output.
    EXPECT_EQ(ui.asked[0], t.files[0].obsOutput);
    EXPECT_TRUE(driver.YesToAll());
    ASSERT_EQ(ui.captions.size(), 2u);
    EXPECT_EQ(ui.captions[0], "RINEX V2.11 File Header oemv_200911218.gps");
    // The second file is offered what was typed for the first.
    EXPECT_EQ(ui.offered[0].observer, "");
    // The driver carries the form from one dialog to the next, so common entries need not be typed
    // again.
    EXPECT_EQ(ui.offered[1].observer, "observer 1");

    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_FALSE(ui.shown[0].error);
    EXPECT_EQ(ui.shown[0].caption, "oemv_200911218.gps");
    // The whole text is compared, so a change in the counts, the wording or the line breaks shows
    // up here.
    EXPECT_EQ(ui.shown[0].text, "RINEX conversion complete: \nObservations: 46\nGPS Orbits: 9\nGLO Orbits: 5");
    EXPECT_EQ(ui.shown[1].caption, "oem3_20090410.gps");
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(ui.shown[1].text.rfind(messages::kComplete, 0), 0u);

    // The header dialog's values reached the file.
    std::ifstream obs(t.files[0].obsOutput);
    std::string line;
    bool marker = false;
    // A RINEX header line has 60 columns of value and 20 of label. MARKER is 6 characters and 54
    // blanks fill it up to 60; the label is padded to 20 in the same way.
    while (std::getline(obs, line) && line.find("END OF HEADER") == std::string::npos)
        marker = marker || line == "MARKER" + std::string(54, ' ') + "MARKER NAME         ";
    EXPECT_TRUE(marker);
}

TEST(Driver, EveryExistingOutputIsAskedAboutAndNoStopsTheRun)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    TwoFiles t(oemv, oem3);
    t.MakeOutputsExist();
    ScriptedUi yes;
    ConversionDriver all(MakeProgramId("orbelle", 3, 1), yes);
    ASSERT_TRUE(all.Run(t.files, true, kMixed));
    // The GLONASS output is asked about too.
    EXPECT_EQ(yes.asked.size(), 6u);

    // The first run has replaced the outputs, so they are set back to "old" before the refusal is
    // tested.
    t.MakeOutputsExist();
    ScriptedUi no;
    no.overwriteAnswer = ConversionUi::Overwrite::No;
    ConversionDriver stopped(MakeProgramId("orbelle", 3, 1), no);
    EXPECT_FALSE(stopped.Run(t.files, true, kMixed));
    // A refusal at the prompt is the user's own choice, so the run ends without a message.
    EXPECT_TRUE(no.shown.empty());
    std::ifstream kept(t.files[0].obsOutput);
    std::string first;
    std::getline(kept, first);
    // The old first line shows that the file was neither rewritten nor emptied when the driver
    // asked.
    EXPECT_EQ(first, "old");
}

// "Yes To All" holds for the dialog's life: an OK that stopped after it and
// the OK after that ask about no output again.
TEST(Driver, YesToAllHoldsForALaterOkOfTheSameDialog)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    TwoFiles t(oemv, oem3);
    t.MakeOutputsExist();
    ScriptedUi ui;
    ui.overwriteAnswer = ConversionUi::Overwrite::YesToAll;
    // The run stops at the first header dialog, which comes after the overwrite prompt. The answer
    // to that prompt has therefore been given although nothing is converted.
    ui.cancelHeaderAt = 1;
    ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
    EXPECT_FALSE(driver.Run(t.files, true, kMixed));
    EXPECT_EQ(ui.asked.size(), 1u);
    ui.cancelHeaderAt = -1;
    // The same driver object is used again, since it is the one that keeps the answer. A new
    // driver would ask afresh.
    EXPECT_TRUE(driver.Run(t.files, true, kMixed));
    EXPECT_EQ(ui.asked.size(), 1u);
    // One cancelled dialog in the first run and two accepted ones in the second make three.
    EXPECT_EQ(ui.captions.size(), 3u);
}

TEST(Driver, ChecksNamesBeforeReadingAnything)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    TwoFiles t(oemv, oemv);
    // Each case blanks one name through a pointer to member and says which field should then get
    // the focus. The files differ too, so the check has to go beyond the first entry of the list.
    const struct {
        int file;
        std::string ConversionFileNames::*field;
        ConversionUi::Focus focus;
    } cases[] = {{0, &ConversionFileNames::obsOutput, ConversionUi::Focus::ObsOutput},
                 {1, &ConversionFileNames::gpsNavOutput, ConversionUi::Focus::EphOutput},
                 {1, &ConversionFileNames::gloNavOutput, ConversionUi::Focus::GloOutput}};
    for (const auto& c : cases) {
        // The names are copied so that each case has exactly one blank.
        auto files = t.files;
        files[c.file].*c.field = "";
        ScriptedUi ui;
        ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
        // Required even for GPS-only conversions.
        EXPECT_FALSE(driver.Run(files, true, {false, true, true}));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.shown[0].error);
        // The caption is the program's name, since the message concerns a field of the form and
        // not a particular input.
        EXPECT_EQ(ui.shown[0].caption, "orbelle");
        EXPECT_EQ(ui.shown[0].text, messages::kOutputNameMissing);
        ASSERT_EQ(ui.focus.size(), 1u);
        EXPECT_EQ(ui.focus[0], c.focus);
        // No header dialog has opened: the check of the names comes before the user is asked for
        // anything.
        EXPECT_TRUE(ui.captions.empty());
        EXPECT_FALSE(fs::exists(files[0].obsOutput));
    }

    ScriptedUi empty;
    ConversionDriver none(MakeProgramId("orbelle", 3, 1), empty);
    // With false as the second argument an empty list is a run with nothing to do, which succeeds
    // in silence. With true, as below, it is an error that points the user to the input button.
    EXPECT_TRUE(none.Run({}, false, kMixed));
    EXPECT_TRUE(empty.shown.empty());
    EXPECT_FALSE(none.Run({}, true, kMixed));
    ASSERT_EQ(empty.shown.size(), 1u);
    EXPECT_EQ(empty.shown[0].text, messages::kInputNameMissing);
    EXPECT_EQ(empty.focus.at(0), ConversionUi::Focus::InputButton);
}

TEST(Driver, CancelledHeaderDialogConvertsNothingButKeepsTheTexts)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    TwoFiles t(oemv, oem3);
    ScriptedUi ui;
    // The first dialog is accepted and only the second cancelled. That the first file is not
    // converted either shows that all the headers are asked for before the first conversion
    // starts.
    ui.cancelHeaderAt = 2;
    ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
    EXPECT_FALSE(driver.Run(t.files, true, kMixed));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(fs::exists(t.files[0].obsOutput));
    // The driver keeps the form even from the cancelled dialog, so the user's typing is there the
    // next time.
    EXPECT_EQ(driver.Remembered().observer, "observer 2");
}

TEST(Driver, ReportsConflictsAndBadInputs)
{
    ORBELLE_REAL_DATA(real, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    TwoFiles t(real, oemv);
    const fs::path input = t.dir / "INPUT.gps";
    fs::copy_file(real, input);
    t.files[0].obsInput = t.files[0].ephInput = input.string();
    // The path goes through folder x and back, so it differs from the input's path as text but
    // leads to the same file.
    t.files[0].gpsNavOutput = (t.dir / "x" / ".." / "INPUT.gps").string();
    fs::create_directory(t.dir / "x");
    ScriptedUi ui;
    ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
    // The run counts as done although one file was left out: the conflict is reported for that
    // file, and the next one is still converted.
    ASSERT_TRUE(driver.Run(t.files, true, kMixed));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.shown[0].error);
    EXPECT_EQ(ui.shown[0].caption, messages::kNameConflict);
    EXPECT_EQ(ui.shown[0].text, input.string());
    EXPECT_FALSE(ui.shown[1].error);
    // An unchanged size shows that the navigation output was not written over the input.
    EXPECT_EQ(fs::file_size(input), fs::file_size(real));

    const fs::path text = t.dir / "notes.txt";
    std::ofstream(text) << "no receiver file\n";
    t.files[1].obsInput = t.files[1].ephInput = text.string();
    ScriptedUi bad;
    ConversionDriver refused(MakeProgramId("orbelle", 3, 1), bad);
    EXPECT_FALSE(refused.Run(t.files, true, kMixed));
    // The first file still has its conflict, yet only one message appears. The headers of all
    // inputs are read before any file is converted, and the unreadable second one ends the run
    // there.
    ASSERT_EQ(bad.shown.size(), 1u);
    EXPECT_EQ(bad.shown[0].caption, messages::kInvalidInputHeader);
    EXPECT_EQ(bad.shown[0].text, text.string() + "\n\n" + messages::kInputIsText);
}

// An output named as its input in another letter case is a conflict, even
// where the two names are two files; the GLONASS name counts with "GPS
// only" too. Only that file is left out.
TEST(Driver, AnOutputNamedAsItsInputInAnyCaseIsAConflict)
{
    ORBELLE_REAL_DATA(real, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    // Each case gives one output the input's name in other letters. The GLONASS case also sets GPS
    // only, where that output would not be written, and it must still count.
    const struct {
        std::string ConversionFileNames::*field;
        const char* name;
        bool gpsOnly;
    } cases[] = {{&ConversionFileNames::obsOutput, "INPUT.GPS", false},
                 {&ConversionFileNames::gpsNavOutput, "Input.Gps", false},
                 {&ConversionFileNames::gloNavOutput, "input.GPS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFiles t(real, oemv);
        const fs::path input = t.dir / "input.gps";
        fs::copy_file(real, input);
        t.files[0].obsInput = t.files[0].ephInput = input.string();
        t.files[0].*c.field = (t.dir / c.name).string();
        ScriptedUi ui;
        ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
        // The switch from the table goes in as the second value, the GPS-only one.
        ASSERT_TRUE(driver.Run(t.files, true, {false, c.gpsOnly, true}));
        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_TRUE(ui.shown[0].error);
        EXPECT_EQ(ui.shown[0].caption, messages::kNameConflict);
        EXPECT_EQ(ui.shown[0].text, input.string());
        EXPECT_FALSE(ui.shown[1].error);
        EXPECT_EQ(ui.shown[1].caption, "oemv_200911218.gps");
        // This relies on a file system that tells letter cases apart; elsewhere the name would
        // find the input itself.
        EXPECT_FALSE(fs::exists(t.dir / c.name));
        // The conflict of one output holds back the whole file, so its other outputs are not
        // written either.
        EXPECT_FALSE(fs::exists(t.files[0].obsOutput));
    }
}

// The header's reader converts its file too, but an input that an earlier
// conversion of the run wrote over is read as it is then.
TEST(Driver, AnInputWrittenOverEarlierInTheRunIsReadAgain)
{
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    TwoFiles t(oem3, oemv);
    const fs::path second = t.dir / "second.gps";
    fs::copy_file(oemv, second);
    t.files[1].obsInput = t.files[1].ephInput = second.string();
    // The first file's navigation output is the second file's input. It is not a conflict within
    // the first file, so that conversion goes ahead and replaces the input with RINEX text.
    t.files[0].gpsNavOutput = second.string();
    ScriptedUi ui;
    ui.overwriteAnswer = ConversionUi::Overwrite::YesToAll;
    ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
    ASSERT_TRUE(driver.Run(t.files, true, kMixed));
    // Both header dialogs appeared, so the second input was still readable when its header was
    // read. The refusal below can only come from reading it again after the first conversion.
    ASSERT_EQ(ui.captions.size(), 2u);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_FALSE(ui.shown[0].error);
    EXPECT_TRUE(ui.shown[1].error);
    // The caption is the one for a failed conversion, not the one for a failed header read,
    // because the header had been accepted earlier.
    EXPECT_EQ(ui.shown[1].caption, messages::kInvalidInput);
    EXPECT_EQ(ui.shown[1].text, second.string() + "\n\n" + messages::kRinexIsNoInput);
}

// A RINEX file of any version is no input of the conversion, and says so
// after the file's name.
TEST(Driver, ARinexInputIsRefusedWithWhatToChooseInstead)
{
    testsupport::TempDir dir;
    // The three headers differ in version and kind: two observation files, 3.04 and 2.10, and a
    // GLONASS navigation file.
    const struct {
        const char* name;
        const char* header;
    } cases[] = {
        {"SITE0140.18o", "     3.04           OBSERVATION DATA    G                   RINEX VERSION / TYPE\n"
                         "sbf2rin-13.4.5                          20180114 000000 UTC PGM / RUN BY / DATE\n"},
        {"SITE0920.05o", "     2.10           OBSERVATION DATA    G (GPS)             RINEX VERSION / TYPE\n"
                         "teqc  2002Mar14                         20050402 00:00:00UTCPGM / RUN BY / DATE\n"},
        {"brdc0910.09g", "     2.01           GLONASS NAV DATA                        RINEX VERSION / TYPE\n"
                         "CCRINEXG V1.4 UX    CDDIS               02-APR- 9 16:53     PGM / RUN BY / DATE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path rinex = dir / c.name;
        std::ofstream(rinex) << c.header
                             << "                                                            END OF HEADER\n";
        ScriptedUi ui;
        ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
        // The names are derived from the input as in ordinary use, which must also work for an
        // input that will be refused.
        EXPECT_FALSE(driver.Run({DefaultFileNames(rinex.string())}, true, kMixed));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].caption, messages::kInvalidInputHeader);
        EXPECT_EQ(ui.shown[0].text, rinex.string() + "\n\n" + messages::kRinexIsNoInput);
        // The refusal comes before the header dialog, so the user does not fill in a form for
        // nothing.
        EXPECT_TRUE(ui.captions.empty());
    }
}

// An input no reader takes is refused with its name first, then why: what
// the user has to do differs for each.
TEST(Driver, AnInputNoReaderTakesIsRefusedWithTheReason)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    std::ifstream in(oemv, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    // Builds the expected text from the message's own format, so a change of wording does not
    // break the test. Both numbers are passed as long long, which the formats have to match. A
    // format with one number ignores the second.
    const auto said = [](const char* format, long long a, long long b = 0) {
        char text[512];
        std::snprintf(text, sizeof text, format, a, b);
        return std::string(text);
    };
    testsupport::TempDir dir;
    // The cut points belong to this one log: its first three messages end at byte 2396, so 3000
    // bytes reach into the fourth. The first cut expects its size, 3000, and the 3 whole messages
    // before it; the second ends cleanly on a message and expects only the 3.
    const struct {
        const char* name;
        std::string bytes, why;
    } cases[] = {
        {"notes.gps", "Station 4 set up at 09:12\r\nheight 1.532 m\r\n", messages::kInputIsText},
        {"empty.gps", "", messages::kInputEmpty},
        // Cut inside the fourth message, before the first epoch.
        {"cut.gps", log.substr(0, 3000), said(messages::kInputCut, 3000, 3)},
        // Three whole messages, none an epoch.
        {"noepochs.gps", log.substr(0, 2396), said(messages::kInputNoEpochs, 3)},
        {"zeros.gps", std::string(5000, '\0'), messages::kInputNoReceiverData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = dir / c.name;
        // Binary mode keeps the line ends and zero bytes of the table as they are.
        std::ofstream(input, std::ios::binary) << c.bytes;
        ScriptedUi ui;
        ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
        EXPECT_FALSE(driver.Run({DefaultFileNames(input.string())}, true, kMixed));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].caption, messages::kInvalidInputHeader);
        // The file's name comes first, then a blank line and the reason.
        EXPECT_EQ(ui.shown[0].text, input.string() + "\n\n" + c.why);
    }
}

TEST(Driver, OutputNamesTakeTheYearOfTheData)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    // The input's own name and folder are kept and only the extension changes: data from 2009
    // gives .09 and the letter O, N or G.
    const ConversionFileNames f = DefaultFileNames(oemv.string());
    const std::string stem = (oemv.parent_path() / "oemv_200911218").string();
    EXPECT_EQ(f.obsOutput, stem + ".09O");
    EXPECT_EQ(f.gpsNavOutput, stem + ".09N");
    EXPECT_EQ(f.gloNavOutput, stem + ".09G");
    EXPECT_EQ(f.obsInput, oemv.string());
    EXPECT_EQ(f.ephInput, oemv.string());
}

// An Ashtech B-file takes its orbits from the E-file beside it, in the dialog and
// from the command line.
TEST(Driver, AshtechBFileTakesTheOrbitsOfItsEFile)
{
    ORBELLE_REAL_DATA(bfile, "ashtech/blt03a97.149");
    ORBELLE_REAL_DATA(efile, "ashtech/elt03a97.149");
    testsupport::TempDir dir;
    fs::copy_file(bfile, dir / "blt03a97.149");
    // The E-file is stored in capitals while the B-file is in small letters, so it is found only
    // if the search ignores letter case.
    fs::copy_file(efile, dir / "ELT03A97.149");
    const ConversionFileNames f = DefaultFileNames((dir / "blt03a97.149").string());
    EXPECT_EQ(f.ephInput, (dir / "ELT03A97.149").string());
    PKestrovaOptions opt;
    ASSERT_TRUE(ReadInputHeader(opt, f.obsInput.c_str()));
    // GPS only is set here to match the option given on the command line below, since the two
    // orbit counts are compared.
    opt.gpsOnly = true;
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    ASSERT_EQ(c.Convert(opt, f, counts, nullptr), kConverted);
    EXPECT_GT(counts.observations, 1000);
    EXPECT_GT(counts.gpsOrbits, 10);
    // The command line finds the E-file as the dialog does.
    const std::string printed = testsupport::commandOutput(
        "'" KESTROVA_CONVERT_PROGRAM "' '" + f.obsInput + "' '" + (dir / "cli.97O").string() + "' '" +
        (dir / "cli.97N").string() + "' '" + (dir / "cli.97G").string() + "' --gps-only 2>&1");
    // The line break after the number is part of the search, so a count of 12 does not match a
    // printed 120.
    EXPECT_NE(printed.find(messages::kGpsOrbits + std::to_string(counts.gpsOrbits) + "\n"), std::string::npos)
        << printed;
}
