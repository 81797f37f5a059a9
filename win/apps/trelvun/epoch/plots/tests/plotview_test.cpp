// The plot windows as views of the project document: its notifications, the
// plots' commands, the status-bar panes and the "nothing to plot" message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>

#include <proj.h>

#include "indep/convert/dtserv.h"
#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/epochdcm.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/epoch/plots/tests/plotfixture.h"
#include "win/apps/trelvun/epoch/tests/displayprojection.h"
#include "win/project/rules/projlist.h"
#include "testsupport/command.h"
#include "win/kelvane/printer.h"
#include "win/owlext/winbar/msgvbar.h"
#include "win/winext/verinfo/verinfo.h"

namespace {

using namespace owl;
using plotfixture::Project;

// A main window that keeps the status-bar texts it is sent.
class StatusFrame : public TFrameWindow {
public:
    using TFrameWindow::TFrameWindow;
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{OnMessage(WM_GADGETTEXT, &StatusFrame::EvGadgetText)};
        return table.Find(*this, info) || TFrameWindow::Find(info);
    }
    TResult EvGadgetText(TParam1 bar, TParam2 p2) {
        const auto& info = *reinterpret_cast<const TGadgetTextInfo*>(p2);
        if (bar == IDW_STATUSBAR) panes[info.Id] = info.Text;
        return 1;
    }
    std::map<int, std::string> panes;
};

// A message box's text as written, without the line breaks the box wraps it at.
std::string Unwrapped(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

class PlotViews : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(fixture.document->ComputeEpoch());
        frame = new StatusFrame(nullptr, "Plots");
        frame->Attr.W = 900;
        frame->Attr.H = 700;
        app.SetMainWindow(frame);
        ASSERT_TRUE(frame->Create());
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        ClearModalSteps();
        GuiTest::TearDown();
    }

    // A plot in a window of its own, built and painted.
    VEpochGraphDecoration& Open(VEpochPlotKind kind) {
        auto* holder = new TFrameWindow(frame, "plot");
        holder->Attr.W = 800;
        holder->Attr.H = 600;
        auto* view = pNewPrintableGraphView(kind, projectDocument, holder, fixture.project, *fixture.document);
        holder->SetClientWindow(view);
        EXPECT_TRUE(holder->Create());
        holder->ShowWindow(SW_SHOW);
        EXPECT_TRUE(uitest::WaitUntil([&] { return view->GetDataPaints() > 0; }, "the plot's data painted"));
        uitest::Drain();  // the opening check has run
        return *view;
    }

    // The Az./El. table in a window of its own, filled.
    VEpochAzElView* OpenTable(const VProjectionConversionHelper& projection) {
        auto* holder = new TFrameWindow(frame, "table");
        auto* table = new VAzElPrintableView(projectDocument, holder, fixture.project, *fixture.document, projection);
        holder->SetClientWindow(table);
        EXPECT_TRUE(holder->Create());
        holder->ShowWindow(SW_SHOW);
        EXPECT_TRUE(uitest::WaitUntil([&] { return table->GetCount() > 20; }, "the table's lines"));
        return table;
    }

    static TCommandEnabler Enabler(TWindow& view, unsigned command) {
        TCommandEnabler ce(command);
        view.HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<TParam2>(&ce));
        return ce;
    }

    plotfixture::Texts texts;
    Project fixture{true};
    TApplication app{"plots"};
    TDocument projectDocument;
    StatusFrame* frame = nullptr;
};

// A change of the mask to 90 degrees is told once however many plots hear of
// it, not again for the same mask, and once more after another mask.
TEST_F(PlotViews, NothingToPlotIsToldOncePerChangeToMask90) {
    VEpochGraphDecoration& polar = Open(VEpochPlotKind::kPolar);
    Open(VEpochPlotKind::kCount);
    Open(VEpochPlotKind::kDop);
    const int unscripted = UnscriptedModalCount();
    int told = 0;
    std::string text;
    auto notify = [&](int mask) {
        fixture.project.parameters.elevationMask = mask;
        PushModalStep([&](TWindow& box) {
            ++told;
            text = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
            dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
        });
        projectDocument.NotifyViews(kPlotParametersChanged, reinterpret_cast<TParam2>(&fixture.project.parameters));
        ClearModalSteps();
    };
    notify(90);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Unwrapped(text), lpszPlotText(kPlotTextNothingToPlot));
    notify(90);
    EXPECT_EQ(told, 1) << "the same mask again";
    notify(20);
    EXPECT_EQ(told, 1);
    notify(90);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
    EXPECT_EQ(polar.GetMaskCaption()->GetText(), std::string(lpszEpochText(kTextMaskStatus)) + "90\u00b0");
}

