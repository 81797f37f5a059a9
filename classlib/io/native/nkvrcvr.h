#pragma once
// The observation source over a native observation file: epochs as from a
// plain log file (range and native observation logs only), the header's
// antenna height and texts, and the file's chain of site records.

#include "classlib/io/vavuzod/nvavrcvr.h"

namespace kestrova {

class NKelvaneRcvr : public NVavUzodRcvr {
public:
    explicit NKelvaneRcvr(const NString& name);
    void Open(const NString& name) override;

private:
    void ReadObsFileHeader();
};

}  // namespace kestrova
