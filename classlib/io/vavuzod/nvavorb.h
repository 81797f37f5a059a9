#pragma once
// The orbit source over a file of VavUzod-style logs: GPS orbits from the
// REP, RAWEPHEM and GPSEPHEM logs, GLONASS orbits from the GEP and GLOEPHEMERIS logs,
// one per call in file order, and the ionosphere, GPS-UTC and GLONASS time
// models of the ION, UTC, RAS, IONUTC, GLOCLOCK and GLONASS ephemeris logs.

#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/vavuzod/ndatafile.h"
#include "classlib/log/ntime.h"

class NEphemData;
class nGloEphData;
class nLogREP;
class NLogRAWEPHEM;
struct NGloEphemeris;

namespace kestrova {

// A GPS orbit from decoded subframes 1-3: PRN 1-32, matching issues of
// data, unhealthy ones with their health; the clock dated by toc; valid from
// 2 hours before to 4 hours after toe.
bool SetGPSOrbitFromSubframes(const NEphemData& decoder, int prn, NGPSOrbit& orbit);

class NVavUzodOrbitLoader : public NOrbitLoader {
public:
    // Opens the file and passes the models before the first ephemeris log
    // (NXOrbitLoader 4 when there is none).
    explicit NVavUzodOrbitLoader(const NString& name);
    ~NVavUzodOrbitLoader() override;

    NOrbit* GetOrbit(int mode) override;
    NGPSOrbit* GetGPSOrbit(int mode) override;
    NGLOOrbit* GetGLOOrbit(int mode) override;
    bool GetIonoModel(NGPSIonoModel* model) override;
    bool GetGPSUTCModel(NGPSUTCModel* model) override;
    bool GetGLOUTCModel(NGLOUTCModel* model) override;

    // The search every request shares: true with an ephemeris log current.
    bool FindEphemerisLog(int mode);
    // The PRN of a REP log is the decoder's result; a RAWEPHEM log has a field.
    bool SetGPSOrbitFromREP(const nLogREP& decoder, int prn, NGPSOrbit& orbit);
    bool SetGPSOrbitFromRAWEPHEM(const NLogRAWEPHEM& decoder, NGPSOrbit& orbit);
    bool SetGLOOrbitFromGEP(const nGloEphData& decoder, NGLOOrbit& orbit);
    virtual bool SetGLOOrbitFromGLOEPHEMERIS(const NGloEphemeris& record, NGLOOrbit& orbit);
    bool ReadIonoLog(int code);
    bool ReadUTCLog(int code);
    virtual bool ReadGLOTimeLog(int code);
    bool ReadIonUtcLog();

protected:
    // Which of a file's logs a loader reads: the OEM3-style ones (REP, GEP,
    // ION, UTC, RAS), the OEM4-style ones (RAWEPHEM, GPSEPHEM, GLOEPHEMERIS,
    // GLORAWEPHEM, IONUTC, GLOCLOCK), or both.
    enum LogStyles { kOem3Logs = 1, kOem4Logs = 2, kAllLogs = 3 };
    // For the loaders over other data files, with the file opened: Start()
    // then runs the first search.
    NVavUzodOrbitLoader(std::unique_ptr<NVavUzodDataFile> file, int styles);
    // The first search (the models before the first ephemeris log; NXOrbitLoader
    // 4 without one), then the rewind; NXFile becomes NXOrbitLoader 3.
    void Start();
    bool Reads(int code) const;

    enum Systems { kGps = 1, kGlonass = 2, kBoth = 3 };
    NOrbit* NextOrbit(int mode, int systems);
    // An orbit that cannot be allocated: NXOrbitLoader 4 in GetGLOOrbit,
    // elsewhere NCException 0 naming the module and line below (this
    // file's own position when no module is set).
    [[noreturn]] void OrbitNotAllocated(int systems, bool glonass) const;
    NOrbit* SingleSystemOrbit(int mode, int systems);
    // The ionosphere and GPS-UTC models still missing, in one pass.
    void ScanForGpsModels();
    // A week below 1024 is a 10-bit week: resolved against the last time met.
    int FullWeek(int week, double seconds);

    std::unique_ptr<NVavUzodDataFile> file_;
    int styles_ = kAllLogs;
    nTime lastTime_;
    // A model a whole pass did not find is not searched for again.
    bool ionoSearched_ = false;
    bool utcSearched_ = false;
    const char* noOrbitModule_ = nullptr;
    int noGpsOrbitLine_ = 0;
    int noGloOrbitLine_ = 0;
    // GetGPSOrbit and GetGLOOrbit raise NXOrbitLoader 4 whatever went wrong.
    bool singleSystemFailsAsCode4_ = false;
};

}  // namespace kestrova
