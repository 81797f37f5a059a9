#pragma once
// Zeiss recordings: an observation file (".MES": measurement, position and
// ephemeris logs) and beside it a station file (".STN": station and
// configuration logs). Type tests, factories, the orbit loader and the
// receiver with the station file's sites.

#include <filesystem>
#include <memory>

#include "classlib/io/vavuzod/nvavrcvr.h"

namespace kestrova {

bool IsZeissObsFile(const NString& name);
bool IsZeissOrbitFile(const NString& name);
// 39, respectively 40, else 0.
int GetZeissReceiverType(const NString& name);
int GetZeissOrbitType(const NString& name);
NReceiver* GetZeissReceiver(const NString& name);
NOrbitLoader* GetZeissOrbitLoader(const NString& name);
// The loader of a file the type test already recognised.
NOrbitLoader* MakeZeissOrbitLoader(const NString& name);

// The station file beside an observation file: the same name ending in
// ".STN", whatever the case of its letters; empty when the name does not
// end in ".MES" or no such file is there.
std::filesystem::path FindStationFile(const std::filesystem::path& observations);

class NZeissOrbitLoader : public NOrbitLoader {
public:
    // NXOrbitLoader 3 when the file holds no ZEPHB log.
    explicit NZeissOrbitLoader(const NString& name);
    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;
    bool FindEphemerisLog(int mode);

private:
    std::unique_ptr<NVavUzodDataFile> file_;
};

class NZeissRcvr : public NVavUzodRcvr {
public:
    explicit NZeissRcvr(const NString& name);
    void Open(const NString& name) override;
    void ReadStationFile();
    void ReadSitePositions();

private:
    NString name_;
};

}  // namespace kestrova
