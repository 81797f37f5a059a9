#pragma once
// The observation source over a RINEX observation file: epochs in either
// direction, the header summary and the site occupations that the file's
// event flags describe.

#include "classlib/gnss/nmodel.h"
#include "classlib/io/rinex/nrinexobs.h"

namespace kestrova {

class NXRinexRcvr : public NCException {
public:
    enum : int { kCannotOpen = 3, kCannotRead = 4, kBadMode = 5 };
    explicit NXRinexRcvr(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NRinexRcvr : public NReceiver {
public:
    static constexpr int kTypeCode = 19;
    // Set on every satellite when the file's L2 wavelength factor is 2.
    static constexpr int32_t kL2HalfWave = 0x100;

    // NXRinexRcvr 3 when the file cannot be opened; the file's header errors
    // (NXRinexObsFile 5) pass.
    NRinexRcvr(const NString& name, int includeGPS, int includeGLONASS)
        : NRinexRcvr(NCFileSource(name), includeGPS, includeGLONASS)
    {
    }
    NRinexRcvr(const NCFileSource& source, int includeGPS, int includeGLONASS);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    NCPTList<NSiteObs>& GetSiteObsList() override;
    NReceiverHeader& GetHeader() override;

    bool TimeTagsAreGlonass() const { return glonassTime_; }

private:
    void Rewind();
    bool SeekEpoch(int mode);
    void BuildEpoch(const NRinexObsEpoch& in, NReceiverEpoch& out) const;
    void ReadSiteObs();
    // Fills the site from the special records of a new-site event; returns
    // whether they gave its start and end.
    void ReadSpecialRecords(NSiteObs& site, int count, bool& startOpen, bool& endOpen);
    NSiteObs* SiteFromHeader() const;

    NRinexObsFile file_;
    NRinexObsEvent event_;
    bool epochHeaderRead_ = false;
    bool recordsRead_ = false;
    bool includeGps_;
    bool includeGlonass_;
    bool glonassTime_ = false;
    bool sitesBuilt_ = false;
    bool approxFound_ = false;
    NCCoordinate approx_;
};

}  // namespace kestrova
