#pragma once
// The time system the user shows and types instants in (GPS week and seconds,
// UTC, or local time), the formatting and parsing of GPSTEMPS texts in it, and
// the notice to interested objects when the choice changes.

#include <functional>
#include <memory>

#include "indep/convert/gpstemps.h"
#include "indep/orlatec/statechange/statechange.h"

class VDateTimeServer : public VStateChangeServer {
public:
    enum : int { kFormatGPS = 0, kFormatUTC = 1, kFormatLocal = 2 };
    // Part flags of a text.
    enum : unsigned short {
        kDate = 0x01,
        kTwoDigitYear = 0x02,
        kDateBits = 0x0F,
        kShortTime = 0x20,
        kTime = 0x10,
        kPreciseTime = 0x40,
        kTimeBits = 0x70,
    };

    // Makes the date/time validator server, the first client told of a format.
    using ValidatorServerFactory = std::function<std::unique_ptr<VStateChangeClientAbstract>(VDateTimeServer*)>;
    static void SetValidatorServerFactory(ValidatorServerFactory factory);
    // A server made before the factory was set builds its validator server now.
    void MakeValidatorServer();

    VDateTimeServer();
    ~VDateTimeServer() override;

    // The server that VSingletonServerT<VDateTimeServer> handles share, kept
    // alive by a handle of its own from the first call to the program's end.
    static VDateTimeServer& Instance();

    int GetTimeFormat() const { return format_; }
    // The offset of local time from UTC in ticks; 0 unless the format is local.
    int GetLocalOffset() const { return format_ == kFormatLocal ? offset_ : 0; }
    int GetLeapSeconds() const;
    void GetTimeSettings(int* format, int* offset, int* leapSeconds) const;
    // Stores the settings and notifies when any changed; returns the format before.
    int SetTimeSettings(int format, int offset, int leapSeconds);
    int SetTimeFormatAndOffset(int format, int offset);
    int SetTimeFormat(int format);

    // The text of time, always terminated and cut to outSize - 1 characters.
    void FormatTime(const GPSTEMPS& time, unsigned short flags, char* out, int outSize,
                    const char* separator) const;
    // The same in another format, without notice.
    void FormatTimeAs(const GPSTEMPS& time, unsigned short flags, int format, char* out, int outSize,
                      const char* separator);
    // False when the text is not valid; time is then unspecified.
    bool StringToTime(const char* text, unsigned short flags, GPSTEMPS* time) const;

    // The instant of the midnight that begins time's day on the clock shown:
    // GPS midnight in GPS format, else the UTC or local midnight (leap
    // seconds and the local offset taken into account).
    static GPSTEMPS StartOfShownDay(const GPSTEMPS& time, int format, int localOffset);

private:
    int offset_ = 0;
    int format_ = kFormatUTC;
    std::unique_ptr<VStateChangeClientAbstract> validatorServer_;
};
