#include "indep/almanac/factory/paralmab.h"

#include <cmath>

#include "indep/except/vxbase.h"
#include "indep/parser/parlogab/almcheck.h"

VAlmanacAbstractParser::VAlmanacAbstractParser(const char* path) {
    if (path == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    stream_ = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!stream_->good())
        throw VXAlmanacParser(VXAlmanacParser::kCannotOpen);
}

VAlmanacAbstractParser::~VAlmanacAbstractParser() = default;

bool VAlmanacAbstractParser::Probe() {
    VLogParserAbstract& parser = LogParser();
    const int64_t start = parser.Tell();
    for (const VLogMaskStruct& mask : ProbeMasks())
        parser.AddMask(mask);
    std::unique_ptr<VLogData> found = parser.GetNextLog();
    if (!found)
        return false;
    parser.ClearMasks();
    parser.AddMask({static_cast<uint32_t>(found->GetLogType()), static_cast<uint32_t>(found->GetKind())});
    // Read again from where the probe started.
    std::istream* stream = parser.GetStream();
    stream->clear();
    stream->seekg(start);
    parser.SetStream(stream, 0);
    current_.reset();
    return true;
}

std::unique_ptr<VAlmanacStruct> VAlmanacAbstractParser::Next() {
    if (!current_ || !current_->Next())
        current_ = LogParser().GetNextLog();
    if (!current_)
        return nullptr;
    auto record = std::make_unique<VAlmanacStruct>();
    Convert(*current_, *record);
    return record;
}

void vConvertGpsFields(const VGpsAlmanacFields& f, VAlmanacStruct& r) {
    r.PRN = static_cast<uint16_t>(f.PRN);
    r.health = static_cast<int16_t>(f.health);
    r.reference = GPSTEMPS(static_cast<int16_t>(f.week), static_cast<int32_t>(f.toa * 100));
    r.e = static_cast<float>(f.e);
    r.i = static_cast<float>(f.inclination);
    r.OmegaDot = static_cast<float>(f.OmegaDot);
    r.sqrtA = static_cast<float>(std::sqrt(f.A));
    r.Omega0 = static_cast<float>(f.Omega0);
    r.omega = static_cast<float>(f.omega);
    r.M0 = static_cast<float>(f.M0);
    r.af0 = static_cast<float>(f.af0);
    r.af1 = static_cast<float>(f.af1);
}
