#include "win/apps/trelvun/trelvun/skyviews.h"

#include <wx/bookctrl.h>

#include <memory>
#include <string>

#include "classlib/base/orbexception.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/plotframe.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/plan/planview.h"
#include "win/apps/trelvun/project/paramsdoc.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/trelvun/skyclientproj.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/project/hlpprojc.h"

using namespace owl;

namespace {

// A view window's place among the project's views, through which the
// project's notifications reach the window. The window drops it when it
// closes, while the project is still open.
class VProjectViewLink : public TView {
public:
    VProjectViewLink(TDocument& project, TWindow& window) : TView(project), window_(window) {}
    const char* GetViewName() override { return "Project View"; }
    TWindow* GetWindow() override { return &window_; }

private:
    TWindow& window_;
};

// A table or plot of the project: asked whether the view of a command is
// open, the view of that command comes forward and says yes; a change of the
// project's data or of a setting makes it read the project again.
template <class Window>
class VProjectView : public Window {
public:
    template <class... Args>
    VProjectView(VSkyvaneProjectDocument& project, unsigned command, Args&&... args)
        : Window(project, std::forward<Args>(args)...), project_(project), command_(command),
          link_(std::make_unique<VProjectViewLink>(project, *this)) {}

    bool Find(TEventInfo& info) override {
        if (info.Msg == WM_VIEWNOTIFY && Handles(static_cast<int>(info.Id))) {
            static const THandlerFn notify = [](TEventHandler& h, TParam1 event, TParam2 item) {
                return TResult{HandlerObject<VProjectView>(h).Notify(static_cast<int>(event), item)};
            };
            info.Object = this;
            info.Handler = &notify;
            return true;
        }
        return Window::Find(info);
    }
    void CleanupWindow() override {
        link_.reset();
        Window::CleanupWindow();
    }

private:
    static bool Handles(int event) {
        switch (event) {
        case kViewQueryOpen:
        case kViewAlmanacChanged:
        case kViewParametersChanged:
        case kViewSelectionChanged:
        case kViewGeneralChanged:
        case kViewProjectionChanged:
        case kViewProjectPathChanged:
        case kViewTimeChanged: return true;
        default: return false;
        }
    }
    bool Notify(int event, TParam2 item) {
        this->Follow(project_, event);
        // The window's own answer where it has one (the plots' and the table's).
        TEventInfo own{WM_VIEWNOTIFY, static_cast<unsigned>(event)};
        if (Window::Find(own)) return (*own.Handler)(*own.Object, static_cast<TParam1>(event), item) != 0;
        if (event != kViewQueryOpen) {
            this->Reread(project_);
            return true;
        }
        if (item != static_cast<TParam2>(command_)) return false;
        if (auto* child = dynamic_cast<TMDIChild*>(this->GetParent()); child && child->GetMDIClient())
            child->GetMDIClient()->Activate(*child);
        return true;
    }

    VSkyvaneProjectDocument& project_;
    unsigned command_;
    std::unique_ptr<VProjectViewLink> link_;
};

// The plot's own document; the project's notifications come through the view's link.
struct VPlotParts {
    TDocument own;
};

template <class PrintableView>
class VPlotWindow : private VPlotParts, public PrintableView {
public:
    VPlotWindow(VSkyvaneProjectDocument& project, TWindow* parent)
        : PrintableView(own, parent, project.EpochProject(), project.Epochs()) {}
    void Follow(VSkyvaneProjectDocument&, int) {}
    void Reread(VSkyvaneProjectDocument&) { this->Refresh(); }
};

// Made before the table that keeps references to them and destroyed after
// it: the projection, and the table's own document (the project's
// notifications come through the view's link).
struct VAzElParts {
    explicit VAzElParts(std::unique_ptr<VProjectionConversionHelper> p) : projection(std::move(p)) {}
    std::unique_ptr<VProjectionConversionHelper> projection;
    VEpochAzElDoc own;
};

class VAzElWindow : private VAzElParts, public VAzElPrintableView {
public:
    VAzElWindow(VSkyvaneProjectDocument& project, std::unique_ptr<VProjectionConversionHelper> helper,
                TWindow* parent)
        : VAzElParts(std::move(helper)),
          VAzElPrintableView(own, parent, project.EpochProject(), project.Epochs(), *projection) {
        SetProjectPath(project.GetDocPath());
    }
    void Follow(VSkyvaneProjectDocument& project, int event) {
        SetProjectPath(project.GetDocPath());
        if (event != kViewProjectionChanged) return;
        // Another display projection: the header and positions are shown in it.
        try {
            *projection = VProjectionConversionHelper();
        } catch (const OrbelleException&) {
            // The files of the new one cannot be read; the old one stays.
        }
    }
    void Reread(VSkyvaneProjectDocument&) { Rebuild(); }
};

// The project's points and control points on the globe of the system
// folder's world file, on the display projection's datum; any change of the
// project or of the settings loads them again.
class VPlanWindow : public NPlanView {
public:
    VPlanWindow(VSkyvaneProjectDocument& project, TWindow* parent)
        : NPlanView(parent, &project.Sites(), &project.ControlPoints(), WorldFile(), sProgramSettingsFile()) {
        SetDisplayProjection(Display());
    }
    void Follow(VSkyvaneProjectDocument&, int event) {
        if (event == kViewProjectionChanged) SetDisplayProjection(Display());
    }
    void Reread(VSkyvaneProjectDocument&) { RebuildPoints(); }

private:
    static std::string WorldFile() {
        std::string path;
        return VSingletonServerT<VDirectoryServer>()->MakeSystemFilePath("DATA.GOB", path);
    }
    // Without readable projection files the points stay on WGS84.
    static std::unique_ptr<VProjectionConversionHelper> Display() {
        try {
            return std::make_unique<VProjectionConversionHelper>();
        } catch (const OrbelleException&) {
            return nullptr;
        }
    }
};

// The tab page is sized before the view is created in it, so that the view
// is built at the size it is shown at. A book not yet laid out (the frame is
// still being shown) is smaller than its tabs: the page then waits for it.
template <class Child = TMDIChild>
Child* NewChild(VSkyvaneMDIClient& client, const char* title) {
    auto* child = new Child(client, title);
    child->Create();
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(client.GetHandle()); book && child->GetHandle()) {
        wxSize page = book->GetClientSize() - book->CalcSizeFromPage(wxSize(0, 0));
        page.IncTo(wxSize(0, 0));
        child->GetHandle()->SetSize(page);
    }
    return child;
}