// A repaint draws what the plot read after the last change; a change of the
// parameters or of the obstruction switch makes it read the epochs again, so
// that it draws what a plot made afresh draws.
TEST_F(PlotViews, RepaintsKeepWhatWasReadUntilTheProjectChanges) {
    auto series = [](const VDrawnRecord& drawn) {
        std::vector<std::pair<uint8_t, TDPointArray>> out;
        for (const VDrawnSeries& s : drawn.series) out.emplace_back(s.series, s.starts);
        return out;
    };
    auto fresh = [&](VEpochPlotKind kind, bool obstructions) {
        TMemoryDC dc(900, 700);
        VDrawnRecord drawn;
        vPaintEpochPlot(kind, fixture.project, *fixture.document, dc, obstructions, &drawn);
        return series(drawn);
    };
    auto repaint = [](VEpochGraphDecoration& view) {
        const int paints = view.GetDataPaints();
        view.Invalidate(true);
        EXPECT_TRUE(uitest::WaitUntil([&] { return view.GetDataPaints() > paints; }, "the repaint"));
        return view.GetLastDrawn();
    };
    for (VEpochPlotKind kind : {VEpochPlotKind::kDop, VEpochPlotKind::kRectangular, VEpochPlotKind::kPolar,
                                VEpochPlotKind::kCount, VEpochPlotKind::kVisible}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fixture.project.parameters.elevationMask = 10;
        fixture.document->SetDirty(true);
        VEpochGraphDecoration& view = Open(kind);
        const auto opened = series(view.GetLastDrawn());
        ASSERT_FALSE(opened.empty());
        // Changed behind the plot's back: the repaint reads nothing.
        fixture.project.parameters.elevationMask = 20;
        fixture.document->SetDirty(true);
        EXPECT_EQ(series(repaint(view)), opened);
        // Told: it reads again and draws what a new plot draws.
        projectDocument.NotifyViews(kPlotParametersChanged, reinterpret_cast<TParam2>(&fixture.project.parameters));
        const auto changed = series(repaint(view));
        EXPECT_NE(changed, opened);
        EXPECT_EQ(changed, fresh(kind, true));
        view.HandleMessage(WM_COMMAND, CM_OBSTRUCTIONS, 0);
        EXPECT_EQ(series(repaint(view)), fresh(kind, false));
    }
}

// A plot that opens with no satellite above the mask says so once it is up.
TEST_F(PlotViews, OpeningWithNothingAboveTheMaskTellsIt) {
    fixture.project.parameters.satellites = VSatelliteSet();
    std::string text;
    PushModalStep([&](TWindow& box) {
        text = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
    });
    Open(VEpochPlotKind::kVisible);
    EXPECT_TRUE(uitest::WaitUntil([&] { return !text.empty(); }, "the message"));
    EXPECT_EQ(Unwrapped(text), lpszPlotText(kPlotTextNothingToPlot));
}

