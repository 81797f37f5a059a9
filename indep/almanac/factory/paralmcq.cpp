/*
 * Reads CorvaleQ almanac logs, text or binary, into almanac records. Signature gives the byte
 * strings for a quick search, ProbeMasks the two log forms for the base class's Probe, and Convert
 * turns the current entry of a log into either a GPS or a GLONASS record.
 */
#include "indep/almanac/factory/paralmcq.h"

#include <utility>

#include "classlib/base/oemframe.h"
#include "indep/except/pointer.h"
#include "indep/parser/corvaleq/datalogs/cqalm.h"
#include "indep/parser/corvaleq/parcq.h"

VAlmanacCorvaleQParser::VAlmanacCorvaleQParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    SetLogParser(std::make_unique<VLogParserCorvaleQ>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

const VAlmanacSignature& VAlmanacCorvaleQParser::Signature() {
    // "#ALMANACA" text logs, OEM4-style binary ones behind their sync bytes.
    static constexpr char kSync[] = {static_cast<char>(oemframe::kSync0), static_cast<char>(oemframe::kSync1),
                                     static_cast<char>(oemframe::kOem4Sync2)};
    // The sync bytes have no terminating zero, so their length is passed explicitly. Both arrays
    // are static because the signature keeps views of the bytes, not copies.
    static const VAlmanacSignature signature{{"#ALMANACA", std::string_view(kSync, sizeof kSync)}};
    return signature;
}

std::vector<VLogMaskStruct> VAlmanacCorvaleQParser::ProbeMasks() const {
    return {{kCorvaleQLogAlmanac, kCorvaleQKindText}, {kCorvaleQLogAlmanac, kCorvaleQKindBinary}};
}

void VAlmanacCorvaleQParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    const VCorvaleQEntry& entry = VXCheckPtr(dynamic_cast<const VLogDataCorvaleQAlmAbs*>(&log), kXKindBadCast)->Entry();
    const VGlonassAlmanacFields& g = entry.glonass;
    // A zero GLONASS reference week marks a GPS entry, so exactly one of the two parts is
    // converted.
    if (g.referenceWeek == 0) {
        vConvertGpsFields(entry.gps, record);
        return;
    }
    // A GLONASS record: its PRN is its GLONASS number, and of the GPS part
    // only the nominal inclination is set.
    record.PRN = static_cast<uint16_t>(g.number);
    record.i = static_cast<float>(kInclinationOffset);
    // Milliseconds become hundredths of a second, the rest cut off: 1234567 ms gives 123456.
    record.gloReference = GPSTEMPS(static_cast<int16_t>(g.referenceWeek), static_cast<int32_t>(g.referenceTimeMs / 10));
    record.gloSlot = g.slot;
    record.gloNumber = g.number;
    record.frequencyChannel = g.frequencyChannel;
    record.satelliteType = g.satelliteType;
    record.gloHealth = g.health;
    record.tLambda = g.tLambda;
    record.lambda = g.lambda;
    record.deltaI = g.deltaI;
    record.epsilon = g.epsilon;
    record.gloOmega = g.omega;
    record.deltaT = g.deltaT;
    record.deltaTDot = g.deltaTDot;
    record.tau = g.tau;
}
