#pragma once
// The observation and position sources over a CorvaleQ data file: epochs
// from the RANGEA, RANGEB and RANGECMPB logs as from a plain log file, the
// header from the logs the FILEHDR points to, and the file's sites.

#include "classlib/io/vavuzod/nvavpos.h"
#include "classlib/io/vavuzod/nvavrcvr.h"

namespace kestrova {

class NCorvaleQFile;

class NXCorvaleQPosReader : public NCException {
public:
    enum : int { kCannotOpen = 3 };
    explicit NXCorvaleQPosReader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NCorvaleQRcvr : public NVavUzodRcvr {
public:
    // NXCorvaleQFile when the file is not a CorvaleQ data file, NXReceiver 3
    // when it cannot be read, 4 or 5 without a usable observation log.
    NCorvaleQRcvr(const NString& name, int optionA, int optionB);
    void Open(const NString& name) override;
    // The first epoch at or after `wanted` and not after `limit`, found by
    // interpolating the file offset over the header's span. The epoch loop
    // starts again with kReadFirst afterwards.
    bool FindEpoch(const NGPSTime& wanted, const NGPSTime& limit, NReceiverEpoch& epoch) override;

private:
    NCorvaleQFile& File();
    void BuildHeader();
    // The chain when its head lies inside the file, else every site
    // definition of the file (a file cut short).
    void LoadSites();
    // Positions the file on the log at a FILEHDR offset; false when that is
    // not one of the two codes.
    bool LogAt(uint32_t offset, int ascii, int binary);
};

class NCorvaleQPosReader : public NVavUzodPosReader {
public:
    explicit NCorvaleQPosReader(const NString& name);
    void Open(const NString& name) override;
};

}  // namespace kestrova
