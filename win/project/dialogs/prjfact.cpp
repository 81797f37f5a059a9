/*
 * Chooses the window class of a projection page from its page kind and registers the dialog
 * templates those pages are built on. Both functions switch on the same kind, so a new page with
 * controls of its own needs a case in each.
 */
#include "platform/ui/module.h"
#include "indep/except/vxbase.h"
#include "win/project/dialogs/prjnatl.h"
#include "win/project/dialogs/prjpage.h"
#include "win/project/dialogs/prjstate.h"
#include "win/project/dialogs/prjutm.h"
#include "win/project/rules/stateplane.h"

using namespace owl;

VProjectionDPage* CreateProjectionPage(TWindow* host, VProjectionPageRules& rules, std::function<void()> hostChanged,
                                       TModule* module) {
    if (!host) vThrowAssert("fctproj", __LINE__);
    switch (rules.Info().kind) {
    case VPageKind::Utm: return new VProjectionUTMDPage(host, rules, std::move(hostChanged), module);
    case VPageKind::StatePlane:
        // The reference cast throws std::bad_cast when the rules are of another class, so the
        // StatePlane kind must come with VStatePlanePageRules.
        return new VProjectionStatePlaneDPage(host, dynamic_cast<VStatePlanePageRules&>(rules),
                                              std::move(hostChanged), module);
    case VPageKind::TransverseMercator: return new VProjectionTMDPage(host, rules, std::move(hostChanged), module);
    case VPageKind::DoubleStereographic:
        return new VProjectionDOUBLEDPage(host, rules, std::move(hostChanged), module);
    case VPageKind::NewZealand: return new VProjectionNZDPage(host, rules, std::move(hostChanged), module);
    case VPageKind::Eov: return new VProjectionHEOVDPage(host, rules, std::move(hostChanged), module);
    case VPageKind::Krovak: return new VProjectionKROVAKDPage(host, rules, std::move(hostChanged), module);
    case VPageKind::Swiss: return new VProjectionSWISSLVDPage(host, rules, std::move(hostChanged), module);
    // Kinds without a class of their own use the general page.
    default: return new VProjectionDPage(host, rules, std::move(hostChanged), module);
    }
}

void vAddProjectionPageTemplates(TModule& module) {
    // Every type listed here must have page information, because the result is used without a null
    // test.
    for (const int16_t type : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 23, 51, 55, 56, 57, 58, 59, 0x7fff}) {
        const VPageInfo* info = PageInfoForType(type);
        int y = 0;
        // FieldTemplate sets y, and AddControls takes it to place the extra controls in the same
        // template.
        TDialogRes res = VProjectionDPage::FieldTemplate(*info, &y);
        switch (info->kind) {
        case VPageKind::Utm: VProjectionUTMDPage::AddControls(res, y); break;
        case VPageKind::Swiss: VProjectionSWISSLVDPage::AddControls(res, y); break;
        case VPageKind::StatePlane: VProjectionStatePlaneDPage::AddControls(res, y); break;
        default: break;
        }
        module.AddDialog(info->dialog, res);
    }
    // These templates do not depend on a type, so they are added once, outside the loop.
    VProjectionUTMDPage::AddSubPageTemplates(module);
    VProjectionDPage::AddDmsTemplates(module);
}
