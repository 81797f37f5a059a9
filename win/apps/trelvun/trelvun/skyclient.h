#pragma once
// The MDI client of the main frame while no project is open, and the base of
// the project's client (skyclientproj.h): the commands that work alike with
// or without a project (control points, coordinate system, options, close
// window, receiver schedules and configurations, help, About), the display
// projection, and the settings an options page announces.

#include <functional>
#include <string>

#include "platform/ui/mdi.h"

class VSkyvaneDecoratedFrame;
class VSkyvaneProjectDocument;

class VSkyvaneMDIClient : public owl::TMDIClient {
public:
    explicit VSkyvaneMDIClient(VSkyvaneDecoratedFrame& frame);
    ~VSkyvaneMDIClient() override;

    bool Find(owl::TEventInfo& info) override;
    VSkyvaneDecoratedFrame& GetFrame() const { return frame_; }

    // The menu of a right click on the client: New and Open.
    virtual owl::TMenuRes SpeedMenu() const;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;

    void CmControlPoints();
    void CmCoordinateSystem();
    void CmCloseWindow();
    void CmOptions();
    void CmAbout();
    void CmHelpContents();
    void CmHelpSearch();
    // The receiver configuration libraries (Tools menu).
    void CmBinaryConfiguration0() { ConfigureBinaryReceiver(0); }
    void CmBinaryConfiguration1() { ConfigureBinaryReceiver(1); }
    void CmSeriesConfiguration0() { ConfigureReceiverSeries(0); }
    void CmSeriesConfiguration1() { ConfigureReceiverSeries(1); }
    // The receiver configurations of one receiver type (0 to 6).
    void CmConfigurations(int receiverType);
    void CmSchedules();
    // Applies a settings section that an options page has just written to
    // the frame.
    virtual void SettingsChanged(const char* section, int32_t value);
    // The projection definition that coordinates are shown in ([PROJECTION]
    // PROJECTIONID); storing it announces it when it or the list changed.
    static int16_t GetDisplayProjection();
    void SetDisplayProjection(int16_t id, bool changed);

protected:
    VSkyvaneProjectDocument* Project() const;
    void Warn(const std::string& text);
    // Tells in the status bar that OK in a point editor selected the point.
    void SaySelectedByOk(const char* kind, const std::string& name);
    // The site dialogs' table exceptions are shown and end the command.
    void RunSiteDialog(const std::function<void()>& dialog);

    VSkyvaneDecoratedFrame& frame_;

private:
    void ShowHelp(unsigned command);
    void ConfigureBinaryReceiver(int brand);
    void ConfigureReceiverSeries(int model);
};
