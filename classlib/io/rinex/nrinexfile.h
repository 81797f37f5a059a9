#pragma once
// RINEX text files as input: the file base with its header summary, the
// classification of header lines by their label, and line reading forwards
// and backwards. Files are read byte for byte, so positions are exact and
// lines end in LF or CR LF alike.

#include <string_view>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"
#include "classlib/gnss/ngpstime.h"
#include "classlib/io/ncfile.h"

namespace kestrova {

class NXRinexDataFile : public NCException {
public:
    enum : int { kLineMissing = 1, kNotRinex = 4 };
    explicit NXRinexDataFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

enum NRinexLabel : int {
    kLabelVersionType = 0,
    kLabelProgram = 1,
    kLabelComment = 2,
    kLabelMarkerName = 3,
    kLabelMarkerNumber = 4,
    kLabelObserver = 5,
    kLabelReceiver = 6,
    kLabelAntenna = 7,
    kLabelApproxPosition = 8,
    kLabelAntennaDelta = 9,
    kLabelWavelength = 10,
    kLabelObsTypes = 11,
    kLabelInterval = 12,
    kLabelFirstObs = 13,
    kLabelLastObs = 14,
    kLabelClockOffset = 15,
    kLabelSatellites = 16,
    kLabelPrnObs = 17,
    kLabelEndOfHeader = 18,
    kLabelIonAlpha = 19,
    kLabelIonBeta = 20,
    kLabelDeltaUtc = 21,
    kLabelLeapSeconds = 22,
    kLabelCorrToSystemTime = 23,
    kLabelSysObsTypes = 24,
    kLabelMarkerType = 25,
    kLabelUnknown = 36,
};

// The label code of a header line (columns 61 on, compared without case).
int ClassifyRinexLabel(std::string_view line);
inline int ClassifyRinexLabel(const NString& line)
{
    return ClassifyRinexLabel(std::string_view(line.Chars(), static_cast<size_t>(line.Length())));
}
// A COMMENT line, or a line of 60 characters or fewer that holds only blanks.
bool IsRinexCommentOrBlank(const NString& line);
// The signature of a version 2 observation epoch line.
bool IsRinexEpochLine(const NString& line);

// The text of a string; columns 1..width from first, trimmed of blanks.
inline std::string_view TextOf(const NString& s)
{
    return {s.Chars(), static_cast<size_t>(s.Length())};
}
NCString RinexTrimmedField(std::string_view line, int first, int width);
// "yyyy mm dd hh mm ss.sssssss" in the six-column fields of TIME OF FIRST
// OBS and its kin; week 0, 0 s when the fields do not read.
NGPSTime RinexCalendarTime(std::string_view line);

class NRinexDataFile;

// A file of RINEX version 3 or later: recognised by the type tests, so that
// its reader can say why it refuses it.
class NXRinexVersion : public NCException {
public:
    static constexpr int kCode = 6;
    static constexpr const char* kMessage = "RINEX 3 is not read: convert the file to RINEX 2.11 first.";
    NXRinexVersion() : NCException(kCode, "", -1, nullptr, nullptr, kMessage) {}
};

// What every RINEX file starts with.
class NRinexHeader {
public:
    virtual ~NRinexHeader() = default;
    // Reads RINEX VERSION / TYPE (after comments) and, when it follows,
    // PGM / RUN BY / DATE; false when the file does not start as RINEX.
    virtual bool Read(NRinexDataFile& file);

    char fileType = 0;   // 'O', 'N', 'G' or 'M'
    char system = 'G';   // 'G', 'M', 'R' or 'T' (version 3: any system letter)
    float version = 0;
    // NXRinexVersion for version 3 and later.
    void RequireVersion2() const
    {
        if (version >= 3)
            throw NXRinexVersion();
    }
    NCString program;
    NCString runBy;
    NCString date;
};

class NRinexDataFile : public NCFile {
public:
    static constexpr int kMaxLine = 255;
    static constexpr int kBackwardReach = 180;
    static constexpr int kMaxPreviousLine = 95;

    NRinexDataFile() = default;

    // Opened in binary mode whatever the caller asks: positions must be exact.
    void Open() override;
    void Open(int mode, int protection) override;
    void Open(const NString& name, int mode, int protection) override;
    void Open(const char* name, int mode, int protection) override;

    // The next line without its LF or CR LF; false once the end of the file
    // was reached by an earlier call.
    bool ReadLine(NCString& line);
    // The bytes the last ReadLine took from the file, its line end included.
    long LastLineBytes() const { return lastLineBytes_; }
    // The line before the line that ends at the current position; the file
    // is left at the start of the line after the one returned.
    bool ReadPreviousLine(NCString& line);
    // The line that ends at the current position; the file is left at its
    // start. False at the start of the file or for a line beyond the reach.
    bool StepBackLine(NCString& line);
    // Reads lines up to the end of the header (NXRinexDataFile 1 at the end
    // of the file).
    void SkipHeader();

    // Seeks to the start and reads the header summary (NXRinexDataFile 4).
    virtual void ReadHeader();
    // Seeks to the start and leaves the file at its first data line.
    virtual void RewindToData();

    long Position();
    bool AtEnd() { return eof() || peek() == std::char_traits<char>::eof(); }

    NRinexHeader header;

protected:
    // Opens from the stored name and mode, then reads the header.
    virtual void OpenAndRead();

private:
    long lastLineBytes_ = 0;
};

}  // namespace kestrova
