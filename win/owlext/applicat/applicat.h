#pragma once
// The program's application base: help (a help file, a context, F1 and the
// help commands), a memory reserve re-armed when the program idles, error
// texts with a severity marker, the hand-over to an earlier instance, and the
// caption built from the program's version.

#include <cstdint>
#include <functional>
#include <string>

#include "indep/except/xmsg.h"
#include "platform/ui/application.h"
#include "platform/ui/geometry.h"

inline constexpr unsigned CM_HELPCONTEXT = 32502;
inline constexpr unsigned CM_HELPONHELP = 32503;
inline constexpr unsigned VK_F1 = 0x70;

class VApplication : public owl::TApplication {
public:
    // maxApplications: how many application objects may run (the program passes 1).
    VApplication(const char* name, int32_t maxApplications, owl::TModule* module = nullptr);
    ~VApplication() override;

    int Run() override;
    bool IdleAction(long idleCount) override;
    bool ProcessAppMsg(owl::TMsg& msg) override;
    bool CanClose() override;
    void InitInstance() override;
    bool Find(owl::TEventInfo& info) override;
    // Shows an error text; a marker behind its NUL sets how: 'I' not shown
    // (returns 0), 'F' without the prompt line. Returns the box's answer.
    virtual int Error(const xmsg& x, unsigned captionId, unsigned promptId);

    virtual void ShowHelpContext();
    virtual void ShowHelpOnHelp();
    void Help() { ShowHelpContext(); }

    // The text must be valid (not null, printable first character).
    static void SetHelpFile(const char* path);
    static const std::string& GetHelpFile();
    // Returns the previous context.
    static int SetHelpContext(int id);
    static int32_t LiveApplications();

    // The caption from the program's version: format filled with the product
    // version (" - " and the private build when there is one), or with "***".
    void BuildCaption(const char* format, std::string& out);
    // Where BuildCaption reads the version (product version, private build);
    // false when there is none. The program's shell sets it.
    using TVersionReader = std::function<bool(std::string& product, std::string& privateBuild)>;
    static void SetVersionReader(TVersionReader reader);

    // Shows the splash window for a moment; a missing picture or window means no splash.
    void ShowSplashScreen(const char* text, const owl::TRect& textRect);

    bool OutOfMemoryReported() const { return oomReported_; }

private:
    int32_t maxApplications_;
    bool oomReported_ = false;
};
