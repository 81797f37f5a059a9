#pragma once
// One receiver data file to a RINEX 2.11 observation file and RINEX 2.10 GPS
// and GLONASS navigation files. The input is read twice: the first pass
// gathers what the observation header needs, the second writes the epochs
// with event records where the antenna starts or ends a site occupation.
//
// Every output is written beside its name. Only when the whole conversion
// went through are they put in place, one rename each, the observation file
// last: a failure, a cancel or a kill before that leaves every earlier output
// as it was. Each output is always one whole file, old or new.

#include <map>
#include <memory>
#include <string>

#include "classlib/io/dispatch/ncgetfile.h"
#include "kestrova/convert/obsheader.h"
#include "kestrova/convert/progress.h"
#include "kestrova/convert/records.h"
#include "kestrova/convert/rinextext.h"

namespace kestrova {

struct ConversionCounts {
    long observations = 0;  // epochs written
    long gpsOrbits = 0;     // navigation records written
    long gloOrbits = 0;
    // GPS orbits of a source that cannot hold OmegaDot and IDOT (native
    // orbit files): left out of the navigation file, since their positions
    // are kilometres off within their window.
    long gpsOrbitsLeftOut = 0;
};

class PRinexConverter {
public:
    explicit PRinexConverter(const PKestrovaProgramID& id) : programId_(id) {}

    // `receiver` is the input's receiver when the caller built it already
    // (as GetReceiver(obsInput, 1, 1, 0) does); null to build it here.
    ConvertResult Convert(const PKestrovaOptions& opt, const ConversionFileNames& files,
                          ConversionCounts& counts, PProgressBarAbstract* progress,
                          std::unique_ptr<NReceiver> receiver = nullptr);
    // Convert for names HasNameConflict has just found free of conflicts:
    // each name's lookup asks the file system several times.
    ConvertResult ConvertNamesChecked(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                      ConversionCounts& counts, PProgressBarAbstract* progress,
                                      std::unique_ptr<NReceiver> receiver = nullptr);
    ConvertResult Status() const { return status_; }
    // After kDiskFull or kWriteFailed: the output that could not be written
    // and errno of the failure.
    const std::string& FailedOutput() const { return failedOutput_; }
    int WriteError() const { return writeError_; }

    // The first occupation's position, else the first fix of the input's
    // position source; earth-centred metres, all zero when none.
    static void FindApproxPosition(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                   double position[3]);

    // False (and status 5) when the folder of `path` has no free space.
    bool CheckDiskSpace(const std::string& path);

private:
    ConvertResult ConvertObservations(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                      RinexHeaderInfo& info, ConversionCounts& counts,
                                      PProgressBarAbstract* progress, std::unique_ptr<NReceiver> receiver,
                                      RinexTextFile& obs);
    NOrbitLoader* OrbitLoader(const ConversionFileNames& files);
    bool ConvertGPSNav(const ConversionFileNames& files, RinexHeaderInfo& info, long& count, RinexTextFile& nav);
    bool ConvertGLONASSNav(const ConversionFileNames& files, RinexHeaderInfo& info, long& count,
                           RinexTextFile& nav);
    // kDiskFull or kWriteFailed for a file that lost a write.
    ConvertResult WriteFailure(const RinexTextFile& file);
    ConvertResult Fail(ConvertResult r) { return status_ = r; }

    PKestrovaProgramID programId_;
    ConvertResult status_ = kConverted;
    long gpsOrbitsLeftOut_ = 0;
    std::string failedOutput_;
    int writeError_ = 0;
    // The GPS and GLONASS passes read one input: its type tests run once.
    OrbitSourceKind orbitKind_;
};

// The epoch search of the first pass: the interval between epochs that lies
// on a grid of itself and is at most a second or a whole number of seconds,
// the most common such one (the longer of two as common), and the epoch
// where the first such grid starts. One odd epoch at x.5 s in a 1 Hz file
// leaves the interval at 1 s.
class IntervalSearch {
public:
    void Add(const NGPSTime& t);
    bool Found() const { return found_; }
    double Interval() const;
    // The first epoch on the grid, else the first epoch read.
    const NGPSTime& FirstEpoch() const { return found_ ? gridStart_ : first_; }
    const NGPSTime& LastEpoch() const { return previous_; }
    long Count() const { return count_; }

private:
    // How often each interval was met, by milliseconds.
    std::map<int64_t, long> intervals_;
    bool found_ = false;
    long count_ = 0;
    NGPSTime first_;
    NGPSTime previous_;
    NGPSTime gridStart_;
};

}  // namespace kestrova
