#pragma once
// Steps of window tests that type a point into the Point Editor.

#include <cmath>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "indep/project/projdef.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/guitest.h"
#include "win/apps/trelvun/site/dialogs/sitedlg.h"
#include "win/owlext/dlgpdms/dlgpdms.h"

namespace sitesteps {

// The user picks entry `index` of the page's list of definitions.
inline void ChooseDefinition(VCoordinateDPage& page, int index) {
    page.Projections()->SetSelIndex(index);
    page.HandleMessage(owl::WM_COMMAND, owl::MakeParam1(400u, owl::CBN_SELCHANGE),
                       reinterpret_cast<owl::TParam2>(page.Projections()->GetHandle()));
}

// What the user types over a field.
inline void TypeOver(owl::TEdit& edit, const std::string& text) {
    edit.SetText(text);
    dynamic_cast<wxTextCtrl&>(*edit.GetHandle()).MarkDirty();
}

// Latitude and longitude in degrees typed in the first geographic definition.
inline void TypeLatLon(VSiteDlg& editor, double latitude, double longitude) {
    VCoordinateDPage& page = *editor.CoordinatePage();
    const auto& entries = page.Rules().Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == kProjTypeGeographic) {
            ChooseDefinition(page, static_cast<int>(i));
            break;
        }
    auto* latlon = dynamic_cast<VCoordinateLatLonDPage*>(page.Shown());
    ASSERT_NE(latlon, nullptr) << "the user has a geographic definition";
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*latlon));
    latlon->Latitude()->SetAngle(latitude * M_PI / 180);
    latlon->Longitude()->SetAngle(longitude * M_PI / 180);
    for (VDMSDPage* angle : {latlon->Latitude(), latlon->Longitude()})
        TypeOver(*angle->Degrees(), angle->Degrees()->GetText());
}

}  // namespace sitesteps
