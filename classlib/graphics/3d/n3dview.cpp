/*
 * Keeps a camera's derived values up to date and manages a scene's chain of model groups. The
 * centre follows from SetViewport, but cosines and sines change only in UpdateRotation, which has
 * to be called after the orientation is altered. A scene walks its groups in chain order to pass
 * on flags and to draw, and its current group receives new models.
 */
#include "classlib/graphics/3d/n3dview.h"

#include <cmath>

#include "classlib/graphics/3d/n3dexcept.h"

N3DView::N3DView(const N3DPoint& eye, const N3DPoint& second, uint8_t projectionMode, double focalFactor,
                 double secondFactor, double zoom, const N3DViewport& viewport)
    : eye(eye), second(second), projectionMode(projectionMode), focalFactor(focalFactor),
      secondFactor(secondFactor), zoom(zoom) {
    SetViewport(viewport);
}

N3DView::~N3DView() = default;

void N3DView::SetViewport(const N3DViewport& v) {
    viewport = v;
    width = v.screen.right - v.screen.left;
    height = v.screen.bottom - v.screen.top;
    // Integer halves: a width of 301 gives centre 150.
    centerX = width / 2;
    centerY = height / 2;
}

// Goes back to the angles last given to SetOrientation, dropping later Rotate calls. The zoom
// becomes 10 whatever the constructor received, and the cosines and sines stay stale until
// UpdateRotation.
void N3DView::Reset() {
    orientation = initialOrientation;
    zoom = 10.0;
}

void N3DView::ChangeZoom(double delta) {
    zoom += delta;
    if (zoom < 1.0)
        zoom = 1.0;
}

void N3DView::UpdateRotation() {
    cosines = {std::cos(orientation.x), std::cos(orientation.y), std::cos(orientation.z)};
    sines = {std::sin(orientation.x), std::sin(orientation.y), std::sin(orientation.z)};
}

N3DPoint N3DView::OrbitEye() {
    double r = eye.Length();
    eye = {r * std::sin(orientation.y), r * std::cos(orientation.y), r * std::sin(orientation.z)};
    return eye;
}

void N3DView::AddView(std::unique_ptr<N3DView> view) {
    // A null lastView means nothing was added yet. The tail can already have a follower if the
    // view added last brought its own chain; the next AddView then throws.
    if (lastView ? lastView->nextView != nullptr : nextView != nullptr)
        NC_THROW(NX3DView, 19000);
    N3DView* raw = view.get();
    (lastView ? lastView->nextView : nextView) = std::move(view);
    lastView = raw;
}

// --- scene ---

N3DScene::N3DScene(const std::string& name) : name(name) {}

N3DScene::~N3DScene() { ClearGroups(); }

void N3DScene::AddGroup(std::unique_ptr<N3DModelGroup> group) {
    if (!group)
        return;
    // Taken before the move, which empties the unique_ptr; the new group then becomes current.
    N3DModelGroup* raw = group.get();
    if (first)
        first->AppendGroup(std::move(group));
    else
        first = std::move(group);
    current = raw;
    ++count;
}

void N3DScene::AddModel(std::unique_ptr<N3DModel> model) {
    if (!first)
        AddGroup(std::make_unique<N3DModelGroup>("Default Model Group"));
    current->AddModel(std::move(model));
}

N3DModelGroup* N3DScene::FindGroup(const std::string& wanted) const {
    for (N3DModelGroup* g = first.get(); g; g = g->GetNext())
        if (g->GetName() == wanted)
            return g;
    return nullptr;
}

std::unique_ptr<N3DModelGroup> N3DScene::RemoveGroup(N3DModelGroup* group) {
    N3DModelGroup* before = nullptr;
    for (N3DModelGroup* g = first.get(); g; before = g, g = g->GetNext()) {
        if (g != group)
            continue;
        std::unique_ptr<N3DModelGroup> taken;
        if (before) {
            taken = before->TakeNext();
            before->SetNext(taken->TakeNext());
        } else {
            // The head is moved out before first is refilled from it, so the removed group stays
            // alive and leaves without its followers.
            taken = std::move(first);
            first = taken->TakeNext();
        }
        --count;
        // The preceding group takes over as current, or none if the removed one was the head.
        if (current == group)
            current = before;
        return taken;
    }
    return nullptr;
}

void N3DScene::ClearGroups() {
    // Unlinked one by one, so a long chain does not recurse.
    while (first) {
        // Detaching the rest first means the assignment below destroys a single group instead of
        // the whole chain.
        std::unique_ptr<N3DModelGroup> rest = first->TakeNext();
        first = std::move(rest);
    }
    current = nullptr;
    count = 0;
}

void N3DScene::SetDrawFlags(uint8_t vertices, uint8_t lines, uint8_t faces) {
    // Only the first group is tested: if it has no model, later groups keep their flags even when
    // they hold some.
    if (!first || !first->GetFirst())
        return;
    ForEachGroup([&](N3DModelGroup& g) { g.ForEachModel([&](N3DModel& m) { m.SetDrawFlags(vertices, lines, faces); }); });
}

void N3DScene::ShowLabels(uint8_t on) {
    ForEachGroup([&](N3DModelGroup& g) { g.ForEachModel([&](N3DModel& m) { m.ShowLabels(on); }); });
}

void N3DScene::ShowBoundingModel(uint8_t on) {
    ForEachGroup([&](N3DModelGroup& g) { g.ForEachModel([&](N3DModel& m) { m.ShowBoundingModel(on); }); });
}

void N3DScene::BuildBoundingModels(bool includeGroups) {
    ForEachGroup([&](N3DModelGroup& g) { g.BuildBoundingModels(includeGroups); });
}

void N3DScene::CreateZBuffer(int32_t width, int32_t height) {
    // Negative sizes count as 0. The casts come before the multiplication, so 50000 by 50000 does
    // not overflow 32 bits.
    zBuffer.assign(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)), 0);
}

void N3DScene::Draw(NGraphSys* surface, const N3DView* view) {
    if (!surface || !view)
        return;
    surface->SetPenColor({255, 255, 255});
    surface->SetTextColor({255, 255, 255});
    surface->FillViewport(view->GetViewport());
    ForEachGroup([&](N3DModelGroup& g) {
        if (g.IsVisible())
            g.Draw(*surface, *view);
    });
    // Once after the last group, so a frame is not shown group by group.
    surface->Flush();
}
