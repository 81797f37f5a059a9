#pragma once
// Configurations the send, download and transmission tests share.

#include "halvork/core/catalogue.h"
#include "halvork/core/group.h"

namespace halvork::testing {

// File logging, a fixed RTK base at 45.5 / -73.25 / 100.1234 with a CMR+
// station id, RTCA corrections on COM1 with custom settings, RTCM on the
// radio, CMR+ on XCOM2 (base-group.txt is what it sends).
inline ISGroup BaseGroup() {
    ISGroup g;
    g.SetName(u"Base1");
    g.ElevationMask = 10;
    g.File.Enabled = true;
    g.File.MinSat = 5;
    g.File.AntHgt = 1.5;
    g.File.AntSN = u"SN 42";
    g.File.PtOnStartup = true;
    g.File.PtName = u"PT1";
    g.File.Logs = {Log{10, kOnTime, kLogFile, 1}, Log{1, kOnChanged, kLogFile}, Log{26, kOnNew, kLogFile}};
    g.GroupType = kGroupRtkBase;
    g.RtkBase.Enabled = true;
    g.RtkBase.FixedPos = true;
    g.RtkBase.Position.SetLatitude(45.5);
    g.RtkBase.Position.SetLongitude(-73.25);
    g.RtkBase.Position.SetHeight(100.1234);
    g.RtkBase.Format = u"CMR+";
    g.RtkBase.Id = u"12";
    ComPortCorrections& com1 = g.CorrectionPorts[0];
    com1.CorrType = 2;
    com1.TraFormat = u"RTCA";
    com1.CustomSetting = true;
    com1.Settings.Speed = 38400;
    com1.Settings.Parity = 1;
    com1.Settings.Flow = 2;
    com1.Logs = {Log{14, kOnTime, kLogCom1, 10}, Log{13, kOnTime, kLogCom1, 1}};
    ComPortCorrections& aux = g.CorrectionPorts[2];
    aux.CorrType = 2;
    aux.TraFormat = u"RTCM";
    aux.Logs = {Log{16, kOnTime, kLogAux, 1}};
    ComPortCorrections& xcom2 = g.CorrectionPorts[3];
    xcom2.CorrType = 2;
    xcom2.TraFormat = u"CMR+";
    xcom2.Logs = {Log{2, kOnTime, kLogXCom2, 1}, Log{3, kOnTime, kLogXCom2, 1}};
    // A corrections type on COM2 without logs: still nothing unless the base is on.
    return g;
}

// An RTK rover: RTCA corrections in on COM1 at 19200, GGA out on COM2, a
// range log into the file every 5 s (rover-group.txt).
inline ISGroup RoverGroup() {
    ISGroup g;
    g.SetName(u"Rover");
    g.ElevationMask = 15;
    g.File.Enabled = true;
    g.File.Logs = {Log{10, kOnTime, kLogFile, 5}};
    g.GroupType = kGroupRtkRover;
    ComPortRoverSettings& com1 = g.RoverPorts[0];
    com1.CorrType = 1;
    com1.RoverPortUsage = kRoverInbound;
    com1.RecFormat = u"RTCA";
    com1.CustomSetting = true;
    com1.Settings.Speed = 19200;
    ComPortRoverSettings& com2 = g.RoverPorts[1];
    com2.CorrType = 2;
    com2.RoverPortUsage = kRoverLogOutput;
    com2.Logs = {Log{27, kOnTime, kLogCom2, 1}};
    return g;
}

}  // namespace halvork::testing
