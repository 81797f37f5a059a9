#pragma once
// The controls of the editor's port pages: four pages on which a base sends
// corrections, five on which a rover says what each receiver port is for.

#include <cstdint>
#include <vector>

#include "halvork/core/group.h"
#include "platform/ui/vcl/controls.h"
#include "platform/ui/vcl/listview.h"
#include "platform/ui/vcl/pages.h"

namespace halvork {

// The serial settings controls of COM1 and COM2; the other ports show a note.
struct CommSettingControls {
    vcl::TCheckBox* box = nullptr;
    vcl::TLabel* label = nullptr;
    vcl::TButton* edit = nullptr;
    vcl::TLabel* note = nullptr;
    ComPortSettings* copy = nullptr;  // the window's copy the Edit button changes
    const char* portName = "";
};

struct BaseOutputPage {
    vcl::TTabSheet* sheet = nullptr;
    vcl::TCheckBox* output = nullptr;
    vcl::TComboBox* bluetoothPorts = nullptr;  // the Bluetooth page only
    vcl::TLabel* formatLabel = nullptr;
    vcl::TComboBox* format = nullptr;
    vcl::TLabel* rateLabel = nullptr;
    vcl::TComboBox* rate = nullptr;
    vcl::TCheckBox* dgps = nullptr;
    vcl::TCheckBox* glonass = nullptr;
    vcl::TListView* logs = nullptr;
    std::vector<Log> shown;
    CommSettingControls comm;
    // Covers the page while the configuration is no RTK base.
    vcl::TPanel* inactive = nullptr;
    int8_t portCode = 0;
};

struct RoverPortPage {
    vcl::TTabSheet* sheet = nullptr;
    vcl::TComboBox* use = nullptr;
    vcl::TGroupBox* group = nullptr;
    vcl::TLabel* formatLabel = nullptr;
    vcl::TComboBox* format = nullptr;
    vcl::TLabel* rateLabel = nullptr;
    vcl::TComboBox* rate = nullptr;
    vcl::TListView* logs = nullptr;
    std::vector<Log> shown;
    CommSettingControls comm;
    int8_t portCode = 0;
};

}  // namespace halvork
