#pragma once
// The orbit source over a CorvaleQ data file: the OEM4-style logs only
// (RAWEPHEM, GPSEPHEM, GLOEPHEMERIS, IONUTC, GLOCLOCK), with the GLONASS reference
// times moved by the system time correction tau_c once a GLONASS clock log
// has been taken.

#include "classlib/io/vavuzod/nvavorb.h"

namespace kestrova {

class NCorvaleQOrbitLoader : public NVavUzodOrbitLoader {
public:
    // NXCorvaleQFile when the file is not a CorvaleQ data file, NXOrbitLoader
    // 4 when it holds no ephemeris log.
    explicit NCorvaleQOrbitLoader(const NString& name);

    bool GetIonoModel(NGPSIonoModel* model) override;
    bool GetGPSUTCModel(NGPSUTCModel* model) override;

    bool SetGLOOrbitFromGLOEPHEMERIS(const NGloEphemeris& record, NGLOOrbit& orbit) override;
    // A GLONASS clock log of week 0 and an unusable GLONASS ephemeris (slot
    // outside 1-24 or unhealthy) leave the model as it was.
    bool ReadGLOTimeLog(int code) override;

    // Reads forward to the next IONUTC log: false at the end of the file.
    bool FindIonUtcLog();

private:
    // From the beginning, the IONUTC logs until one gives the models.
    void ScanIonUtc();
};

}  // namespace kestrova
