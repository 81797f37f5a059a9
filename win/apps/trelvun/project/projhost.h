#pragma once
// What the project documents need from the program around them: message
// boxes, the main window's title and almanac pane, the clock and time
// settings for a new span, and the DOP axis setting. The application shell
// implements it over its windows and settings; tests record in memory.

#include <cstdint>
#include <string>

#include "indep/convert/gpstemps.h"
#include "toolkits/codebase/cpp/source/opentable.h"
#include "win/apps/trelvun/epoch/epochhost.h"

class VProjectHostAbstract : public VEpochUserInterfaceAbstract, public VOpenTableUi {
public:
    // A task-modal box with the program's caption; the error icon when `error`.
    virtual void ShowMessage(const std::string& text, bool error = false) = 0;
    // Pane 110 of the main window's status bar.
    virtual void SetAlmanacPane(const std::string& text) = 0;
    // The main window's document title; empty when no project is shown.
    virtual void SetDocumentTitle(const std::string& title) = 0;
    // The clock's time as GPS time.
    virtual GPSTEMPS CurrentTime() = 0;
    // The time format of the date/time server (0 GPS, 1 UTC, 2 local) and the
    // local offset in ticks.
    virtual int GetTimeFormat() = 0;
    virtual int32_t GetLocalOffset() = 0;
    // [GENERAL] DOPYAXIS for the DOP computation (default 100) and as the top
    // of the DOP plot's axis (default 20).
    virtual int GetDopAxis() = 0;
    virtual int GetDopPlotTop() { return 20; }
    // [GENERAL] NBCOLOR, the colours the plots draw with.
    virtual int GetColorCount() { return 256; }
};