TEST_F(PlotViews, CommandsAndTheirChecks) {
    VEpochGraphDecoration& dop = Open(VEpochPlotKind::kDop);
    VEpochGraphDecoration& rect = Open(VEpochPlotKind::kRectangular);
    // Obstructions: enabled and checked while the site has some and they are shown.
    EXPECT_TRUE(rect.GetShowObstructions());
    EXPECT_EQ(Enabler(rect, CM_OBSTRUCTIONS).GetCheck(), TCommandEnabler::Checked);
    rect.HandleMessage(WM_COMMAND, CM_OBSTRUCTIONS, 0);
    EXPECT_FALSE(rect.GetShowObstructions());
    EXPECT_EQ(rect.GetTitle().find("(with obstructions)"), std::string::npos);
    EXPECT_EQ(Enabler(rect, CM_OBSTRUCTIONS).GetCheck(), TCommandEnabler::Unchecked);
    EXPECT_TRUE(Enabler(rect, CM_OBSTRUCTIONS).IsEnabled());
    // A change of the selected site shows them again.
    EXPECT_EQ(projectDocument.NotifyViews(kPlotSiteChanged, 1), true);
    EXPECT_TRUE(rect.GetShowObstructions());

    // DOP curves: 152 is VDOP (curve 3), 153 HDOP (curve 2); only the DOP plot answers them.
    const struct {
        unsigned command;
        int curve;
    } curves[] = {{CM_GDOP, 0}, {CM_PDOP, 1}, {CM_HDOP, 2}, {CM_VDOP, 3}, {CM_TDOP, 4}};
    for (const auto& c : curves) {
        EXPECT_EQ(Enabler(dop, c.command).GetCheck(), TCommandEnabler::Checked) << c.command;
        dop.HandleMessage(WM_COMMAND, c.command, 0);
        EXPECT_FALSE(VEpochGraphDopView::IsCurveShown(c.curve)) << c.command;
        EXPECT_EQ(Enabler(dop, c.command).GetCheck(), TCommandEnabler::Unchecked) << c.command;
        dop.HandleMessage(WM_COMMAND, c.command, 0);
        EXPECT_TRUE(VEpochGraphDopView::IsCurveShown(c.curve)) << c.command;
        EXPECT_FALSE(rect.HasHandler(WM_COMMAND, c.command)) << c.command;
    }
    EXPECT_EQ(dop.GetSpeedMenu(), IDM_DOPSPEED);
    EXPECT_EQ(rect.GetSpeedMenu(), IDM_PLOTSPEED);
    // Is a view of this command open: only the plot the command opens answers.
    EXPECT_EQ(dop.HandleMessage(WM_VIEWNOTIFY, kPlotQueryOpen, 161), 1);
    EXPECT_EQ(dop.HandleMessage(WM_VIEWNOTIFY, kPlotQueryOpen, 165), 0);
    EXPECT_EQ(rect.HandleMessage(WM_VIEWNOTIFY, kPlotQueryOpen, 165), 1);
    // No device here keeps a palette: a plot asked to realise its own has
    // none to realise (the next view is asked), and hears of another's change.
    for (VEpochGraphDecoration* view : {&dop, &rect}) {
        EXPECT_EQ(view->HandleMessage(WM_VIEWNOTIFY, kPlotQueryPalette, 0), 0);
        EXPECT_EQ(view->HandleMessage(WM_VIEWNOTIFY, kPlotPaletteChanged, 0), 1);
    }
}

TEST_F(PlotViews, SpeedMenus) {
    auto ids = [](unsigned menu) {
        std::vector<unsigned> out;
        const TMenuRes speed = SpeedMenu(menu);
        for (const TMenuItemRes& item : speed.Items.at(0).Popup) out.push_back(item.Id);
        return out;
    };
    EXPECT_EQ(ids(IDM_PLOTSPEED), (std::vector<unsigned>{133, 110, 0, 142, 0, 24337}));
    EXPECT_EQ(ids(IDM_DOPSPEED), (std::vector<unsigned>{133, 110, 0, 142, 0, 24337, 0, 150, 151, 153, 152, 154}));
    EXPECT_EQ(ids(IDM_AZELSPEED), (std::vector<unsigned>{133, 110, 24334, 142, 24337}));
}

// The mouse over a plot shows its span, mask and site in the status bar;
// a changed time format reaches the texts through notification 109.
TEST_F(PlotViews, StatusPanesFollowTheProject) {
    VEpochGraphDecoration& polar = Open(VEpochPlotKind::kPolar);
    polar.EvMouseMove(0, TPoint(10, 10));
    EXPECT_EQ(frame->panes[601], "Lausanne");
    EXPECT_EQ(frame->panes[603], std::string(lpszEpochText(kTextMaskStatus)) + "10\u00b0");
    const std::string utc = frame->panes[602];
    EXPECT_NE(utc.find(" to "), std::string::npos) << utc;
    EXPECT_NE(utc.find("(UTC)"), std::string::npos) << utc;
    VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatGPS);
    EXPECT_TRUE(projectDocument.NotifyViews(kPlotTimeChanged));
    VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);
    EXPECT_NE(frame->panes[602].find("(GPS)"), std::string::npos) << frame->panes[602];
}

