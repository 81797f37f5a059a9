/*
 * Separates camera state from the models that read it: drawing takes the view by const reference,
 * so whoever changes the angles must also refresh the cosines and sines. Views and groups are both
 * held as owning chains, with raw pointers beside them marking the tail or the current entry. A
 * raw group pointer handed out by the scene stays usable only while that group exists.
 */
#pragma once
// The camera of the 3-D library (eye, orientation with its cosines and sines,
// projection, zoom, viewport) and a scene: a named chain of model groups that
// draws itself through a view onto a surface.

#include <memory>
#include <string>
#include <vector>

#include "classlib/graphics/3d/n3dmodel.h"

class N3DView {
public:
    N3DView(const N3DPoint& eye, const N3DPoint& second, uint8_t projectionMode, double focalFactor,
            double secondFactor, double zoom, const N3DViewport& viewport);
    ~N3DView();

    void SetViewport(const N3DViewport& viewport);
    const N3DViewport& GetViewport() const { return viewport; }
    const N3DPoint& GetPosition() const { return eye; }
    const N3DPoint& GetOrientation() const { return orientation; }
    uint8_t GetProjectionMode() const { return projectionMode; }
    double GetFocalFactor() const { return focalFactor; }
    double GetZoom() const { return zoom; }
    int32_t GetCenterX() const { return centerX; }
    int32_t GetCenterY() const { return centerY; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    const N3DPoint& GetCosines() const { return cosines; }
    const N3DPoint& GetSines() const { return sines; }

    // Also sets the angles that Reset returns to; Rotate leaves those alone.
    void SetOrientation(const N3DPoint& o) { initialOrientation = orientation = o; }
    void Rotate(double x, double y, double z) { orientation.Offset(x, y, z); }
    void Reset();
    // Stores the value as given, without the lower limit that ChangeZoom applies.
    void SetZoom(double z) { zoom = z; }
    // Adds to the zoom; never below 1.
    void ChangeZoom(double delta);
    void UpdateRotation();
    N3DPoint OrbitEye();
    void AddView(std::unique_ptr<N3DView> view);

private:
    N3DPoint eye, second, orientation, initialOrientation;
    // Owns the next view, so destroying a view destroys the ones chained behind it.
    std::unique_ptr<N3DView> nextView;
    uint8_t projectionMode;
    double focalFactor, secondFactor, zoom;
    N3DViewport viewport;
    int32_t centerX = 0, centerY = 0, width = 0, height = 0;
    // Zeros until the first UpdateRotation, not the cosines of a zero orientation, which would be
    // 1.
    N3DPoint cosines, sines;
    // Borrowed pointer to the end of the chain, null while nothing has been added.
    N3DView* lastView = nullptr;
};

class N3DScene {
public:
    explicit N3DScene(const std::string& name);
    virtual ~N3DScene();

    void AddGroup(std::unique_ptr<N3DModelGroup> group);
    void AddModel(std::unique_ptr<N3DModel> model);
    N3DModelGroup* FindGroup(const std::string& name) const;
    std::unique_ptr<N3DModelGroup> RemoveGroup(N3DModelGroup* group);
    void ClearGroups();
    void SetDrawFlags(uint8_t vertices, uint8_t lines, uint8_t faces);
    void ShowLabels(uint8_t on);
    void ShowBoundingModel(uint8_t on);
    void BuildBoundingModels(bool includeGroups);
    void CreateZBuffer(int32_t width, int32_t height);
    virtual void Draw(NGraphSys* surface, const N3DView* view);
    int32_t GetCount() const { return count; }
    N3DModelGroup* GetCurrent() const { return current; }
    N3DModelGroup* GetFirst() const { return first.get(); }

private:
    template <class F>
    void ForEachGroup(F f) {
        // The next link is read after f returns, so f must not remove or destroy the group it is
        // given.
        for (N3DModelGroup* g = first.get(); g; g = g->GetNext())
            f(*g);
    }
    std::string name;
    std::unique_ptr<N3DModelGroup> first;
    // Borrowed from the chain; ClearGroups and RemoveGroup reset it so that it does not dangle.
    N3DModelGroup* current = nullptr;
    int32_t count = 0;
    std::vector<int32_t> zBuffer;
};
