#pragma once
// The readers over QNT session files: the receiver (L1 code and phase
// epochs, the session's occupations), the orbit loader (GPS orbits,
// ionosphere and UTC models), the type test (45) and the factories.

#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/qnt/nqntfile.h"

namespace kestrova {

class NXGetQNTFile : public NCException {
public:
    explicit NXGetQNTFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NQNTReceiver : public NReceiver {
public:
    // NXReceiver 4 when the file is no QNT file or holds no epoch.
    explicit NQNTReceiver(const NString& name);

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    NCPTList<NSiteObs>& GetSiteObsList() override;
    NReceiverHeader& GetHeader() override;

    static void MakeEpoch(const QNTPhase& record, NReceiverEpoch& epoch);

private:
    std::unique_ptr<NQNTVXFile> file_;
};

class NQNTOrbitLoader : public NOrbitLoader {
public:
    // NXOrbitLoader 4 when the file is no QNT file.
    explicit NQNTOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;

    // False (orbit untouched up to the first failing check) for a record
    // the conversion must not use.
    static bool MakeOrbit(const QNTEphemeris& eph, NGPSOrbit& orbit, int week);

private:
    std::unique_ptr<NQNTVXFile> file_;
    int fileWeek_ = 0;     // of the first epoch
    int runningWeek_ = 0;  // moved on where the record times step back
    int32_t lastTime_ = -1;
};

bool IsQNTFile(const NString& name);
int GetQNTType(const NString& name);
NReceiver* GetQNTReceiver(const NString& name);
NOrbitLoader* GetQNTOrbitLoader(const NString& name);

}  // namespace kestrova
