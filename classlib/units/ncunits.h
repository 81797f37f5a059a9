#pragma once
// Length units of the conversion library: metres, international feet and US
// survey feet, each with its factor in units per metre.

#include <cstdint>

#include "classlib/base/ncexception.h"

class NXUnits : public NCException {
public:
    enum : int { kUnknownUnit = 1275 };
    using NCException::NCException;
};

class NCUnits {
public:
    enum Type : int32_t { METERS = 0, I_FEET = 1, S_FEET = 2 };

    NCUnits() = default;
    // NXUnits 1275 for a type other than 0, 1, 2.
    explicit NCUnits(int type);
    // "METERS", "I_FEET" or "S_FEET", compared by the string library's case
    // rule; NXUnits 1275 for any other name.
    explicit NCUnits(const char* name);

    int32_t GetType() const { return type_; }
    // Units per metre.
    double GetFactor() const { return factor_; }
    const char* GetName() const;

private:
    int32_t type_ = METERS;
    double factor_ = 1.0;
};
