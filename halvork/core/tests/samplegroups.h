#pragma once
// The configurations of the hand-written groups file tests/data/HvKgroups.ini.

#include <filesystem>
#include <ostream>

#include "halvork/core/catalogue.h"
#include "halvork/core/group.h"
#include "halvork/core/groupprofile.h"
#include "halvork/core/model.h"

namespace halvork {

// A failing comparison shows the group as its section of the groups file.
inline void PrintTo(const ISGroup& group, std::ostream* out)
{
    CGroupProfile profile(nullptr);
    profile.WriteGroup(group);
    *out << "\n" << profile.Buffer().Text();
}

}  // namespace halvork

namespace halvork::testing {

inline std::filesystem::path DataFolder() { return HALVORK_TESTDATA; }

// Sets the model for one test and puts back the one before.
struct ModelScope {
    explicit ModelScope(uint8_t model) : previous(GetConfigurationModel()) { SetConfigurationModel(model); }
    ~ModelScope() { SetConfigurationModel(previous); }
    uint8_t previous;
};

// An RTK base recording to its file, sending RTCA on COM1, taking corrections
// on rover port COM2 with its own serial settings.
inline ISGroup SiteBase()
{
    ISGroup g;
    g.SetName(u"Site base");
    g.SetDescription(u"Roof [north] \u00e9");
    g.ElevationMask = 10;
    g.GroupType = kGroupRtkBase;
    g.File.Enabled = true;
    g.File.MinSat = 5;
    g.File.DataRate = 5.0;
    g.File.PtOnStartup = true;
    g.File.PtName = u"P1";
    g.File.PtNum = 7;
    g.File.AntHgt = 1.5;
    g.File.AntSN = u"SN9";
    g.File.Logs = {Log{10, kOnTime, kLogFile, 5.0}, Log{1, kOnChanged, kLogFile, 0.0}, Log{26, kOnNew, kLogFile, 0.0}};
    ComPortCorrections& com1 = g.CorrectionPorts[0];
    com1.CorrType = 2;
    AppendFormatLogs(com1.Logs, CorrectionFormatIndex(com1.TraFormat), com1.TraDataRate, kLogCom1, false, false, false);
    g.RtkBase.Enabled = true;
    g.RtkBase.FixedPos = true;
    g.RtkBase.Position.SetLatitude(45.5);
    g.RtkBase.Position.SetLongitude(-73.25);
    g.RtkBase.Position.SetHeight(100.1234);
    g.RtkBase.CustomID = true;
    g.RtkBase.Id = u"AB12";
    ComPortRoverSettings& rover = g.RoverPorts[1];
    rover.CorrType = 1;
    rover.RecFormat = u"RTCM";
    rover.CustomSetting = true;
    rover.Settings.Speed = 19200;
    rover.Settings.Parity = 1;
    rover.RoverPortUsage = kRoverInbound;
    rover.RoverLogType = 3;
    return g;
}

// A default configuration whose name is a key word.
inline ISGroup NamedLikeAKey()
{
    ISGroup g;
    g.SetName(u"Desc");
    return g;
}

}  // namespace halvork::testing
