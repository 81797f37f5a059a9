#pragma once
// Angles as degrees, minutes and seconds texts with a hemisphere letter: a
// generic angle (kind 0: blank or '-', within +-180), a latitude (kind 1: N/S,
// +-90) or a longitude (kind 2: E/W, +-180). Angles are decimal degrees unless
// a function says radians.

#include <string>

#include "platform/os/stringtable.h"

enum : int { kAngleGeneric = 0, kAngleLatitude = 1, kAngleLongitude = 2 };

// The hemisphere letters come from the module's string entries 20700 to
// 20703 (the program's own module when none is given); a missing or empty
// entry gives the letters N, S, E and W.
void vGetHemisphereLetters(int kind, std::string& positive, std::string& negative,
                           HINSTANCE module = nullptr);

void vDegToDMSText(std::string& degrees, std::string& minutes, std::string& seconds, std::string& hemisphere,
                   double angle, int kind, HINSTANCE module, unsigned short decimals,
                   bool stripDegrees);
void vRadToDMSText(std::string& degrees, std::string& minutes, std::string& seconds, std::string& hemisphere,
                   double radians, int kind, HINSTANCE module, unsigned short decimals,
                   bool stripDegrees);
// hemisphereLast 0: "H D M S" (the blank after H only when D is not stripped);
// 1: "D M S H"; any other value leaves line alone.
void vDegToDMSLine(std::string& line, double angle, int kind, HINSTANCE module,
                   unsigned short decimals, int hemisphereLast, bool stripDegrees);
void vRadToDMSLine(std::string& line, double radians, int kind, HINSTANCE module,
                   unsigned short decimals, int hemisphereLast, bool stripDegrees);
// A tenth of the last shown decimal is added to the seconds read.
void vDMSTextToDeg(double* angle, const std::string& degrees, const std::string& minutes,
                   const std::string& seconds, const std::string& hemisphere, int kind,
                   HINSTANCE module, unsigned short decimals);
void vDMSTextToRad(double* radians, const std::string& degrees, const std::string& minutes,
                   const std::string& seconds, const std::string& hemisphere, int kind,
                   HINSTANCE module, unsigned short decimals);

class VDMSConvertOptionsAbstract {
public:
    virtual ~VDMSConvertOptionsAbstract() = default;
    virtual void SetDecimals(unsigned short decimals) = 0;
    virtual void SetHemisphereLast(int flag) = 0;
};

class VDMSConvertHelper : public VDMSConvertOptionsAbstract {
public:
    explicit VDMSConvertHelper(HINSTANCE module = nullptr) : module_(module) {}

    void SetDecimals(unsigned short decimals) override { decimals_ = decimals; }
    void SetHemisphereLast(int flag) override { hemisphereLast_ = flag; }

    std::string ToText(double degrees) const;
    void ToParts(double degrees, std::string& d, std::string& m, std::string& s, std::string& h) const;
    double FromParts(const std::string& d, const std::string& m, const std::string& s, const std::string& h) const;
    double FromText(const std::string& line) const;
    void SplitText(const std::string& line, std::string& d, std::string& m, std::string& s, std::string& h) const;

protected:
    int hemisphereLast_ = 0;
    unsigned short decimals_ = 5;
    int kind_ = kAngleGeneric;
    HINSTANCE module_;
};

class VDMSConvertLatitudeHelper : public VDMSConvertHelper {
public:
    explicit VDMSConvertLatitudeHelper(HINSTANCE module = nullptr) : VDMSConvertHelper(module) {
        kind_ = kAngleLatitude;
    }
};

class VDMSConvertLongitudeHelper : public VDMSConvertHelper {
public:
    explicit VDMSConvertLongitudeHelper(HINSTANCE module = nullptr) : VDMSConvertHelper(module) {
        kind_ = kAngleLongitude;
    }
};

// A latitude and a longitude converter sharing their options.
class VDMSConvert : public VDMSConvertOptionsAbstract {
public:
    VDMSConvert(unsigned short decimals, int hemisphereLast, HINSTANCE module = nullptr);

    void SetDecimals(unsigned short decimals) override;
    void SetHemisphereLast(int flag) override;
    const VDMSConvertLatitudeHelper& Latitude() const { return latitude_; }
    const VDMSConvertLongitudeHelper& Longitude() const { return longitude_; }

private:
    VDMSConvertLatitudeHelper latitude_;
    VDMSConvertLongitudeHelper longitude_;
};