// The coordinate caption shows the site in the display projection of the
// settings (here a UTM zone in US survey feet) exactly as the projection
// engine converts it, and PROJ agrees; a projection that cannot convert the
// site is told once and the caption stays in WGS84.
TEST_F(PlotViews, ProgramCaptionNamesTheBuild) {
    std::string build;
    ASSERT_TRUE(ProgramVersion()->GetBuildNumber(build));
    VEpochGraphDecoration& dop = Open(VEpochPlotKind::kDop);
    EXPECT_EQ(dop.GetProgramCaption()->GetText(), "Orbelle 4.21 (Build " + build + ")");
}

// Each kind gets its own set of decorations: a time caption only on the sky
// plots, no legend on the count plots, no scale on the polar plot. Two plots
// of a kind share the kind's DC manager but not their fonts; the fonts of a
// tree start out as Arial.
TEST_F(PlotViews, EachKindGetsItsDecorationsAndSharesOnlyItsManager) {
    struct Case {
        VEpochPlotKind kind;
        size_t captions;  // 7 with the time caption
        bool legend, vScale, hScale;
        VGraphDCManagerPtr manager;
    } cases[] = {
        {VEpochPlotKind::kDop, 6, true, true, true, vDopManager()},
        {VEpochPlotKind::kRectangular, 7, true, true, true, vSkyPlotManager()},
        {VEpochPlotKind::kPolar, 7, true, false, false, vSkyPlotManager()},
        {VEpochPlotKind::kCount, 6, false, true, true, vTotalManager()},
        {VEpochPlotKind::kVisible, 6, false, true, true, vVisibilityManager()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        VEpochGraphDecoration& one = Open(c.kind);
        VEpochGraphDecoration& two = Open(c.kind);
        size_t captions = 0;
        for (const auto& child : one.VGraphNode::GetChildren()) captions += dynamic_cast<VGraphDecorationHCaption*>(child.get()) != nullptr;
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(one.GetLegend() != nullptr, c.legend);
        EXPECT_EQ(one.GetVScale() != nullptr, c.vScale);
        EXPECT_EQ(one.GetHScale() != nullptr, c.hScale);
        ASSERT_NE(one.GetGraphArea(), nullptr);
        EXPECT_EQ(one.GetGraphArea()->GetDCManager().Get(), c.manager.Get());
        EXPECT_EQ(two.GetGraphArea()->GetDCManager().Get(), c.manager.Get());
        EXPECT_NE(one.GetTitleCaption()->GetFont().Get(), two.GetTitleCaption()->GetFont().Get());
        EXPECT_EQ(one.GetProgramCaption()->GetFont().Get(), one.GetSiteCaption()->GetFont().Get()) << "one slot";
        for (const VGraphDecorationFont* d : std::initializer_list<const VGraphDecorationFont*>{
                 one.GetLegend(), one.GetVScale(), one.GetHScale(), one.GetTitleCaption()})
            if (d) {
                EXPECT_EQ(d->GetFont()->faceName, "Arial");
            }
    }
}

TEST_F(PlotViews, CoordinateCaptionIsInTheDisplayProjection) {
    displayprojection::Folder folder;
    VEpochGraphDecoration& dop = Open(VEpochPlotKind::kDop);
    const std::string wgs84 = dop.GetCoordinateCaption()->GetText();
    EXPECT_EQ(wgs84.substr(0, 4), "N46 ") << wgs84;
    fixture.project.displayProjection = [&] {
        return std::make_unique<VProjectionConversionHelper>(folder.Helper("2"));
    };
    projectDocument.NotifyViews(kPlotProjectionChanged, 0);
    const VSitePosition site = fixture.document->SelectSite().position;
    VCoordinate engine(site.longitude, site.latitude, site.height);
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjectionConverter>(
        builder.BuildFromGeographic(VProjectionFiles::InFolder(folder.Path()), 2, false))->Convert(&engine);
    char expected[160];
    std::snprintf(expected, sizeof expected, "X: %0.3f Y: %0.3f Ell. Hgt: %5.3lf m", engine.x, engine.y, engine.z);
    EXPECT_EQ(dop.GetCoordinateCaption()->GetText(), expected);
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* utm = proj_create(ctx, "+proj=utm +zone=32 +ellps=WGS84 +units=us-ft");
    const PJ_COORD ref = proj_trans(utm, PJ_FWD, proj_coord(site.longitude, site.latitude, 0, 0));
    proj_destroy(utm);
    proj_context_destroy(ctx);
    EXPECT_NEAR(engine.x, ref.xy.x, 0.01);
    EXPECT_NEAR(engine.y, ref.xy.y, 0.01);

    // Files that cannot be read: one warning, WGS84 shown, and no second warning for the same site.
    fixture.project.displayProjection = []() -> std::unique_ptr<VProjectionConversionHelper> {
        throw VXIterProjection("USRPRJ.DAT");
    };
    projectDocument.NotifyViews(kPlotProjectionChanged, 0);
    EXPECT_EQ(dop.GetCoordinateCaption()->GetText(), wgs84);
    projectDocument.NotifyViews(kPlotProjectionChanged, 0);
    ASSERT_EQ(fixture.ui.warnings.size(), 1u);
    EXPECT_EQ(fixture.ui.warnings[0].substr(0, 60), std::string(lpszPlotText(kPlotTextCannotProject)).substr(0, 60));
    EXPECT_NE(fixture.ui.warnings[0].find("USRPRJ.DAT"), std::string::npos);
}

// The Az./El. table answers the same notifications: a change of its inputs
// uses the site's obstructions again, 103 finds it by command 160.
TEST_F(PlotViews, AzElTableFollowsTheDocument) {
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    VEpochAzElView* table = OpenTable(projection);
    EXPECT_EQ(frame->panes[601], "Lausanne");
    EXPECT_EQ(Enabler(*table, CM_OBSTRUCTIONS).GetCheck(), TCommandEnabler::Checked);
    table->HandleMessage(WM_COMMAND, CM_OBSTRUCTIONS, 0);
    EXPECT_FALSE(table->GetShowObstructions());
    EXPECT_EQ(Enabler(*table, CM_OBSTRUCTIONS).GetCheck(), TCommandEnabler::Unchecked);
    fixture.project.parameters.elevationMask = 15;
    EXPECT_TRUE(projectDocument.NotifyViews(kPlotParametersChanged,
                                            reinterpret_cast<TParam2>(&fixture.project.parameters)));
    EXPECT_TRUE(table->GetShowObstructions());
    EXPECT_EQ(frame->panes[603], std::string(lpszEpochText(kTextMaskStatus)) + "15\u00b0");
    EXPECT_EQ(table->HandleMessage(WM_VIEWNOTIFY, kPlotQueryOpen, 160), 1);
    EXPECT_EQ(table->HandleMessage(WM_VIEWNOTIFY, kPlotQueryOpen, 161), 0);
}

// Print asks for the file in the print dialog, then writes the plot on one
// page and the table on as many as its lines need.
TEST_F(PlotViews, PrintCommandPrintsTheChosenFile) {
    VEpochGraphDecoration& polar = Open(VEpochPlotKind::kPolar);
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    VEpochAzElView* table = OpenTable(projection);
    const struct {
        TWindow* view;
        const char* file;
    } cases[] = {{&polar, "print-polar.pdf"}, {table, "print-azel.pdf"}};
    for (const auto& c : cases) {
        const std::string pdf = (plotfixture::outDir() / c.file).string();
        std::filesystem::remove(pdf);
        PushModalStep([pdf](TWindow& dialog) {
            dialog.SetDlgItemText(IDC_PRINT_FILE, pdf);
            dialog.CheckDlgButton(IDC_PRINT_CURRENT, false);
            dialog.CheckDlgButton(IDC_PRINT_ALL, true);
            static_cast<TDialog&>(dialog).PressButton(IDOK);
        });
        c.view->HandleMessage(WM_COMMAND, CM_PRINT, 0);
        EXPECT_EQ(PendingModalSteps(), 0) << c.file;
        const std::string info = testsupport::commandOutput("pdfinfo '" + pdf + "'");
        EXPECT_NE(info.find("Pages:"), std::string::npos) << c.file;
    }
    EXPECT_NE(testsupport::commandOutput("pdfinfo '" + (plotfixture::outDir() / "print-polar.pdf").string() + "'")
                  .find("Pages:           1\n"),
              std::string::npos);
    // Cancelling the dialog prints nothing and tells nothing.
    const int unscripted = UnscriptedModalCount();
    PushModalStep([](TWindow& dialog) { static_cast<TDialog&>(dialog).CloseWindow(IDCANCEL); });
    polar.HandleMessage(WM_COMMAND, CM_PRINT, 0);
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
}

// The extremes of the words of a PDF's pages against its page width:
// {page width, leftmost word start, rightmost word end}, in points.
std::array<double, 3> WordExtremes(const std::string& pdf) {
    const std::string boxes = testsupport::commandOutput("pdftotext -bbox '" + pdf + "' -");
    auto number = [&](size_t from, const char* key) {
        const size_t at = boxes.find(key, from);
        return at == std::string::npos ? -1.0 : std::stod(boxes.substr(at + std::strlen(key)));
    };
    std::array<double, 3> out{number(0, "<page width=\""), 1e9, -1};
    for (size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
        out[1] = std::min(out[1], number(at, "xMin=\""));
        out[2] = std::max(out[2], number(at, "xMax=\""));
    }
    return out;
}

// The table printed with the range the dialog offers ("Current") to a name
// without an extension: the whole table, as with all pages, in "<name>.pdf",
// every line within the page's margins, and the user is told the file.
TEST_F(PlotViews, TheTablePrintedAsOfferedIsWholeFitsThePageAndIsToldWhere) {
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    VEpochAzElView* table = OpenTable(projection);
    auto print = [&](const std::string& typed, bool allPages) {
        std::string told;
        bool offeredCurrent = false;
        PushModalStep([&](TWindow& dialog) {
            offeredCurrent = dialog.IsDlgButtonChecked(IDC_PRINT_CURRENT);
            dialog.SetDlgItemText(IDC_PRINT_FILE, typed);
            dialog.CheckDlgButton(IDC_PRINT_CURRENT, !allPages);
            dialog.CheckDlgButton(IDC_PRINT_ALL, allPages);
            static_cast<TDialog&>(dialog).PressButton(IDOK);
        });
        PushModalStep([&](TWindow& box) {
            told = Unwrapped(box.GetDlgItemText(IDC_MESSAGEBOX_TEXT));
            dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
        });
        table->HandleMessage(WM_COMMAND, CM_PRINT, 0);
        EXPECT_EQ(PendingModalSteps(), 0) << typed;
        ClearModalSteps();  // a box that did not come must not answer the next dialog
        EXPECT_TRUE(offeredCurrent) << "the dialog offers the current pages";
        return told;
    };
    const std::string all = (plotfixture::outDir() / "table-all.pdf").string();
    const std::string current = (plotfixture::outDir() / "table-current").string();
    for (const std::string& file : {all, current, current + ".pdf"}) std::filesystem::remove(file);
    EXPECT_EQ(print(all, true), "The printout was written to " + all + ".");
    EXPECT_EQ(print(current, false), "The printout was written to " + current + ".pdf.");
    EXPECT_FALSE(std::filesystem::exists(current));
    auto pages = [](const std::string& pdf) {
        const std::string info = testsupport::commandOutput("pdfinfo '" + pdf + "'");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    };
    EXPECT_GT(pages(all), 1);
    EXPECT_EQ(pages(current + ".pdf"), pages(all));
    const auto [width, left, right] = WordExtremes(current + ".pdf");
    ASSERT_GT(width, 0);
    EXPECT_GE(left, 18) << "a margin at the left";
    EXPECT_LE(right, width - 18) << "the widest line (the coordinate system's) ends within the page";
    EXPECT_NE(testsupport::commandOutput("pdftotext -layout '" + current + ".pdf' -").find("Coordinate System: "),
              std::string::npos);
}

// Print builds the plot's print view: never a window, printer fonts, and the
// screen's choice of obstructions even where the site has some.
TEST_F(PlotViews, PrintViewTakesTheScreensObstructionChoice) {
    for (VEpochPlotKind kind : {VEpochPlotKind::kPolar, VEpochPlotKind::kRectangular}) {
        VEpochGraphDecoration& screen = Open(kind);
        for (bool shown : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (shown ? " shown" : " hidden"));
            if (screen.GetShowObstructions() != shown) screen.HandleMessage(WM_COMMAND, CM_OBSTRUCTIONS, 0);
            ASSERT_EQ(screen.GetShowObstructions(), shown);
            const std::unique_ptr<TWindow> window(dynamic_cast<VPrintableWindowAbstract&>(screen).CreatePrintWindow());
            auto& print = dynamic_cast<VEpochGraphDecoration&>(*window);
            EXPECT_EQ(print.GetKind(), kind);
            EXPECT_EQ(print.GetOnScreen(), 0);
            EXPECT_FALSE(window->IsWindow());
            const std::unique_ptr<TPrintout> printout(dynamic_cast<VPrintWindowAbstract&>(*window).CreatePrintout());
            VPrinterKelvane printer;
            printer.GetSetup().OutputFile = (plotfixture::outDir() / "print-view.pdf").string();
            ASSERT_TRUE(printer.Print(nullptr, *printout, false)) << printer.GetError();
            EXPECT_EQ(print.GetShowObstructions(), shown);
            EXPECT_TRUE(print.HasObstructions());
            EXPECT_EQ(print.GetLastDrawn().obstructions.empty(), !shown);
            EXPECT_FALSE(print.GetLastDrawn().series.empty());
        }
    }
}

