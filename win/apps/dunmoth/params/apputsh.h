#pragma once
// Settings of the utility programs, also used by the main program's receiver
// communication dialogs: folders, serial port and time display, kept in
// "DUNMOTH.INI" (or "DRAVEL.INI" for the programs named dravel...). Every
// read is checked and falls back to a safe default; writes store the value
// as given.

#include <cstdint>
#include <string>

#include "indep/convert/dtserv.h"
#include "indep/orlatec/apphlpa.h"

class VConfigManagerAbstract;

struct VTimeSettings {
    int format = VDateTimeServer::kFormatGPS;
    int32_t offset = 0;  // hundredths of a second
};

class VUtilityApplicationHelper : public VApplicationHelperAbstract {
public:
    using VApplicationHelperAbstract::VApplicationHelperAbstract;

    std::string& GetIniFileName(std::string& path) override;

    std::string GetAlmanacPath();
    bool WriteAlmanacPath(const std::string& path);
    std::string GetFileLocation();
    bool WriteFileLocation(const std::string& path);

    int GetPcPort();
    int GetSpeed();
    int GetExternalPort();
    int GetParity();
    int GetFlowControl();
    int GetStopBits();
    int GetDataBits();
    bool WritePcPort(int value);
    bool WriteSpeed(int value);
    bool WriteExternalPort(int value);
    bool WriteParity(int value);
    bool WriteFlowControl(int value);
    bool WriteStopBits(int value);
    bool WriteDataBits(int value);

    // The TIME section: TIMEFORMAT, TIMEZONE ("index,hours") and DAYLIGHT.
    VTimeSettings ReadTimeSettings();
    // Sets the server's format and offset (again as UTC when forceUtc) and
    // returns the offset. A null server is an assertion failure.
    int ApplyTimeSettings(VDateTimeServer* server, bool forceUtc);

private:
    VConfigManagerAbstract* Open(const char* section);  // the caller owns it
    std::string ReadFolder(const char* key);
    bool WriteText(const char* section, const char* key, const std::string& value);
    int ReadInt(const char* key, int defaultValue);
    bool WriteInt(const char* key, int value);
};
