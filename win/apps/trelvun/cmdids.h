/*
 * Numbers the commands so that the menus that send them and the shell that handles them agree. The
 * values are all different and must stay so, or one menu entry would trigger another's action. The
 * receiver configurations are looked up in an array by receiver type, type 2 giving 177, because
 * their ids do not follow the order of the types.
 */
#pragma once
// The main program's command ids: the shell handles them, and the views and
// plots below it put them in their own menus.

inline constexpr unsigned CM_PROJECTNEW = 24331;
inline constexpr unsigned CM_PROJECTOPEN = 24332;
inline constexpr unsigned CM_PROJECTSAVE = 24333;
inline constexpr unsigned CM_PROJECTSAVEAS = 24334;
inline constexpr unsigned CM_PROJECTCLOSE = 24339;
inline constexpr unsigned CM_APPEXIT = 24310;

inline constexpr unsigned CM_ALMANAC = 110;
inline constexpr unsigned CM_CONTROLPOINTS = 130;
inline constexpr unsigned CM_COORDINATESYSTEM = 132;
inline constexpr unsigned CM_POINTS = 131;
inline constexpr unsigned CM_PARAMETERS = 133;
inline constexpr unsigned CM_POINTSELECTION = 138;
inline constexpr unsigned CM_PLANVIEW = 143;
inline constexpr unsigned CM_AZELTABLE = 160;
inline constexpr unsigned CM_DOPPLOT = 161;
inline constexpr unsigned CM_POLARPLOT = 162;
inline constexpr unsigned CM_NUMSVPLOT = 163;
inline constexpr unsigned CM_VISIBLESVPLOT = 164;
inline constexpr unsigned CM_RECTPLOT = 165;
inline constexpr unsigned CM_OPTIONS = 170;
inline constexpr unsigned CM_CONVERTTORINEX = 171;
inline constexpr unsigned CM_DOWNLOADUPLOAD = 125;
inline constexpr unsigned CM_SERIESDOWNLOAD = 194;
// The two binary ids are not neighbours (137 and 176), so the second cannot be had by adding 1 to
// the first.
inline constexpr unsigned CM_BINARYCONFIG0 = 137;
inline constexpr unsigned CM_BINARYCONFIG1 = 176;
inline constexpr unsigned CM_SERIESCONFIG0 = 184;
inline constexpr unsigned CM_SERIESCONFIG1 = 185;
// This id lies among the receiver configurations, which spread over 175 to 183, so a range test
// for those would catch it as well.
inline constexpr unsigned CM_CLOSEWINDOW = 180;
inline constexpr unsigned CM_SCHEDULES = 134;
// Receiver configurations, by receiver type 0 to 6.
inline constexpr unsigned CM_CONFIGURATIONS[] = {182, 183, 177, 178, 179, 175, 181};
inline constexpr unsigned CM_ABOUT = 193;
inline constexpr unsigned CM_HELPCONTENTS = 190;
inline constexpr unsigned CM_HELPSEARCH = 191;
