/*
 * Builds a receiver over a native observation file. The constructor sets the accepted log codes
 * before Open attaches the file, and ReadObsFileHeader then copies its header values and site
 * count. The file must be attached first, because DataFile() is cast unchecked to NKelvaneObsFile.
 */
#include "classlib/io/native/nkvrcvr.h"

#include "classlib/io/native/nkvfile.h"

namespace kestrova {

NKelvaneRcvr::NKelvaneRcvr(const NString& name) : NVavUzodRcvr(1, 1)
{
    ClearAcceptedLogs();
    for (int code : {65, 158, 159, 160, 189, 190, 191})
        AddAcceptedLog(code);
    try {
        NKelvaneRcvr::Open(name);
    } catch (...) {
        // Whatever the error, the data file is dropped before the caller sees it.
        DropDataFile();
        throw;
    }
}

void NKelvaneRcvr::Open(const NString& name)
{
    try {
        SetDataFile(std::make_unique<NKelvaneObsFile>(name, NCFile::ModeOf(std::ios::in)));
        ReadObsFileHeader();
        Restart();
    } catch (const NXFile&) {
        // Only NXFile is translated; header, site and memory errors keep their own type.
        throw NXReceiver(NXReceiver::kCannotOpen);
    }
    typeCode = 23;
}

void NKelvaneRcvr::ReadObsFileHeader()
{
    LoadHeader();
    const NKVObsFileHeader& h = static_cast<NKelvaneObsFile*>(DataFile())->obsHeader;
    header.antennaHeight = h.antennaHeight;
    header.text1 = h.textA;
    header.text2 = h.textB;
    LoadSiteList();
    header.occupations = siteList.Count();
    FillHeader();
}

}  // namespace kestrova
