#pragma once
// Scale decorations: the axis beside a graph area, with ticks, labels, end
// marks, half-step marks and a caption. The ruler made by the scale's
// parameters decides the ticks; the scale decides the pixels.

#include <cstdint>
#include <memory>

#include "win/wingraph/decfont.h"
#include "win/wingraph/scalepar.h"

class VGraphDecorationScale : public VGraphDecorationFont {
public:
    VGraphDecorationScale(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& labelFont,
                          const VGraphFontPtr& captionFont, std::unique_ptr<VScaleParameters> params, bool border);
    ~VGraphDecorationScale() override;

    void Layout() override;
    void PaintDecoration(owl::TDC& dc, bool erase, const owl::TRect& rect) override;

    void SetRange(VMinMax range);
    void SetInterval(const GPSINTERVAL& span);
    void SetRangeAndData(VMinMax range, const VRulerDiscreteHandle& items);
    // The pixel of a value along this axis in the area's client coordinates; -1 without a ruler.
    int ValueToPixel(double value, const VGraphDecoration* area) const;
    // Counts the changes of the values or the ruler that may move ValueToPixel's answers.
    std::uint32_t GetMappingChanges() const { return mappingChanges; }

    const VRulerAbstract* GetRuler() const { return ruler.get(); }
    VGraphDecorationCaption* GetCaption() const { return caption; }
    VScaleParameters& GetParams() const { return *params; }
    VPixelRange GetAxisExtent() const { return axisExtent; }
    bool GetShowLabels() const { return showLabels; }
    owl::TSize GetReferenceSize() const;

protected:
    virtual void DrawEndMarks(owl::TDC& dc) = 0;
    virtual void DrawTicksAndLabels(owl::TDC& dc) = 0;
    virtual void DrawMarks(owl::TDC& dc) = 0;
    virtual void ComputeAxisExtent() = 0;
    virtual void RebuildRuler() = 0;
    virtual owl::TSize GetLabelBox(owl::TSize reference) const = 0;
    // The strip across the axis that a tick of that length covers (start, end).
    virtual VPixelRange GetTickBand(int percent) const = 0;

    void UpdateRuler(bool rebuild);
    void BuildRuler(owl::TSize labelBox, bool vertical);
    // The area's client corner in this scale's client coordinates.
    owl::TPoint AreaPointToScale(owl::TPoint p) const;
    void ApplyNewValues();

    std::unique_ptr<VRulerAbstract> ruler;
    VGraphDecorationCaption* caption = nullptr;
    std::unique_ptr<VScaleParameters> params;
    VPixelRange axisExtent;
    bool showLabels = true;
    std::uint32_t mappingChanges = 0;
};

class VGraphDecorationHScale : public VGraphDecorationScale {
public:
    VGraphDecorationHScale(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& labelFont,
                           const VGraphFontPtr& captionFont, std::unique_ptr<VScaleParameters> params, bool border,
                           int side);
    void SetupWindow() override;
    // The labels the last paint drew, in drawing order (edge labels first).
    const std::vector<std::string>& GetDrawnLabels() const { return drawnLabels; }

protected:
    void DrawEndMarks(owl::TDC& dc) override;
    void DrawTicksAndLabels(owl::TDC& dc) override;
    void DrawMarks(owl::TDC& dc) override;
    void ComputeAxisExtent() override;
    void RebuildRuler() override;
    owl::TSize GetLabelBox(owl::TSize reference) const override;
    VPixelRange GetTickBand(int percent) const override;
    void EvSize(owl::TSize size) override;
    void DrawLabel(owl::TDC& dc, const std::string& text, const owl::TRect& r);

    int side;
    std::vector<std::string> drawnLabels;
};

class VGraphDecorationVScale : public VGraphDecorationScale {
public:
    VGraphDecorationVScale(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, const VGraphFontPtr& labelFont,
                           const VGraphFontPtr& captionFont, std::unique_ptr<VScaleParameters> params, bool border,
                           int side);
    void SetupWindow() override;

protected:
    void DrawEndMarks(owl::TDC& dc) override;
    void DrawTicksAndLabels(owl::TDC& dc) override;
    void DrawMarks(owl::TDC& dc) override;
    void ComputeAxisExtent() override;
    void RebuildRuler() override;
    owl::TSize GetLabelBox(owl::TSize reference) const override;
    VPixelRange GetTickBand(int percent) const override;
    void EvSize(owl::TSize size) override;

    int side;
};
