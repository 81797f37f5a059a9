#pragma once
// What the epoch document needs from the program around it, as small
// interfaces of its own: the project's inputs, a progress window and message
// output. The application shell implements them over its documents and
// windows; the tests implement them in memory.

#include <cstdint>
#include <memory>
#include <string>

#include "win/apps/trelvun/epoch/skyparams.h"

class VAlmanac;
class VProjectionConversionHelper;

class VEpochProjectAbstract {
public:
    virtual ~VEpochProjectAbstract() = default;
    // The project's almanac; false when the project holds none.
    virtual bool GetAlmanac(VAlmanac& almanac) const = 0;
    virtual VSkyvaneParameters GetComputationParameters() const = 0;
    // The selected entry of the project's site table; false when none is selected.
    virtual bool GetSelectedSite(VEpochSite& site) const = 0;
    // The selected entry of the control-points table; false when none is selected.
    virtual bool GetSelectedControlPoint(VEpochSite& site) const = 0;
    // Setting [General] DOPYAXIS: the value the DOP computation gives an epoch
    // without a solution is one more (default 100).
    virtual int GetDopAxis() const = 0;
    // The same setting as the top of the DOP plot's axis (default 20).
    virtual int GetDopPlotTop() const { return GetDopAxis(); }
    // Setting [General] NBCOLOR, the colours the plots draw with (2, 16 or 256).
    virtual int GetColorCount() const { return 256; }
    // The display projection of the settings ([PROJECTION] PROJECTIONID);
    // null when none is chosen (positions are shown in WGS84). Raises what
    // unreadable projection files raise.
    virtual std::unique_ptr<VProjectionConversionHelper> GetDisplayProjection() const;
};

class VEpochProgressAbstract {
public:
    virtual ~VEpochProgressAbstract() = default;
    // Shows the window; false when it cannot be shown.
    virtual bool Begin() = 0;
    // Reports `value` of the range; false when the user asked to cancel.
    virtual bool Progress(int64_t value) = 0;
    virtual void End() = 0;
};

class VEpochUserInterfaceAbstract {
public:
    virtual ~VEpochUserInterfaceAbstract() = default;
    // A progress window with a Cancel button over `range`; null when none can be made.
    virtual std::unique_ptr<VEpochProgressAbstract> CreateProgress(const std::string& text, int64_t range) = 0;
    // A task-modal warning box with the program's caption.
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};
