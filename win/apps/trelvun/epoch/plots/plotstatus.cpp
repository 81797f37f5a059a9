/*
 * Turns the planning parameters and the site's name into three status texts, and delivers them
 * pane by pane to the status bar of the main window.
 */
#include "win/apps/trelvun/epoch/plots/plotstatus.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/hlptime.h"
#include "win/owlext/winbar/msgvbar.h"

VPlotStatusTexts StatusTexts(const VSkyvaneParameters& parameters, const std::string& siteName, bool times) {
    const VTimeHelper helper(parameters);
    char span[80], date[80];
    helper.FormatTimes(span, sizeof span);
    helper.FormatDate(date, sizeof date);
    VPlotStatusTexts texts;
    texts.span = times ? std::string(span) + "   " + date : std::string(date);
    texts.mask = lpszEpochText(kTextMaskStatus) + std::to_string(parameters.elevationMask) + "\u00b0";
    texts.site = siteName;
    return texts;
}

void vShowStatusTexts(owl::TWindow& from, const VPlotStatusTexts& texts) {
    owl::TWindow* main = from.GetApplication() ? from.GetApplication()->GetMainWindow() : nullptr;
    // A window without an application, or a main window that is not up, has no status bar to write
    // to, so the texts are dropped silently.
    if (main == nullptr || !main->IsWindow()) return;
    const std::pair<int, const std::string*> panes[] = {{602, &texts.span}, {603, &texts.mask}, {601, &texts.site}};
    for (const auto& [pane, text] : panes) {
        // The message carries pointers only: info lives for one pass of the loop and its
        // characters belong to texts. It must therefore be handled at once, not posted for later.
        TGadgetTextInfo info{static_cast<uint16_t>(pane), text->c_str()};
        main->HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<owl::TParam2>(&info));
    }
}