// The words of a PDF's first page: text and left, right, top and bottom ends, in points.
struct PlotPdfWord {
    std::string text;
    double left = 0, right = 0, top = 0, bottom = 0;
};
std::pair<double, std::vector<PlotPdfWord>> PlotPdfWords(const std::string& pdf, double* pageHeight = nullptr) {
    const std::string boxes = testsupport::commandOutput("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -");
    auto number = [&](size_t from, const char* key) {
        const size_t at = boxes.find(key, from);
        return at == std::string::npos ? -1.0 : std::stod(boxes.substr(at + std::strlen(key)));
    };
    std::vector<PlotPdfWord> words;
    for (size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
        const size_t open = boxes.find('>', at), close = boxes.find("</word>", at);
        words.push_back({boxes.substr(open + 1, close - open - 1), number(at, "xMin=\""), number(at, "xMax=\""),
                         number(at, "yMin=\""), number(at, "yMax=\"")});
    }
    if (pageHeight) *pageHeight = number(0, "height=\"");
    return {number(0, "<page width=\""), words};
}

// The sky plots printed on A4 and on Letter keep their satellite legend
// (right of the plot, and every other text) a quarter inch inside the
// paper's right edge, where any printer reaches.
TEST_F(PlotViews, PrintedSkyPlotLegendStaysInsideThePapersMargins) {
    constexpr double kMargin = 18;
    for (VEpochPlotKind kind : {VEpochPlotKind::kPolar, VEpochPlotKind::kRectangular}) {
        VEpochGraphDecoration& screen = Open(kind);
        for (int paper : {0, 1}) {
            const std::string name = std::string(kind == VEpochPlotKind::kPolar ? "polar" : "rect") + "-legend-" +
                                     PaperSizes()[static_cast<size_t>(paper)].name + ".pdf";
            SCOPED_TRACE(name);
            const std::unique_ptr<TWindow> window(dynamic_cast<VPrintableWindowAbstract&>(screen).CreatePrintWindow());
            const std::unique_ptr<TPrintout> printout(dynamic_cast<VPrintWindowAbstract&>(*window).CreatePrintout());
            VPrinterKelvane printer;
            printer.GetChoice().paper = paper;
            printer.GetChoice().landscape = false;
            const std::string pdf = (plotfixture::outDir() / name).string();
            printer.GetSetup().OutputFile = pdf;
            ASSERT_TRUE(printer.Print(nullptr, *printout, false)) << printer.GetError();
            const auto [width, words] = PlotPdfWords(pdf);
            EXPECT_NEAR(width, PaperSizes()[static_cast<size_t>(paper)].points.cx, 1);
            int legendWords = 0;
            for (const PlotPdfWord& w : words) {
                EXPECT_LE(w.right, width - kMargin) << w.text;
                legendWords += w.left > width * 0.85 && (w.text[0] == 'G' || w.text[0] == 'R');
            }
            EXPECT_GT(legendWords, 5) << "the legend is printed";
        }
    }
}