TWindow* OpenInChild(VSkyvaneMDIClient& client, TWindow* view, TMDIChild* child) {
    child->SetClientWindow(view);
    child->ShowWindow(SW_SHOW);
    client.Activate(*child);
    return view;
}

TWindow* MakeAzElView(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project) {
    std::unique_ptr<VProjectionConversionHelper> projection;
    try {
        projection = std::make_unique<VProjectionConversionHelper>();
    } catch (const OrbelleException& e) {
        MessageBox(&client,
                   "The coordinate projection files cannot be read, so the Az./El. table cannot be shown.\n\n" +
                       e.Describe() + "\n\nReinstall the program's data files and try again.",
                   lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // The table reads the epochs when it is created.
    if (!project.Epochs().ComputeEpoch()) return nullptr;
    auto* child = NewChild(client, "Az./El. Table");
    auto* view = new VProjectView<VAzElWindow>(project, CM_AZELTABLE, std::move(projection), child);
    // Its Save As can save the project itself.
    view->SetSaveProject([&frame = client.GetFrame()](const char* path) { return frame.SaveProjectAs(path); });
    return OpenInChild(client, view, child);
}

template <class PrintableView>
TWindow* MakePlotView(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project, unsigned command,
                      const char* title) {
    // The plot reads the epochs at every paint; they are computed here, once.
    if (!project.Epochs().ComputeEpoch()) return nullptr;
    auto* child = NewChild<VGraphicViewMDIChild>(client, title);
    auto* view = new VProjectView<VPlotWindow<PrintableView>>(project, command, child);
    return OpenInChild(client, view, child);
}

TWindow* MakePlanView(VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project) {
    auto* child = NewChild(client, "Plan View");
    auto* view = new VProjectView<VPlanWindow>(project, CM_PLANVIEW, child);
    return OpenInChild(client, view, child);
}

}  // namespace

void vRegisterSkyvaneViews() {
    VSkyvaneMDIClientProject::RegisterView(CM_PLANVIEW, MakePlanView);
    VSkyvaneMDIClientProject::RegisterView(CM_AZELTABLE, MakeAzElView);
    using Maker = TWindow* (*)(VSkyvaneMDIClient&, VSkyvaneProjectDocument&, unsigned, const char*);
    static const struct {
        unsigned command;
        Maker make;
        const char* title;
    } plots[] = {
        {CM_DOPPLOT, &MakePlotView<VGraphDopPrintableView>, "DOPs Plot"},
        {CM_POLARPLOT, &MakePlotView<VGraphPolarPrintableView>, "Polar Sky Plot"},
        {CM_NUMSVPLOT, &MakePlotView<VGraphNumSVPrintableView>, "Number SVs Plot"},
        {CM_VISIBLESVPLOT, &MakePlotView<VGraphAvailSVPrintableView>, "Visible SVs Plot"},
        {CM_RECTPLOT, &MakePlotView<VGraphRectPrintableView>, "Rectangular Sky Plot"},
    };
    for (const auto& p : plots)
        VSkyvaneMDIClientProject::RegisterView(p.command, [p](VSkyvaneMDIClient& client, VSkyvaneProjectDocument& project) {
            return p.make(client, project, p.command, p.title);
        });
}
