#pragma once
// The local grid's parameters typed directly (the Advanced dialog): shifts
// and scale shown in the unit of the based-on definition, rotation in
// degrees. Only edits the user changed are read back, so switching the
// based-on definition changes how the parameters read, not what they are.

#include <string>

#include "indep/project/localgrd/lgrid.h"

class VLocalGridAdvancedRules {
public:
    // unitFactor: the based-on definition's unit (metres per unit); 0 counts as 1.
    VLocalGridAdvancedRules(const VLocalGridParams& params, double unitFactor);

    // Texts of the edits: 101-103 shifts x, y, h; 108 rotation (degrees); 107 scale.
    struct Texts {
        std::string x, y, h, rotation, scale;
    };
    const Texts& Shown() const { return shown_; }
    std::string UnitLabel() const;
    // The based-on definition changed: reads what was typed, then shows the
    // same parameters in the new unit.
    void ChangeUnit(double unitFactor, const Texts& typed);
    // OK: the typed texts into the parameters.
    const VLocalGridParams& Read(const Texts& typed);
    const VLocalGridParams& Params() const { return params_; }

private:
    void Show();
    VLocalGridParams params_;
    double unit_;
    Texts shown_;
};
