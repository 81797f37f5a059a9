/*
 * Puts the receiver, orbit and position readers on top of NQuintabeFile. Each constructor hands a
 * file object to its base class, which does the walking of the logs; what is added here is the log
 * choice, the header mapping and the type codes. The receiver and position reader turn an NXFile
 * into their own exception, while other errors pass through unchanged.
 */
#include "classlib/io/quintabe/nquintaberdr.h"

#include "classlib/io/quintabe/nquintabefile.h"

namespace kestrova {

NQuintabeRcvr::NQuintabeRcvr(const NCFileSource& source, int optionA, int optionB)
    : NVavUzodRcvr(optionA, optionB)
{
    ClearAcceptedLogs();
    for (int code : {65, 158, 159, 160})
        AddAcceptedLog(code);
    // Open cleans up only after an NXFile. Anything else it lets through, and the NXReceiver it
    // throws itself, ends here, so no failed constructor keeps a data file.
    try {
        NQuintabeRcvr::Open(source);
    } catch (...) {
        DropDataFile();
        throw;
    }
}

void NQuintabeRcvr::Open(const NCFileSource& source)
{
    try {
        SetDataFile(std::make_unique<NQuintabeFile>(source, NCFile::ModeOf(std::ios::in)));
        ReadHeaderLogs();
        Restart();
    } catch (const NXFile&) {
        DropDataFile();
        throw NXReceiver(NXReceiver::kCannotOpen);
    }
    // Reached only after a successful open.
    typeCode = 14;
}

void NQuintabeRcvr::ReadHeaderLogs()
{
    LoadHeader();
    // The cast holds because Open has just installed an NQuintabeFile.
    const auto& f = static_cast<const NQuintabeFile&>(*DataFile());
    const NHDRLog& hdr = f.Hdr();
    const NGRPLog& grp = f.Grp();
    header.receiverSerial = hdr.receiverNumber;
    header.receiverModel = hdr.model;
    header.receiverVersion = hdr.firmware;
    header.receiverComponent = NCString();
    header.text1 = hdr.setup;
    header.valueA = hdr.valueA;
    header.valueB = hdr.valueB;
    header.antennaSerial = grp.antennaNumber;
    header.antennaType = grp.antennaType;
    header.antennaHeight = grp.antennaHeight;
    header.valueC = grp.elevationMask;  // the elevation mask, degrees
    header.satelliteLimit = grp.satelliteLimit;
    LoadSiteList();
    // Counted after LoadSiteList, so a chain of three records with one hidden gives 2.
    header.occupations = siteList.Count();
    FillHeader();
}

NQuintabeOrbitLoader::NQuintabeOrbitLoader(const NCFileSource& source)
    : NVavUzodOrbitLoader(std::make_unique<NQuintabeFile>(source, NCFile::ModeOf(std::ios::in)), kOem3Logs)
{
    noOrbitModule_ = "classlib/io/qntborb";
    noGpsOrbitLine_ = 269;
    noGloOrbitLine_ = 293;
    singleSystemFailsAsCode4_ = true;
    Start();
}

namespace {

// Default-initialised: its members set themselves, and value-initialising
// would clear the whole file object (150 kB with its log scanner) first.
std::unique_ptr<NQuintabeFile> unopenedFile(const NCFileSource& source)
{
    auto file = std::make_unique_for_overwrite<NQuintabeFile>();
    // The source must be set before opening: Open passes on only a name, which is not enough for
    // bytes held in memory.
    file->SetSource(source);
    return file;
}

}  // namespace

NPDCPosReader::NPDCPosReader(const NCFileSource& source) : NVavUzodPosReader(unopenedFile(source))
{
    NPDCPosReader::Open(source.name);
}

void NPDCPosReader::Open(const NString& name)
{
    try {
        OpenFirstPosition(name);
    } catch (const NXFile&) {
        throw NXPDCPosReader(NXPDCPosReader::kCannotOpen);
    }
    typeCode = 17;
}

}  // namespace kestrova
