#pragma once
// The interface through which a long operation reports its steps to a wait
// dialog and learns whether the user cancelled, and its form that turns the
// steps into messages to a dialog window.

#include <cstdint>

#include "platform/ui/defs.h"

// Every bool result means "go on": false when the user asked to cancel.
class VWaitAbstract {
public:
    virtual ~VWaitAbstract() = default;
    virtual bool SetPartText(const char* text, unsigned part) = 0;
    virtual bool Begin(unsigned part) = 0;
    virtual bool End(unsigned part) = 0;
    virtual bool Progress(int32_t value, unsigned part) = 0;
};

// Messages from the wait interface to the wait dialog.
inline constexpr owl::TMsgId WM_WAIT_SETTEXT = owl::WM_USER + 2200;   // 3224
inline constexpr owl::TMsgId WM_WAIT_BEGIN = owl::WM_USER + 2201;     // 3225
inline constexpr owl::TMsgId WM_WAIT_END = owl::WM_USER + 2202;       // 3226
inline constexpr owl::TMsgId WM_WAIT_PROGRESS = owl::WM_USER + 2203;  // 3227
inline constexpr owl::TMsgId WM_WAIT_CANCEL = owl::WM_USER + 2204;    // 3228

class VWaitWindowsAbstract : public VWaitAbstract {
public:
    // range: the value that Progress counts as 100 %.
    explicit VWaitWindowsAbstract(int32_t range);

    bool SetPartText(const char* text, unsigned part) override;
    bool Begin(unsigned part) override;
    bool End(unsigned part) override;
    bool Progress(int32_t value, unsigned part) override;

    virtual owl::HWND GetWindowHandle() = 0;
    // Sets the dialog's caption.
    virtual bool SetText(const char* text);
    // Sets the cancel flag and returns the previous one.
    virtual bool SetCancelled(bool cancelled);

    int32_t GetRange() const { return range_; }

protected:
    // Sends to the dialog window; without a window the operation goes on (1).
    owl::TResult SendToDialog(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2);

    int32_t range_;
};
