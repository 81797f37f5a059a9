#pragma once
// The readers over Trimble .DAT files: the receiver (observation records of
// type 17, the week of the first ephemeris record, sites from the station,
// occupation and site text records), the orbit loader (ephemeris records
// of type 21, ionosphere and UTC records of type 15), the type tests (30,
// 31) and the factories.

#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/trimble/ntrimbledat.h"

namespace kestrova {

// A site occupation read from a .DAT file.
class NTrimbleSiteObs : public NSiteObs {};

class NTrimbleDATReceiver : public NReceiver {
public:
    static constexpr int kMaxSatellites = 12;

    // NXReceiver 4 when the file is no .DAT file or holds no observation
    // and ephemeris record.
    explicit NTrimbleDATReceiver(const NString& name);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override { return static_cast<int32_t>(file_.GetPosition()); }
    NCPTList<NSiteObs>& GetSiteObsList() override;
    NReceiverHeader& GetHeader() override;

    // An observation record's body; false when its count or blocks do not
    // fit the body.
    bool DecodeObsRecord(const unsigned char* body, int length, NReceiverEpoch& epoch) const;

private:
    NTrimbleDATIO file_;
    bool sitesBuilt_ = false;
};

class NTrimbleGPSOrbitLoader : public NOrbitLoader {
public:
    // NXOrbitLoader 4 when the file holds no ephemeris record.
    explicit NTrimbleGPSOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;

    // False for a record the conversion must not use.
    static bool ConvertEphemeris(const unsigned char* body, NGPSOrbit& orbit);

private:
    NTrimbleDATIO file_;
    int referenceWeek_ = 0;
};

bool IsTrimbleObsFile(const NString& name);
bool IsTrimbleOrbitFile(const NString& name);
int GetTrimbleReceiverType(const NString& name);
int GetTrimbleOrbitType(const NString& name);
NReceiver* GetTrimbleReceiver(const NString& name);
NOrbitLoader* GetTrimbleOrbitLoader(const NString& name);

}  // namespace kestrova
