#pragma once
// The globe the plan view shows: the world scene seen through an
// orthographic view, its mouse positions on the globe, dragging, centring,
// zoom steps and the level of detail that follows the zoom.

#include <filesystem>
#include <memory>

#include "classlib/base/ncexception.h"
#include "classlib/graphics/3d/n3dview.h"
#include "indep/worldmap/gobfile.h"
#include "indep/worldmap/worldscene.h"

// The world map's exception: codes 19500 (the scene), 19501 (the view) and
// 19502 (a model) when a part cannot be made; the message is the code's text.
class NXWorldMap : public NCException {
public:
    NXWorldMap(int code, const char* source, int line, const char* date, const char* time);
    static const char* Text(int code);  // null for a code of none of the three
};

namespace worldmap {

class NWorldMap {
public:
    // Fails with the reader's error when the world file cannot be read, with
    // NXWorldMap when the scene or the view cannot be made.
    NWorldMap(const N3DViewport& viewport, const std::filesystem::path& worldFile);
    ~NWorldMap();
    NWorldMap(const NWorldMap&) = delete;
    NWorldMap& operator=(const NWorldMap&) = delete;

    N3DWorldScene& GetScene() { return *scene_; }
    N3DView& GetView() { return *view_; }
    bool IsDetailed() const { return detailed_; }

    void Draw(NGraphSys& surface);
    void SetViewport(const N3DViewport& viewport);
    // False off the globe's disc; with rotation, the point on the earth.
    bool ScreenToWorld(int x, int y, N3DPoint& world, bool applyRotation) const;
    // Latitude and longitude in degrees of the earth's point under (x, y).
    bool ScreenToGeodetic(int x, int y, double& latDeg, double& lonDeg) const;
    void BeginDrag(int x, int y);
    void DragRotate(int x, int y);
    void CentreOn(int x, int y);
    void ZoomStep(bool in);
    void SetZoomLevel(double zoom);

private:
    void LoadBaseData();

    std::unique_ptr<N3DView> view_;
    std::unique_ptr<N3DWorldScene> scene_;
    std::unique_ptr<N3DGobFile> reader_;
    bool detailed_ = false;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace worldmap
