#pragma once
// Pellion receiver files: the suite's common header (type 34) with a site
// record inside it, then CMC message frames. The type tests (48/49), the
// receiver with its one site occupation and version fields, the orbit
// loader, and the job files a data file's entry is looked up in.

#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/list/nclist.h"

namespace kestrova {

// The site record at file offset 71 (96 bytes, little-endian integers).
struct PellionSiteRecord {
    static constexpr int kOffset = 71;
    static constexpr int kSize = 96;
    static constexpr int kRadius = 0;          // uint16, mm (slant kind)
    static constexpr int kSlantOffset = 2;     // int16, mm
    static constexpr int kVerticalOffset = 4;  // int16, mm (vertical kind)
    static constexpr int kName = 12;           // 16 characters
    static constexpr int kNumber = 28;         // 16 characters
    static constexpr int kHeight = 44;         // uint16, mm
    static constexpr int kKind = 46;           // 1 slant, 2 vertical
    static constexpr int kTextSize = 16;
};

// Version message 45: firmware text at 0, serial number at 73, model at 77.
struct PellionVersionLayout {
    static constexpr int kId = 45;
    static constexpr int kFirmware = 0;
    static constexpr int kFirmwareSize = 14;
    static constexpr int kSerial = 73;
    static constexpr int kModel = 77;
    static constexpr int kModelSize = 3;
};

class NPellionSiteObs : public NSiteObs {
public:
    bool HasNotes() const override { return notes_.Count() > 0; }
    NCTList<NNote> GetNotes() const override;
    void SetNotes(const NCTList<NNote>& notes) override;

private:
    NCTList<NNote> notes_;
};

class NPellionReceiver : public NCMCReceiver {
public:
    static constexpr int kFileType = 34;

    // NXReceiver 4 when the header is not a Pellion one or the frames hold
    // no observation and ephemeris; the version message may be absent.
    explicit NPellionReceiver(const NString& name) : NPellionReceiver(NCMCSource(name)) {}
    explicit NPellionReceiver(const NCMCSource& source);

    NReceiverHeader& GetHeader() override { return header; }

    // The serial number as eight hexadecimal digits, most significant first.
    static NCString SerialText(uint32_t serial);

private:
    void ReadSite(const unsigned char* record);
    bool ReadVersionInfo();

    NCString name_;
};

class NPellionOrbitLoader : public NCMCOrbitLoader {
public:
    using NCMCOrbitLoader::NCMCOrbitLoader;
};

bool IsPellionFile(const NString& name);
int GetPellionReceiverType(const NString& name);
int GetPellionOrbitType(const NString& name);
NReceiver* GetPellionReceiver(const NString& name);
NOrbitLoader* GetPellionOrbitLoader(const NString& name);
// The same over a file's bytes held in memory.
NReceiver* GetPellionReceiver(const NCMCSource& source);
NOrbitLoader* GetPellionOrbitLoader(const NCMCSource& source);

// The job files ("*.stx" static, then "*.kix" kinematic, extensions in any
// case, by name) among the ordinary files of a folder; names without the
// folder. The receiver is not used.
NCTList<NCString> FindPellionCompanionFiles(NPellionReceiver* receiver, const char* folder);

}  // namespace kestrova
