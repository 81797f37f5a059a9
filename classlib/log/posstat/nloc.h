#pragma once
// Bases of the position-log decoders: the position with its undulation and
// datum (nLoc), and the values GPS position logs share (nGPSLoc).

#include "classlib/log/ntlog.h"
#include "classlib/position/nccoords.h"

// Sets the log time from a week counted modulo 1024; a refused time is
// reported on the seconds field ("time") and the log time kept.
void nSetLogTime(nTLog& log, nDataMsg& msg, int week, double seconds, int secondsField);

class nLoc : public virtual nTLog, public virtual nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }

    // The log's position; geographic standard deviations are north, east
    // and up in metres.
    NCCoordinate position;
    double undulation = 0.0;
    int datumId = 0;

protected:
    // The fixed geoid with the log's undulation as the coordinate's separation.
    void SetFixedGeoid(double undulation);
    // Reports v outside [low, high] with the amount it lies beyond.
    void CheckBound(nDataMsg& msg, int field, const char* name, double v, double low, double high);
    // The geographic checks of a position log: latitude, longitude, height,
    // undulation, datum and the three standard deviations, fields first..first+7.
    void CheckGeographic(nDataMsg& msg, int firstField, double undulationLow,
                         double undulationHigh, int datumHigh, bool checkHeight = true);
    void SetLogTime(nDataMsg& msg, int week, double seconds, int secondsField)
    {
        nSetLogTime(*this, msg, week, seconds, secondsField);
    }
};

class nGPSLoc : public nLoc, public nSolnSt {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }

    // The bound checks of a position log run only on a computed solution.
    bool SolutionComputed() const { return nSolnSt::value == 0; }

    double differentialLag = 0.0;
    int satelliteCount = 0;
    int stationId = 0;
};
