/*
 * Turns a unit's number or name into the type and factor that NCUnits holds, by one table whose
 * row order must match the Type enum, since the type is the index.
 */
#include "classlib/units/ncunits.h"

#include "classlib/bufstr/nstring.h"

namespace {
struct Unit {
    const char* name;
    double factor;
};
// The factors as the stored files were written with them.
constexpr Unit kUnits[] = {{"METERS", 1.0}, {"I_FEET", 3.280839895}, {"S_FEET", 3.280833333333}};
}  // namespace

NCUnits::NCUnits(int type)
{
    if (type < 0 || type > 2)
        NC_THROW(NXUnits, NXUnits::kUnknownUnit);
    type_ = type;
    factor_ = kUnits[type].factor;
}

NCUnits::NCUnits(const char* name)
{
    for (int t = 0; t < 3; ++t) {
        // The null check comes before the NString is built, so a null name matches no row and ends
        // in the throw.
        if (name && NString(name) == kUnits[t].name) {
            type_ = t;
            factor_ = kUnits[t].factor;
            return;
        }
    }
    NC_THROW(NXUnits, NXUnits::kUnknownUnit);
}

const char* NCUnits::GetName() const
{
    return kUnits[type_].name;
}
