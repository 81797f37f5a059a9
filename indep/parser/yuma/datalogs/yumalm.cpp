#include "indep/parser/yuma/datalogs/yumalm.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "classlib/bufstr/nstring.h"
#include "indep/except/vxbase.h"
#include "indep/parser/parlogab/txtscan.h"
#include "indep/parser/yuma/paryuma.h"

namespace {

// The text after the ":" of the first field line that one of the labels
// opens (tried in order); empty when none is there. A label counts only as a
// whole field name: "WEEK" in the title "WEEK 100 ALMANAC FOR ..." or in
// "RIGHT ASCEN AT WEEK(RAD):" is no week field.
std::string_view FieldText(std::string_view text, std::initializer_list<std::string_view> labels) {
    for (std::string_view label : labels) {
        for (size_t at = text.find(label); at != std::string_view::npos; at = text.find(label, at + 1)) {
            if (at > 0 && text[at - 1] != ' ')
                continue;
            const size_t colon = text.find_first_not_of(' ', at + label.size());
            if (colon != std::string_view::npos && text[colon] == ':')
                return text.substr(colon + 1);
        }
    }
    return {};
}

bool boReadDouble(std::string_view text, std::initializer_list<std::string_view> labels, double& value) {
    VTextScanner s(FieldText(text, labels));
    return s.Double(value);
}

bool boReadLong(std::string_view text, std::initializer_list<std::string_view> labels, int32_t& value) {
    VTextScanner s(FieldText(text, labels));
    long v = 0;
    if (!s.Long(v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

VLogDataYumaAlmAbs::VLogDataYumaAlmAbs(int kind) : VLogData(kYumaFamily, kind, kYumaLogAlmanac) {}

VLogDataYumaGPSAlm::VLogDataYumaGPSAlm(int kind, const char* record, int length) : VLogDataYumaAlmAbs(kind) {
    if (kind != kYumaKind)
        vThrowAssert(__FILE__, __LINE__);
    NString normal(record, length > 0 ? length - 1 : 0);
    normal.Normalize();
    const std::string_view t(normal.Chars());
    VGpsAlmanacFields& f = fields_;
    double sqrtA = 0;
    const bool ok = boReadLong(t, {"ID"}, f.PRN) && boReadLong(t, {"HEALTH"}, f.health) &&
                    boReadDouble(t, {"ECCENTRICITY"}, f.e) &&
                    boReadDouble(t, {"TIME OF APPLICABILITY(S)"}, f.toa) &&
                    boReadDouble(t, {"ORBITAL INCLINATION(RAD)"}, f.inclination) &&
                    boReadDouble(t, {"RATE OF RIGHT ASCEN(R/S)"}, f.OmegaDot) &&
                    boReadDouble(t, {"SQRT(A) (M 1/2)", "SQRT(A) (M^1/2)"}, sqrtA) &&
                    boReadDouble(t, {"RIGHT ASCEN AT WEEK(RAD)", "RIGHT ASCEN AT TOA(RAD)"}, f.Omega0) &&
                    boReadDouble(t, {"ARGUMENT OF PERIGEE(RAD)"}, f.omega) &&
                    boReadDouble(t, {"MEAN ANOM(RAD)"}, f.M0) && boReadDouble(t, {"AF0(S)"}, f.af0) &&
                    boReadDouble(t, {"AF1(S/S)"}, f.af1) && boReadLong(t, {"WEEK"}, f.week);
    f.A = sqrtA * sqrtA;
    // The week stays as written (10 bits in most files); the almanac factory
    // takes it in the right 1024-week era.
    if (!ok || !boAlmanacInRange(f, VAlmanacBounds{}))
        throw VXLogData(kYumaLogAlmanac, kind, kYumaFamily);
}

std::unique_ptr<VLogData> vCreateYumaGPSAlm(int kind, const char* record, int length) {
    return std::make_unique<VLogDataYumaGPSAlm>(kind, record, length);
}
