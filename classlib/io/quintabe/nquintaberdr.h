#pragma once
// The readers over a data-logger file: the receiver (epochs from the RGE
// logs, header from the HDR and GRP logs, the chained sites), the orbit
// loader over its OEM3-style ephemeris and model logs, and the position
// reader.

#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/vavuzod/nvavpos.h"
#include "classlib/io/vavuzod/nvavrcvr.h"

namespace kestrova {

class NXPDCPosReader : public NCException {
public:
    enum : int { kCannotOpen = 3 };
    explicit NXPDCPosReader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NQuintabeRcvr : public NVavUzodRcvr {
public:
    // NXQuintabeFile when the file is not a readable data-logger file,
    // NXReceiver 3 when it cannot be read, 4 or 5 without RGE epochs.
    NQuintabeRcvr(const NString& name, int optionA, int optionB)
        : NQuintabeRcvr(NCFileSource(name), optionA, optionB)
    {
    }
    NQuintabeRcvr(const NCFileSource& source, int optionA, int optionB);
    void Open(const NString& name) override { Open(NCFileSource(name)); }
    void Open(const NCFileSource& source);

private:
    void ReadHeaderLogs();
};

class NQuintabeOrbitLoader : public NVavUzodOrbitLoader {
public:
    // NXQuintabeFile when the file is not a readable data-logger file,
    // NXOrbitLoader 4 without a REP or GEP log. No GLONASS time model.
    explicit NQuintabeOrbitLoader(const NString& name) : NQuintabeOrbitLoader(NCFileSource(name)) {}
    explicit NQuintabeOrbitLoader(const NCFileSource& source);
    // No log of the file holds one: nothing is read, the orbit walk goes on.
    bool GetGLOUTCModel(NGLOUTCModel* model) override { return NOrbitLoader::GetGLOUTCModel(model); }
};

class NPDCPosReader : public NVavUzodPosReader {
public:
    explicit NPDCPosReader(const NString& name) : NPDCPosReader(NCFileSource(name)) {}
    explicit NPDCPosReader(const NCFileSource& source);
    void Open(const NString& name) override;
};

}  // namespace kestrova
