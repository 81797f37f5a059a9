#pragma once
// Edits that hold a GPS time and show it in the program-wide time format
// (GPS week and seconds, UTC or local time); a format change redisplays every
// one. Two edits can be joined into a date and time pair that is shown, read
// and range-checked as one time. A right click switches the program's format
// between UTC and GPS time.

#include <cstdint>

#include "indep/convert/dtserv.h"
#include "indep/except/pointer.h"
#include "indep/orlatec/statechange/statechange.h"
#include "platform/ui/defs.h"
#include "win/owlext/combo/vedit.h"
#include "win/owlext/dtedit/dtchange.h"

// Sent to the parent when the focus leaves a date/time edit for a window
// outside its pair: p1 the state (0 valid, 1 invalid text, 2 out of range), p2 the control id.
inline constexpr owl::TMsgId WM_DATETIME_FOCUSLOST = owl::WM_USER + 1001;

// An edit of one time, told by the date/time server of every format change.
template <class TEditBase>
class VDateTimeStateSimpleClientT : public VStateChangeClientAbstract, public TEditBase {
public:
    VDateTimeStateSimpleClientT(owl::TWindow* parent, int id, owl::TModule* module, VDateTimeServer* server,
                                unsigned partFlags)
        : VStateChangeClientAbstract(VXCheckPtr(server)), TEditBase(parent, id, 0, module),
          partFlags_(static_cast<unsigned short>(partFlags)), server_(server) {}

    void OnStateChange(int) override { Display(); }
    virtual void SetDateTime(const GPSTEMPS& value, bool display) {
        value_ = value;
        if (display)
            Display();
    }
    GPSTEMPS GetDateTime() {
        ReadText();
        return value_;
    }
    virtual void Display() {
        if (!this->IsWindow())
            return;
        char text[128];
        server_->FormatTime(value_, partFlags_, text, sizeof text, " ");
        this->SetText(text);
    }
    virtual bool ReadText() { return true; }
    void SetupWindow() override {
        TEditBase::SetupWindow();
        Display();
    }
    unsigned GetPartFlags() const { return partFlags_; }
    VDateTimeServer* GetServer() const { return server_; }

protected:
    GPSTEMPS value_;
    unsigned short partFlags_;
    VDateTimeServer* server_;
};

class VDateTimeEditClient : public VDateTimeStateSimpleClientT<VEdit>, public VDateTimeFormatChange {
public:
    // A pair: the date edit first without partner, then the time edit with
    // the date edit as partner (their part flags must differ).
    VDateTimeEditClient(owl::TWindow* parent, int id, VDateTimeServer* server, unsigned partFlags,
                        VDateTimeEditClient* partner = nullptr);
    ~VDateTimeEditClient() override;

    void Display() override;
    bool ReadText() override;
    bool ReadPairText();
    // With a partner: the date part to the date edit, the time of day to the time edit.
    void SetPairDateTime(const GPSTEMPS& value, bool display);
    unsigned Transfer(GPSTEMPS* buffer, owl::TTransferDirection direction);
    bool CanClose() override;

    void EvKillFocus(owl::HWND gettingFocus) override;
    // The Tab key (backwards with shift): true when it is swallowed because
    // the next field lies outside the pair and the time is out of range (the
    // range message was shown and the focus stays).
    bool TabKey(bool backwards);
    // The field Tab (or shift+Tab) moves to in the parent.
    owl::HWND NextTabStop(bool backwards) const;
    void SetupWindow() override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;
    bool Find(owl::TEventInfo& info) override;

    VDateTimeEditClient* GetPartner() const { return partner_; }
    // The text and flags of the pair (or of this edit alone).
    std::string CombinedText() const;
    unsigned CombinedFlags() const;
    // The range check: true when disabled or without a range validator.
    bool CheckRange(bool report);

private:
    bool IsOwnWindow(owl::HWND window) const;

    VDateTimeEditClient* partner_ = nullptr;
    int focusState_ = 0;
};
