#pragma once
// The position source over a file of VavUzod-style logs: the OEM3 and OEM4
// position logs in file order, each as a time and a coordinate.

#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/vavuzod/ndatafile.h"

class nGPSLoc;

namespace kestrova {

class NXVavUzodPosReader : public NCException {
public:
    enum : int { kNoPosition = 3, kCannotRead = 5, kBadMode = 6 };
    explicit NXVavUzodPosReader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NVavUzodPosReader : public NPosReader {
public:
    // The 18 position logs, OEM3 then OEM4.
    static bool IsPositionLog(int code);

    // Opens the file; its open error, or NXVavUzodPosReader 3 for a file
    // without a usable position log, passes to the caller.
    explicit NVavUzodPosReader(const NString& name);
    ~NVavUzodPosReader() override;

    bool Read(int mode, NEpochPosition& fix) override;
    virtual void Open(const NString& name);
    bool FindNextPosLog(int mode);

    int typeCode = 0;
    NGPSTime firstTime;

protected:
    // For the subclasses over other data files: nothing is opened.
    explicit NVavUzodPosReader(std::unique_ptr<NVavUzodDataFile> file);
    // Opens the held file, finds the first position, rewinds.
    void OpenFirstPosition(const NString& name);
    // Decodes the current log; null when it gives no usable position.
    std::unique_ptr<nGPSLoc> DecodeCurrent();

    std::unique_ptr<NVavUzodDataFile> file_;
};

}  // namespace kestrova
