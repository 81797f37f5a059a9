/*
 * Builds the menus of the plots in code from an id: the View pop-up that a plot's frame adds to
 * the main menu, and the pop-up speed menus. An id that is not handled gives an empty menu.
 */
#include "win/apps/trelvun/epoch/plots/plotcmds.h"

#include "win/apps/trelvun/cmdids.h"

owl::TMenuDescr PlotFrameMenu(unsigned id) {
    using Item = owl::TMenuItemRes;
    std::vector<Item> items;
    // The cases fill in only what comes before Obstructions, which is added to each of them after
    // the switch. The DOP plot thus gets five curves, a separator and Obstructions, and the sky
    // plots get Obstructions alone.
    switch (id) {
    case IDM_DOPPLOT:
        // HDOP is listed before VDOP although its command number is the higher one (153 against
        // 152), so the commands cannot be derived by counting up from CM_GDOP.
        items = {{"&GDOP", CM_GDOP, {}}, {"&PDOP", CM_PDOP, {}}, {"&HDOP", CM_HDOP, {}},
                 {"&VDOP", CM_VDOP, {}}, {"T&DOP", CM_TDOP, {}}, Item{}};
        break;
    case IDM_COUNTSANDTABLE: items = {{"&Plan View", CM_PLANVIEW, {}}}; break;
    case IDM_POLARPLOT:
    case IDM_RECTPLOT: break;
    default: return {};
    }
    items.push_back({"&Obstructions", CM_OBSTRUCTIONS, {}});
    return owl::TMenuDescr(owl::TMenuRes{{Item{"&View", 0, items}}}, 0, 0, 0, 1, 0, 0);
}

owl::TMenuRes SpeedMenu(unsigned id) {
    using Item = owl::TMenuItemRes;
    const Item separator{};
    std::vector<Item> items;
    switch (id) {
    case IDM_PLOTSPEED:
    case IDM_DOPSPEED:
        items = {{"Parameters...", CM_PARAMETERS, {}},
                 {"Almanac...", CM_ALMANAC, {}},
                 separator,
                 {id == IDM_DOPSPEED ? "&Obstructions" : "Obstructions", CM_OBSTRUCTIONS, {}},
                 separator,
                 {"Print...", CM_PRINT, {}}};
        // The curves follow the six shared entries after one more separator, which makes twelve
        // entries in the DOP plot's menu.
        if (id == IDM_DOPSPEED) {
            items.push_back(separator);
            for (const Item& curve : {Item{"GDOP", CM_GDOP, {}}, Item{"PDOP", CM_PDOP, {}}, Item{"HDOP", CM_HDOP, {}},
                                      Item{"VDOP", CM_VDOP, {}}, Item{"TDOP", CM_TDOP, {}}})
                items.push_back(curve);
        }
        break;
    case IDM_AZELSPEED:
        items = {{"Parameters...", CM_PARAMETERS, {}}, {"Almanac...", CM_ALMANAC, {}}, {"Save As...", CM_PROJECTSAVEAS, {}},
                 {"Obstructions", CM_OBSTRUCTIONS, {}}, {"Print...", CM_PRINT, {}}};
        break;
    default: return {};
    }
    return owl::TMenuRes{{Item{"Speed", 0, items}}};
}
