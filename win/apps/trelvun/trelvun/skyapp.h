#pragma once
// The application object of the main program: its name, its strings, the
// main frame and the recent-projects list (through the frame).

#include <memory>
#include <string>

#include "platform/os/stringtable.h"
#include "win/owlext/mruapp/mruapp.h"

class NCmdLineServer;
class VSkyvaneDecoratedFrame;
class VFirstPaintProbe;

class VSkyvaneApplication : public VMRUApplication {
public:
    // firstArgument: argument 1 of the command line, or empty (no command line).
    explicit VSkyvaneApplication(std::string firstArgument = {});
    ~VSkyvaneApplication() override;

    // The program's arguments; the frame opens the project that argument 1
    // names. The application owns the holder and deletes the one it had.
    void SetCmdLineServer(NCmdLineServer* server);
    NCmdLineServer* GetCmdLineServer() const { return cmdLine_.get(); }

    // Whether the start shows the splash screen ("Version ..." for 5 seconds
    // beside the main window); the program turns it on, tests leave it off
    // unless they look at it.
    static void SetSplash(bool on);

    bool Find(owl::TEventInfo& info) override;
    void InitMainWindow() override;
    void InitInstance() override;
    int TermInstance(int status) override;
    VSkyvaneDecoratedFrame* GetFrame() const;

private:
    std::unique_ptr<NCmdLineServer> cmdLine_;
    const os::ResourceModule* previousStrings_ = nullptr;
    std::unique_ptr<VFirstPaintProbe> probe_;
};
