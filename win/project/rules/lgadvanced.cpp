/*
 * Converts a local grid's parameters to editable texts and back. Show writes shown_ from params_
 * in the current unit, and Read compares the typed texts with shown_ to find the edits; ChangeUnit
 * joins the two.
 */
#include "win/project/rules/lgadvanced.h"

#include "classlib/base/numparse.h"
#include "win/project/rules/coordrules.h"
#include "win/project/rules/pagerules.h"

namespace {

double Unit(double f) { return f == 0 ? 1.0 : f; }

bool Number(const std::string& text, double* value) { return boParseDouble(text.c_str(), value); }

}  // namespace

VLocalGridAdvancedRules::VLocalGridAdvancedRules(const VLocalGridParams& params, double unitFactor)
    : params_(params), unit_(Unit(unitFactor)) {
    Show();
}

// With a unit of 0.3048, a shift of 30.48 m shows as 100.00000 and a scale of 1 as 0.3048000000.
void VLocalGridAdvancedRules::Show() {
    double x = 0, y = 0, h = 0, rotation = 0, scale = 1;
    if (!params_.GetShifts(&x, &y, &h)) x = y = h = 0;
    params_.GetRotationDegrees(&rotation);
    params_.GetScale(&scale);
    shown_.x = sFormatFixed(x / unit_, 5);
    shown_.y = sFormatFixed(y / unit_, 5);
    shown_.h = sFormatFixed(h / unit_, 5);
    shown_.rotation = sFormatFixed(rotation, 12);
    shown_.scale = sFormatFixed(scale * unit_, 10);
}

std::string VLocalGridAdvancedRules::UnitLabel() const { return sLoadUnitLabel(unit_); }

// An unchanged text is not parsed, so rounding in the display cannot alter its parameter.
// Unreadable input keeps the old shift, but sets rotation to 0 and scale to 1.
const VLocalGridParams& VLocalGridAdvancedRules::Read(const Texts& typed) {
    if (typed.x != shown_.x || typed.y != shown_.y || typed.h != shown_.h) {
        double x = 0, y = 0, h = 0;
        params_.GetShifts(&x, &y, &h);
        double v = 0;
        if (typed.x != shown_.x && Number(typed.x, &v)) x = v * unit_;
        if (typed.y != shown_.y && Number(typed.y, &v)) y = v * unit_;
        if (typed.h != shown_.h && Number(typed.h, &v)) h = v * unit_;
        params_.SetShifts(x, y, h);
    }
    if (typed.rotation != shown_.rotation) {
        double degrees = 0;
        if (!Number(typed.rotation, &degrees)) degrees = 0;
        params_.SetRotationDegrees(degrees);
    }
    if (typed.scale != shown_.scale) {
        double scale = 1;
        if (!Number(typed.scale, &scale)) scale = unit_;
        params_.SetScale(scale / unit_);
    }
    return params_;
}

// Read comes first because the typed texts are still in the old unit.
void VLocalGridAdvancedRules::ChangeUnit(double unitFactor, const Texts& typed) {
    const double next = Unit(unitFactor);
    if (next == unit_) return;
    Read(typed);
    unit_ = next;
    Show();
}
