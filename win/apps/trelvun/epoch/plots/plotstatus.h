#pragma once
// The texts that the plots and the Az./El. table show in the main window's
// status bar: pane 602 the span, 603 the mask, 601 the selected site.

#include <string>

#include "win/apps/trelvun/epoch/skyparams.h"

namespace owl {
class TWindow;
}

struct VPlotStatusTexts {
    std::string span, mask, site;
};

// With `times` the span is the times of day, three blanks and the date;
// without, the date alone.
VPlotStatusTexts StatusTexts(const VSkyvaneParameters& parameters, const std::string& siteName, bool times);

// Sends the texts to the status bar of `from`'s application's main window.
void vShowStatusTexts(owl::TWindow& from, const VPlotStatusTexts& texts);
