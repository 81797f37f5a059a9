#pragma once
// Applies the display settings of the program's settings file to the running
// program: status bar and tool bar shown or not, the tool bar's buttons, and
// the time format and local offset of every time text. The options pages say
// which section changed with WM_OPTIONSCHANGED.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/eventhandler.h"
#include "platform/ui/gadgetwindow.h"
#include "platform/ui/window.h"

class VConfigManagerAbstract;

inline constexpr owl::TMsgId WM_OPTIONSCHANGED = 11024;

// lParam of WM_OPTIONSCHANGED, owned by the sender for the time of the send.
struct TOptionsChangedInfo {
    const char* Section;
    int32_t Value;
};

// Calls fn(Section, Value) for the record of a WM_OPTIONSCHANGED; a null record is an assertion.
owl::TResult vDispatchOptionsChanged(owl::TParam2 info, const std::function<void(const char*, int32_t)>& fn);

// The response-table entry of WM_OPTIONSCHANGED (its result is 0).
template <class C>
owl::TResponseEntry OnOptionsChanged(void (C::*fn)(const char*, int32_t)) {
    return {WM_OPTIONSCHANGED, 0, 0, true, [fn](owl::TEventHandler& h, owl::TParam1, owl::TParam2 p2) -> owl::TResult {
                C& self = owl::HandlerObject<C>(h);
                return vDispatchOptionsChanged(p2, [&](const char* s, int32_t v) { (self.*fn)(s, v); });
            }};
}

class VOptionsHelper {
public:
    // Builds the tool bar of the target window from the settings (the bar
    // already there, filled again, or a new one); null when it cannot be built.
    using TToolbarBuilder = std::function<owl::TControlBar*(const std::string& iniPath, const char* section,
                                                            const char* key, int resource, int barId,
                                                            owl::TWindow* target)>;
    static void SetToolbarBuilder(TToolbarBuilder builder);

    VOptionsHelper(const std::string& iniPath, owl::TWindow* target);
    virtual ~VOptionsHelper();

    virtual bool ApplySection(const char* section, const void* extra);
    void ShowBar(int id, const char* key, const char* section = nullptr);
    bool IsBarVisible(int id, const char* key = nullptr, const char* section = nullptr,
                      const bool* newValue = nullptr);
    void InsertToolbar();
    void RebuildToolbar(int id, int resource, const char* key, const char* section);
    void ApplyTime();

private:
    owl::TControlBar* BuildToolbar(int id, int resource, const char* key, const char* section);

    std::string iniPath_;
    owl::TWindow* target_;
    std::unique_ptr<VConfigManagerAbstract> config_;
};
