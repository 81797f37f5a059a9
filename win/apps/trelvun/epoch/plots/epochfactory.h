#pragma once
// Builds the decoration tree of an epoch plot view: the graph area of the
// kind, the captions every plot shows, and the kind's legend and scales.
// Made on the stack for one Build; the five font slots it hands out live on
// in the decorations that use them.

#include "win/apps/trelvun/epoch/plots/epochdecoration.h"
#include "win/wingraph/decscale.h"

class VEpochGraphFactory {
public:
    // onScreen 1 fits fonts on the screen, 0 on the printer.
    explicit VEpochGraphFactory(int onScreen) : onScreen_(onScreen) {}
    void Build(VEpochGraphDecoration& view, VEpochPlotKind kind);
    // Slots 0 title, 1 captions, 2 axis captions and legend, 3 labels, 4 satellite names.
    VGraphFontPtr GetFont(int slot);

private:
    VGraphDecorationHScale* MakeTimeScale(VEpochGraphDecoration& view);
    VGraphDecorationHScale* MakeHScale(VEpochGraphDecoration& view, std::unique_ptr<VScaleParameters> params);
    VGraphDecorationVScale* MakeVScale(VEpochGraphDecoration& view, std::unique_ptr<VScaleParameters> params,
                                       int labelFont = 3);
    void AttachScales(VEpochGraphDecoration& view);

    int onScreen_;
    VGraphFontPtr fonts_[5];
};

// The time scale of an epoch plot: when its ruler asks for a relayout (the
// time format changed), the plot's file caption is read again first.
class VEpochDecorationHScale : public VGraphDecorationHScale {
public:
    VEpochDecorationHScale(VEpochGraphDecoration& owningView, const VGraphDCManagerPtr& dcManager,
                           const VGraphFontPtr& labelFont, const VGraphFontPtr& captionFont,
                           std::unique_ptr<VScaleParameters> params);
    void TimeFormatChanged() { owningView_.UpdateFileCaption(); }

private:
    VEpochGraphDecoration& owningView_;
};
