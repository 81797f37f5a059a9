#pragma once
// The readers over Ashtech U-files: the receiver (epochs from the packed
// observation records, site occupations from their site names), the orbit
// loader over the ephemeris records, the type test (46) and factories.

#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/ashtech/nufofile.h"

namespace kestrova {

class NXGetUFile : public NCException {
public:
    explicit NXGetUFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NUFOReceiver : public NReceiver {
public:
    // NXReceiver 4 when the file holds no observation record.
    explicit NUFOReceiver(const NString& name);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    NCPTList<NSiteObs>& GetSiteObsList() override;
    NReceiverHeader& GetHeader() override;

private:
    NUFOFile file_;
    AshtechPackedBlock block_;
    bool sitesBuilt_ = false;
};

class NUFOOrbitLoader : public NOrbitLoader {
public:
    // NXOrbitLoader 4 when the file holds no ephemeris record.
    explicit NUFOOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;

private:
    std::unique_ptr<NUFOFile> file_;
    NGPSTime reference_;  // the first epoch's time, for 10-bit weeks
};

bool IsUFOFile(const NString& name);
int GetUFOType(const NString& name);
NReceiver* GetUFOReceiver(const NString& name);
NOrbitLoader* GetUFOOrbitLoader(const NString& name);

}  // namespace kestrova
