#pragma once
// The few settings of the program's settings file that code outside the
// options pages reads: the default and project folders, the time display
// and the DOP axis. Nothing is kept: every call reads or writes the file,
// whose path the application helper names (in the user's settings folder).

#include <string>

class VApplicationHelperAbstract;

class VSkyvaneSettings {
public:
    explicit VSkyvaneSettings(VApplicationHelperAbstract& helper) : helper_(helper) {}

    // [GENERAL] DEFAULTDIR / PROJECTDIR when it names a folder that can be
    // listed; otherwise the data folder / the projects folder.
    std::string GetDefaultDir();
    bool SetDefaultDir(const std::string& folder);
    std::string GetProjectDir();
    bool SetProjectDir(const std::string& folder);

    // [TIME] DAYLIGHT present and not 0.
    bool GetDaylight();
    // [TIME] TIMEZONE "index,hours": the hours; 0 without a comma or number.
    float GetTimeZone();
    // [TIME] TIMEFORMAT: 0 "GPSTIME", 1 "UTCTIME", 2 "LOCALTIME" (any case);
    // 1 otherwise.
    int GetTimeFormat();
    // [GENERAL] DOPYAXIS for the DOP computation, 100 when missing or not positive.
    int GetDopAxis();
    // [GENERAL] DOPYAXIS as the top of the DOP plot's axis, as the options
    // show it: 20 when missing, 1 when below 1.
    int GetDopPlotTop();
    // [GENERAL] NBCOLOR, the colours the plots draw with: 256 when missing,
    // 2 when below 2.
    int GetColorCount();

private:
    std::string Read(const char* section, const char* key, unsigned size);
    bool Write(const char* section, const char* key, const std::string& value);
    std::string ReadFolder(const char* key, const char* fallback);

    VApplicationHelperAbstract& helper_;
};