// Every plot printed on A4 and on Letter, either way round, keeps each of
// its texts (captions, tick labels, legend, titles) the sky plots' legend
// margin inside every edge of the paper: 4% of the page's width, beyond a
// printer's unprintable border.
TEST_F(PlotViews, EveryPrintedPlotKeepsItsTextsInsideThePapersMargins) {
    const struct {
        VEpochPlotKind kind;
        const char* name;
    } kinds[] = {{VEpochPlotKind::kDop, "dop"},
                 {VEpochPlotKind::kRectangular, "rect"},
                 {VEpochPlotKind::kPolar, "polar"},
                 {VEpochPlotKind::kCount, "count"},
                 {VEpochPlotKind::kVisible, "visible"}};
    for (const auto& k : kinds) {
        VEpochGraphDecoration& screen = Open(k.kind);
        for (int paper : {0, 1})
            for (bool landscape : {false, true}) {
                const std::string name = std::string(k.name) + "-margins-" +
                                         PaperSizes()[static_cast<size_t>(paper)].name +
                                         (landscape ? "-landscape.pdf" : "-portrait.pdf");
                SCOPED_TRACE(name);
                const std::unique_ptr<TWindow> window(
                    dynamic_cast<VPrintableWindowAbstract&>(screen).CreatePrintWindow());
                const std::unique_ptr<TPrintout> printout(
                    dynamic_cast<VPrintWindowAbstract&>(*window).CreatePrintout());
                VPrinterKelvane printer;
                printer.GetChoice().paper = paper;
                printer.GetChoice().landscape = landscape;
                const std::string pdf = (plotfixture::outDir() / name).string();
                printer.GetSetup().OutputFile = pdf;
                ASSERT_TRUE(printer.Print(nullptr, *printout, false)) << printer.GetError();
                double height = 0;
                const auto [width, words] = PlotPdfWords(pdf, &height);
                const owl::TSize points = PaperSizes()[static_cast<size_t>(paper)].points;
                EXPECT_NEAR(width, landscape ? points.cy : points.cx, 1);
                const double margin = 0.04 * width;
                ASSERT_GT(words.size(), 10u);
                for (const PlotPdfWord& w : words) {
                    EXPECT_GE(w.left, margin) << w.text;
                    EXPECT_LE(w.right, width - margin) << w.text;
                    EXPECT_GE(w.top, margin) << w.text;
                    EXPECT_LE(w.bottom, height - margin) << w.text;
                }
            }
    }
}

