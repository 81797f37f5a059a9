#pragma once
// The base of every epoch plot on the screen, on paper or in a bitmap: a
// view of the project document whose window holds the plot's decoration
// tree. It keeps none of the computed data; it asks the project for the
// epochs, the parameters and the almanac whenever it needs them.

#include <memory>

#include "platform/ui/docview.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/wingraph/graphwin.h"

class VEpochGraphView : public VGraphWindow, public owl::TView {
public:
    VEpochGraphView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                    VEpochDocument& document);

    const char* GetViewName() override { return "Epoch Graph View"; }
    owl::TWindow* GetWindow() override { return this; }
    // A document title never changes the plot's caption.
    bool SetDocTitle(const char*, int) override { return false; }
    bool CanClose() override { return true; }

    // Draws the plot's data into the area while it paints.
    virtual void DrawData(VGraphAreaAbstract& area) = 0;
    // 112, or 113 for the DOP plot.
    virtual unsigned GetSpeedMenu() const;
    // The command that opens the plot (161 to 165); 0 answers no query.
    virtual int GetViewKind() const { return 0; }

    // A new iterator over the document's epochs; empty while the document computes.
    std::unique_ptr<VEpochIterator> GetEpochIterator() const;
    VSkyvaneParameters GetComputationParameters() const;
    // Usable satellites: the parameters' set without slots lacking an almanac
    // record and, when unhealthy ones are left out, unhealthy ones. `allKept`
    // tells whether every slot with a record is usable (not written without an almanac).
    VSatelliteSet GetUsableSatellites(const VSkyvaneParameters& parameters, bool* allKept = nullptr) const;
    const VGraphDCManagerPtr& GetDCManager() const { return dcManager_; }
    int GetDataPaints() const { return dataPaints_; }

    bool Find(owl::TEventInfo& info) override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    // The graph area's paint-data request: the data unless the epochs are being computed.
    void PaintData(VGraphAreaAbstract& area, owl::TDC& dc) override;

protected:
    VEpochProjectAbstract& project_;
    VEpochDocument& document_;

private:
    bool VnQueryOpen(owl::TParam2 command);

    // Shared by all graph views: the captions' and scales' plain colours.
    VGraphDCManagerPtr dcManager_;
    int dataPaints_ = 0;
};
