#pragma once
// The controls of the editor's "RTK Base" page: whether the receiver is a
// base, its known position or averaging time, and its broadcast station id.

#include "platform/ui/vcl/controls.h"
#include "platform/ui/vcl/pages.h"

namespace halvork {

struct RtkBasePage {
    vcl::TTabSheet* sheet = nullptr;
    vcl::TCheckBox* configure = nullptr;
    vcl::TRadioButton* fixedKnown = nullptr;
    vcl::TRadioButton* fixedAverage = nullptr;
    // "WGS84 known position"
    vcl::TGroupBox* knownGroup = nullptr;
    vcl::TLabel* latLabel = nullptr;
    vcl::TEdit* latDegrees = nullptr;
    vcl::TEdit* latMinutes = nullptr;
    vcl::TEdit* latSeconds = nullptr;
    vcl::TComboBox* northing = nullptr;
    vcl::TLabel* lonLabel = nullptr;
    vcl::TEdit* lonDegrees = nullptr;
    vcl::TEdit* lonMinutes = nullptr;
    vcl::TEdit* lonSeconds = nullptr;
    vcl::TComboBox* easting = nullptr;
    vcl::TLabel* heightLabel = nullptr;
    vcl::TEdit* ellHeight = nullptr;
    // "Averaged position"
    vcl::TGroupBox* averageGroup = nullptr;
    vcl::TLabel* avgTimeLabel = nullptr;
    vcl::TComboBox* avgTime = nullptr;
    // "RTK base ID"
    vcl::TRadioButton* defaultId = nullptr;
    vcl::TRadioButton* specifyId = nullptr;
    vcl::TLabel* formatLabel = nullptr;
    vcl::TComboBox* txFormat = nullptr;
    vcl::TLabel* idLabel = nullptr;
    vcl::TEdit* id = nullptr;
    vcl::TLabel* note = nullptr;
};

}  // namespace halvork