// Print Setup from any plot or the table chooses the file, paper and
// orientation that the next Print offers and prints with.
TEST_F(PlotViews, PrintSetupHoldsForTheNextPrint) {
    VEpochGraphDecoration& dop = Open(VEpochPlotKind::kDop);
    displayprojection::Folder folder;
    const VProjectionConversionHelper projection = folder.Helper("1");
    VEpochAzElView* table = OpenTable(projection);
    auto setUp = [&](TWindow& view, const std::string& pdf, int paper, int orientation) {
        PushModalStep([=](TWindow& dialog) {
            EXPECT_FALSE(IsWindowEnabled(dialog.GetDlgItem(IDC_PRINT_ALL))) << "set-up only";
            dialog.SetDlgItemText(IDC_PRINT_FILE, pdf);
            dynamic_cast<TComboBox&>(*dialog.ChildWithId(IDC_PRINT_PAPER)).SetSelIndex(paper);
            dynamic_cast<TComboBox&>(*dialog.ChildWithId(IDC_PRINT_ORIENTATION)).SetSelIndex(orientation);
            static_cast<TDialog&>(dialog).PressButton(IDOK);
        });
        view.HandleMessage(WM_COMMAND, CM_PRINTSETUP, 0);
        EXPECT_EQ(PendingModalSteps(), 0);
    };
    const struct {
        TWindow* setUpFrom;
        TWindow* printFrom;
        const char* file;
        const char* pageSize;
    } cases[] = {{&dop, table, "setup-azel-letter.pdf", "792 x 612 pts"},
                 {table, &dop, "setup-dop-letter.pdf", "792 x 612 pts"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string pdf = (plotfixture::outDir() / c.file).string();
        std::filesystem::remove(pdf);
        setUp(*c.setUpFrom, pdf, 1, 1);  // Letter, landscape
        std::string offered;
        PushModalStep([&](TWindow& dialog) {
            offered = dialog.GetDlgItemText(IDC_PRINT_FILE);
            EXPECT_EQ(dynamic_cast<TComboBox&>(*dialog.ChildWithId(IDC_PRINT_ORIENTATION)).GetSelIndex(), 1);
            static_cast<TDialog&>(dialog).PressButton(IDOK);
        });
        c.printFrom->HandleMessage(WM_COMMAND, CM_PRINT, 0);
        EXPECT_EQ(offered, pdf);
        EXPECT_NE(testsupport::commandOutput("pdfinfo '" + pdf + "'").find(c.pageSize), std::string::npos);
    }
    setUp(dop, (plotfixture::outDir() / "print.pdf").string(), 0, 0);  // back to A4 portrait
}

}  // namespace
