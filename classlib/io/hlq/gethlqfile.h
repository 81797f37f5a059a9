#pragma once
// The readers over HLQ session files (either layout): the receiver (epochs,
// header, site occupations from the epochs' site names), the orbit loader
// (GPS orbits, ionosphere and UTC models), the type test (44) and the
// factories.

#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/hlq/nhlqfile.h"

namespace kestrova {

class NXGetHLQFile : public NCException {
public:
    explicit NXGetHLQFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NHLQReceiver : public NReceiver {
public:
    // NXReceiver 4 when neither layout takes the file or it holds no
    // observation record.
    explicit NHLQReceiver(const NString& name);

    // Records of a week before the session's are passed over.
    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    NCPTList<NSiteObs>& GetSiteObsList() override;
    NReceiverHeader& GetHeader() override;

private:
    bool ReadBlock(int mode);

    std::unique_ptr<INHLQFile> file_;
    AshtechPackedBlock block_;
    bool sitesBuilt_ = false;
};

class NHLQOrbitLoader : public NOrbitLoader {
public:
    // NXOrbitLoader 4 when neither layout takes the file.
    explicit NHLQOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;

private:
    std::unique_ptr<INHLQFile> file_;
};

bool IsHLQFile(const NString& name);
int GetHLQType(const NString& name);
NReceiver* GetHLQReceiver(const NString& name);
NOrbitLoader* GetHLQOrbitLoader(const NString& name);

}  // namespace kestrova
