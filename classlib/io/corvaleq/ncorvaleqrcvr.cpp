/*
 * Presents a CorvaleQ file as a source of epochs, header and sites, and separately as a source of
 * positions. Opening the receiver installs the data file, fills the header by jumping to the logs
 * the FILEHDR names, lists the sites and rewinds before epoch reading restarts. These jumps and
 * the epoch reader share one file position.
 */
#include "classlib/io/corvaleq/ncorvaleqrcvr.h"

#include <algorithm>
#include <cmath>

#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/log/posstat/nlogtime.h"

namespace kestrova {

NCorvaleQRcvr::NCorvaleQRcvr(const NString& name, int optionA, int optionB)
    : NVavUzodRcvr(optionA, optionB)
{
    ClearAcceptedLogs();
    for (int code : {386, 387, 391})
        AddAcceptedLog(code);
    try {
        NCorvaleQRcvr::Open(name);
    } catch (...) {
        DropDataFile();
        throw;
    }
}

// The unchecked cast relies on Open installing an NCorvaleQFile.
NCorvaleQFile& NCorvaleQRcvr::File() { return static_cast<NCorvaleQFile&>(*DataFile()); }

void NCorvaleQRcvr::Open(const NString& name)
{
    try {
        SetDataFile(std::make_unique<NCorvaleQFile>(name));
        BuildHeader();
        Restart();
    } catch (const NXFile&) {
        // Only file errors become kCannotOpen; an NXCorvaleQFile passes through with its own code.
        DropDataFile();
        throw NXReceiver(NXReceiver::kCannotOpen);
    }
    typeCode = 52;
}

bool NCorvaleQRcvr::LogAt(uint32_t offset, int ascii, int binary)
{
    // The offset comes from the file and may lead to another log, so the code found there decides.
    // On true that log is the current one and must be decoded before the next jump.
    if (offset == 0)
        return false;
    NCorvaleQFile& f = File();
    f.SeekTo(offset);
    if (f.ReadNext() != NVavUzodDataFile::kMessage)
        return false;
    const int code = static_cast<int>(f.GetLogCode());
    return code == ascii || code == binary;
}

void NCorvaleQRcvr::BuildHeader()
{
    LoadHeader();
    NCorvaleQFile& f = File();
    header.text1 = f.fileHdr.fileText.c_str();
    header.valueA = f.fileHdr.valueB;  // the int32 at offset 44
    // No recorded TIME log gives 0, and a wrong log at the offset leaves valueB as it was. The
    // bound keeps the cast within int32: -14.0 becomes -14, -13.9 becomes -13.
    if (f.LogOffset(NCorvaleQFile::kTimeWord) == 0) {
        header.valueB = 0;
    } else if (LogAt(f.LogOffset(NCorvaleQFile::kTimeWord), 458, 459)) {
        NLogTIME time;
        f.Decode(time);
        if (std::isfinite(time.utcOffset) && std::fabs(time.utcOffset) < 1e9)
            header.valueB = static_cast<int32_t>(std::trunc(time.utcOffset));
    }
    if (LogAt(f.LogOffset(NCorvaleQFile::kVersionWord), 277, 278))
        TakeVersionLog();
    if (LogAt(f.LogOffset(NCorvaleQFile::kGroupWord), 679, 680)) {
        NLogGROUPDEF group;
        f.Decode(group);
        header.antennaHeight = group.antennaHeight;
        header.antennaType = group.antennaModel.c_str();
        header.antennaSerial = group.antennaNumber.c_str();
        header.valueC = group.elevationCutoff;  // the elevation mask, degrees
        header.satelliteLimit = group.minimumSatellites;
    }
    LoadSites();
    header.occupations = siteList.Count();
    f.Rewind();
    FillHeader();
}

void NCorvaleQRcvr::LoadSites()
{
    if (siteListLoaded_)
        return;
    NCorvaleQFile& f = File();
    // A head of 0 takes the chain branch and yields no sites; one past the end, such as
    // 0x7FFFFFF0, leads to the scan.
    if (f.GetSiteChainOffset() > static_cast<double>(header.size))
        f.ScanSiteDefinitions(siteList);
    else
        f.ReadSiteDefinitions(siteList);
    // Set last, so a read that throws does not count as loaded.
    siteListLoaded_ = true;
}

NCorvaleQPosReader::NCorvaleQPosReader(const NString& name)
    : NVavUzodPosReader(std::make_unique<NCorvaleQFile>())
{
    NCorvaleQPosReader::Open(name);
}

void NCorvaleQPosReader::Open(const NString& name)
{
    try {
        OpenFirstPosition(name);
    } catch (const NXFile&) {
        throw NXCorvaleQPosReader(NXCorvaleQPosReader::kCannotOpen);
    }
    typeCode = 54;
}

bool NCorvaleQRcvr::FindEpoch(const NGPSTime& wanted, const NGPSTime& limit, NReceiverEpoch& epoch)
{
    NVavUzodDataFile& file = *DataFile();
    // tellg gives -1 on a failed stream, so the state is cleared before the position is saved. The
    // size is measured at the end, then the old position restored.
    file.clear();
    const auto here = file.tellg();
    file.seekg(0, std::ios::end);
    const int64_t size = static_cast<int64_t>(file.tellg());
    file.clear();
    file.seekg(here);
    return SearchEpochByInterpolation(wanted, limit, size, [&file](int64_t offset) { file.SeekTo(offset); }, epoch);
}

}  // namespace kestrova
