/*
 * Reads orbits from a CorvaleQ file through the shared loader and adds two behaviours. A request
 * for an ionosphere or UTC model not yet held first scans the file from its beginning, then the
 * base class answers. GLONASS logs are checked before the base class takes them, and the clock
 * correction held at that moment shifts each GLONASS orbit as it is built.
 */
#include "classlib/io/corvaleq/ncorvaleqorb.h"

#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/log/obsnav/nlogoem4eph.h"

namespace kestrova {

namespace {

bool isIonUtc(int c) { return c == 468 || c == 469; }

}  // namespace

NCorvaleQOrbitLoader::NCorvaleQOrbitLoader(const NString& name)
    : NVavUzodOrbitLoader(std::make_unique<NCorvaleQFile>(name), kOem4Logs)
{
    noOrbitModule_ = "classlib/io/corvaleqorbit";
    noGpsOrbitLine_ = 264;
    noGloOrbitLine_ = 288;
    singleSystemFailsAsCode4_ = true;
    Start();
}

bool NCorvaleQOrbitLoader::FindIonUtcLog()
{
    try {
        while (file_->ReadNext() == NVavUzodDataFile::kMessage)
            if (isIonUtc(static_cast<int>(file_->GetLogCode())))
                return true;
    } catch (const NXFile&) {
        throw NXOrbitLoader(4);
    }
    return false;
}

void NCorvaleQOrbitLoader::ScanIonUtc()
{
    try {
        file_->Rewind();
    } catch (const NXFile&) {
        throw NXOrbitLoader(4);
    }
    // The loop ends on hasIono alone, for a UTC request too. The file stays where the scan
    // stopped.
    while (!hasIono && FindIonUtcLog())
        ReadIonUtcLog();
}

bool NCorvaleQOrbitLoader::GetIonoModel(NGPSIonoModel* model)
{
    if (model && !hasIono)
        ScanIonUtc();
    return NOrbitLoader::GetIonoModel(model);
}

bool NCorvaleQOrbitLoader::GetGPSUTCModel(NGPSUTCModel* model)
{
    if (model && !hasGpsUtc)
        ScanIonUtc();
    return NOrbitLoader::GetGPSUTCModel(model);
}

bool NCorvaleQOrbitLoader::SetGLOOrbitFromGLOEPHEMERIS(const NGloEphemeris& record, NGLOOrbit& orbit)
{
    if (!NVavUzodOrbitLoader::SetGLOOrbitFromGLOEPHEMERIS(record, orbit))
        return false;
    // All four times move together, so the validity span keeps its place around the reference
    // time: a tauC of 1.5e-5 moves each back 15 microseconds.
    const double shift = -gloUtc.tauC;
    orbit.referenceTime = orbit.referenceTime + shift;
    orbit.clockTime = orbit.clockTime + shift;
    orbit.validity.begin = orbit.validity.begin + shift;
    orbit.validity.end = orbit.validity.end + shift;
    return true;
}

bool NCorvaleQOrbitLoader::ReadGLOTimeLog(int code)
{
    try {
        // Decoded here only to judge the log, as the base class is handed just the code. Slots 0
        // and 25 are refused, 1 and 24 pass if healthy.
        if (code == 528 || code == 529) {
            nLogGLOCLOCK clock;
            file_->Decode(clock);
            if (clock.GetStatus() != N_DECODED || clock.current.GetGPSWeek() == 0)
                return false;
        } else if (code == 530 || code == 531) {
            nLogGLOEPHEMERIS glo;
            file_->Decode(glo);
            if (glo.GetStatus() != N_DECODED || glo.record.slot < 1 || glo.record.slot > 24 ||
                glo.record.health != 0)
                return false;
        }
    } catch (const nExcept&) {
        return false;
    }
    return NVavUzodOrbitLoader::ReadGLOTimeLog(code);
}

}  // namespace kestrova
