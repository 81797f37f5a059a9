#pragma once
// The plan view: the project's points and control points on the rotatable
// globe of the world map. Panning, zooming, picking and selecting points,
// creating a point where the user right-clicked, Fit World and Fit Data.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "indep/project/coordinate.h"
#include "indep/worldmap/worldmap.h"
#include "platform/ui/menures.h"
#include "win/wingraph/surfacewin.h"

class N3DOSPtSeriesModel;
class VProjectionConversionHelper;
class VSiteFileLayerDocument;

// View notifications the plan view answers: is a plan view open; the symbol
// settings changed; the points or control points changed.
inline constexpr int kViewPlanViewOpen = 350;
inline constexpr int kViewPlanSymbolsChanged = 351;
inline constexpr int kViewPlanPointsChanged = 352;

class NPlanView : public VSurfaceWindow {
public:
    enum EMode { kNormal = 0, kZoomIn = 1, kZoomOut = 2, kSelect = 3 };
    // Menu commands of the view (its menu and its popup over the globe).
    enum ECommand : unsigned {
        kCmCreatePoint = 650, kCmFitWorld = 651, kCmFitData = 652, kCmShowPoints = 608, kCmShowControlPoints = 609,
        kCmNormal = 18100, kCmZoomIn = 18010, kCmZoomOut = 18000, kCmSelect = 18040
    };
    enum EModel { kSelectedSites, kUnselectedSites, kSelectedGlobal, kUnselectedGlobal, kModelCount };

    // Either document may be null (its kind shows nothing). Without a
    // readable world file the view has no map and says so in set-up. The
    // symbols, the shown kinds and the camera are kept in section PlanView
    // of the settings file (none when it is empty).
    NPlanView(owl::TWindow* parent, VSiteFileLayerDocument* sites, VSiteFileLayerDocument* controlPoints,
              std::filesystem::path worldFile, std::string settingsFile = {});
    ~NPlanView() override;

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void EvLButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvLButtonUp(unsigned modKeys, const owl::TPoint& point) override;
    void EvLButtonDblClk(unsigned modKeys, const owl::TPoint& point) override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    // Clears the cursor's place in the status bar once the pointer has left
    // the view.
    bool IdleAction(long idleCount) override;

    // The mode and its mouse pointer.
    void SetMode(EMode mode);
    EMode GetMode() const { return mode_; }
    void ShowPoints(bool show);
    void ShowControlPoints(bool show);
    void FitWorld();
    void FitData();
    // Opens the Point Editor at the last right-click position on the globe.
    void CreatePoint();
    // Reloads the point models from the tables (after they changed).
    void RebuildPoints();
    // Symbol kind and size from the settings (after the Options dialog).
    void ApplySymbolSettings();
    // Points are shown on the datum of the display projection (without one,
    // on WGS84) and loaded again.
    void SetDisplayProjection(std::unique_ptr<VProjectionConversionHelper> display);

    worldmap::NWorldMap* GetWorldMap() { return map_.get(); }
    const N3DOSPtSeriesModel* GetModel(EModel which) const { return models_[which]; }
    // Latitude and longitude in degrees of the earth under a pixel; false
    // beside the globe.
    bool EarthAt(int x, int y, double& latDeg, double& lonDeg) const;
    // "Lat : ..  Lon : .." under the cursor, empty off the globe.
    const std::string& GetCursorText() const { return cursorText_; }
    // The name of the selected point, "Multiple Points" or empty.
    std::string SelectionText();
    const std::string& GetError() const { return error_; }
    // What the window shows; null before the map is drawn.
    const NRaster* GetImage() const { return surface_.GetWindowImage(); }

protected:
    // Runs the site dialog over doc for the named point or, with at, a new
    // point there; 1 when the user pressed OK.
    virtual int RunSiteDialog(VSiteFileLayerDocument& doc, const char* caption, const std::string& name,
                              const VCoordinate* at);
    // Shows the menu's pop-up at a point of the view; the command chosen goes
    // to the owner, whose enablers check and grey its items.
    virtual void TrackMenu(const owl::TMenuRes& menu, const owl::TPoint& at, owl::TWindow& owner);
    virtual bool IsPointerOver() const;
    // The globe of the world file, seen in viewport.
    virtual std::unique_ptr<worldmap::NWorldMap> CreateWorldMap(const N3DViewport& viewport,
                                                                 const std::filesystem::path& worldFile);

private:
    struct Found {
        VSiteFileLayerDocument* doc = nullptr;
        std::string name;
    };
    void Repaint();
    // Latitude and longitude in degrees where the globe shows a location.
    std::pair<double, double> ShownAt(const VCoordinate& wgs84) const;
    // The WGS84 coordinate shown at a place of the globe.
    VCoordinate Wgs84At(double latDeg, double lonDeg) const;
    bool VnOpen(owl::TParam2);
    bool VnSymbolsChanged(owl::TParam2);
    bool VnPointsChanged(owl::TParam2);
    void CmNormal() { SetMode(kNormal); }
    void CmZoomIn() { SetMode(kZoomIn); }
    void CmZoomOut() { SetMode(kZoomOut); }
    void CmSelect() { SetMode(kSelect); }
    void CmShowPoints() { ShowPoints(!showPoints_); }
    void CmShowControlPoints() { ShowControlPoints(!showControlPoints_); }
    // Enabled; the mode's command and the shown kinds checked.
    void CeMode(owl::TCommandEnabler& ce);
    void CeShown(owl::TCommandEnabler& ce);
    // Enabled with a globe.
    void CeMap(owl::TCommandEnabler& ce);
    void LoadKind(bool controlPoints);
    void DropKind(bool controlPoints);
    void ShowKind(bool controlPoints, bool show);
    // False when the settings hold no complete camera.
    bool LoadCamera();
    void SaveCamera();
    bool PickBox(const owl::TPoint& p, double box[4]) const;
    Found FindInBox(const owl::TPoint& p) const;
    void SelectClick(const owl::TPoint& p, bool add);
    void ShowSelection();
    // Sets a pane of the main window's status bar.
    void ShowStatus(int pane, const std::string& text);

    VSiteFileLayerDocument* sites_;
    VSiteFileLayerDocument* controlPoints_;
    std::filesystem::path worldFile_;
    std::unique_ptr<VProjectionConversionHelper> display_;
    std::string settingsFile_;
    NGraphSys surface_;
    std::unique_ptr<worldmap::NWorldMap> map_;
    N3DOSPtSeriesModel* models_[kModelCount] = {};
    bool dragging_ = false;
    // Without a stored camera the globe fills the window: the zoom Fit World
    // gave (kept while the window has no size yet), fitted again at each new
    // size until something else zooms.
    bool fitsWindow_ = false;
    double fittedZoom_ = -1;
    bool showPoints_ = true;
    bool showControlPoints_ = true;
    EMode mode_ = kNormal;
    owl::TPoint lastRightClick_;
    std::string cursorText_;
    std::string error_;
};
