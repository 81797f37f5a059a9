/*
 * Keeps a set of input validators for each time format and lets the validator of an edit follow
 * the format in use. Each validator server is entered in a map under its time server; a format
 * change selects another set and notifies the clients. A client holds no rules of its own but
 * passes its calls to the validator that currently serves its part. The range validator is such a
 * client with two bounds, and it finds its server through the map, so that server must exist
 * first.
 */
#include "win/owlext/validatr/dtvalsrv.h"

#include <map>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "win/owlext/validatr/floatval.h"
#include "win/owlext/validatr/timeval.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"
#include "platform/ui/filtval.h"

namespace {

// Never destroyed: a server that outlives the other statics still finds it.
std::map<const VDateTimeServer*, VDateTimeStateValidatorServer*>& Servers() {
    static auto* servers = new std::map<const VDateTimeServer*, VDateTimeStateValidatorServer*>;
    return *servers;
}

}  // namespace

VDateTimeStateValidatorServer::VDateTimeStateValidatorServer(VDateTimeServer* server)
    : VStateValidatorServerAbstract(VXCheckPtr(server)), owner_(server) {
    using owl::TRangeValidator;
    // Built whole before the server takes them, so a failure leaves none behind.
    std::array<std::array<std::unique_ptr<owl::TValidator>, 4>, 3> sets;
    // Indexed by format, then in the order PartIndex gives: date, short time, time, precise time.
    // A week has 7 x 86400 = 604800 seconds, so 604799 is the last whole one.
    sets[VDateTimeServer::kFormatGPS] = {std::make_unique<TRangeValidator>(0, 9999),
                                         std::make_unique<TRangeValidator>(0, 604799),
                                         std::make_unique<TRangeValidator>(0, 604799),
                                         std::make_unique<TFloatValidator>(0, 604799.99, 2)};
    for (int f : {VDateTimeServer::kFormatUTC, VDateTimeServer::kFormatLocal})
        sets[f] = {std::make_unique<TDateValidator>(true),
                   std::make_unique<TShortTimeValidator>("00:00", "23:59", true),
                   std::make_unique<TTimeValidator>(true, 0, true), std::make_unique<TTimeValidator>(true, 2, true)};
    sets_ = std::move(sets);
    // Entered last, so the map does not lead to an object whose validators are still missing.
    Servers()[owner_] = this;
}

VDateTimeStateValidatorServer::~VDateTimeStateValidatorServer() { Servers().erase(owner_); }

// Uses find because the index operator would add an empty entry for an unknown server. Null means
// that none is registered.
VDateTimeStateValidatorServer* VDateTimeStateValidatorServer::Of(const VDateTimeServer* server) {
    auto it = Servers().find(server);
    return it == Servers().end() ? nullptr : it->second;
}

// The format indexes the sets, hence the check. It is stored before the clients are told, so a
// client that asks for its validator during Notify gets the new one.
void VDateTimeStateValidatorServer::OnStateChange(int format) {
    vAssert(format >= VDateTimeServer::kFormatGPS && format <= VDateTimeServer::kFormatLocal);
    current_ = format;
    Notify(format);
}

// Takes exactly one part; flags combined from several match no case and fail.
int VDateTimeStateValidatorServer::PartIndex(unsigned partFlag) {
    switch (partFlag) {
    case VDateTimeServer::kDate: return 0;
    case VDateTimeServer::kShortTime: return 1;
    case VDateTimeServer::kTime: return 2;
    case VDateTimeServer::kPreciseTime: return 3;
    default: vThrowAssert(__FILE__, __LINE__);
    }
}

// The server keeps ownership. The result depends on the current format, so ask again after a
// change instead of keeping the pointer.
owl::TValidator* VDateTimeStateValidatorServer::GetValidator(unsigned partFlag) {
    return sets_[current_][PartIndex(partFlag)].get();
}

void vInstallDateTimeValidators() {
    // The factory has to be in place before the instance is asked to make its validator server.
    VDateTimeServer::SetValidatorServerFactory(
        [](VDateTimeServer* server) { return std::make_unique<VDateTimeStateValidatorServer>(server); });
    VDateTimeServer::Instance().MakeValidatorServer();
}

// --- client ---

VStateValidatorClient::VStateValidatorClient(unsigned partFlag, VStateValidatorServerAbstract* server)
    : VStateChangeClientAbstract(VXCheckPtr(server)), partFlag_(static_cast<unsigned short>(partFlag)),
      server_(server) {
    // Asks the server for the current validator, so server_ and partFlag_ must be set by now.
    RefreshOptions();
}

// Looked up on each call, so a format change takes effect with the next one.
owl::TValidator* VStateValidatorClient::Current() const { return VXCheckPtr(server_->GetValidator(partFlag_)); }

void VStateValidatorClient::Error(owl::TWindow* owner) { Current()->Error(owner); }
bool VStateValidatorClient::IsValidInput(std::string& input, bool suppressFill) {
    return Current()->IsValidInput(input, suppressFill);
}
bool VStateValidatorClient::IsValid(const std::string& input) { return Current()->IsValid(input); }
unsigned VStateValidatorClient::Transfer(std::string& text, void* buffer, owl::TTransferDirection direction) {
    return Current()->Transfer(text, buffer, direction);
}

// Copies the three options from the current validator. Clearing them first keeps an option of the
// previous format from lingering.
void VStateValidatorClient::RefreshOptions() {
    owl::TValidator* v = Current();
    Options = 0;
    for (unsigned option : {voFill, voTransfer, voOnAppend})
        if (v->HasOption(option))
            Options |= option;
}

// --- range ---

namespace {

VStateValidatorServerAbstract* ValidatorServerOf(VDateTimeServer* server) {
    VDateTimeStateValidatorServer* s = VDateTimeStateValidatorServer::Of(VXCheckPtr(server));
    return VXCheckPtr(s);
}

// Rounds down to a multiple of ticks within the week: 123456 with 6000 gives 120000, with 100
// gives 123400.
GPSTEMPS CutDown(const GPSTEMPS& t, int32_t ticks) {
    return GPSTEMPS(t.GetWeek(), t.GetTimeOfWeek() - t.GetTimeOfWeek() % ticks);
}

}  // namespace

// The two bounds may come in either order.
VDateTimeRangeValidator::VDateTimeRangeValidator(unsigned partFlag, VDateTimeServer* server, const GPSTEMPS& first,
                                                 const GPSTEMPS& second, unsigned pairFlags, bool usePair)
    : VStateValidatorClient(partFlag, ValidatorServerOf(server)), usePair_(usePair),
      pairFlags_(static_cast<unsigned short>(pairFlags)), min_(first < second ? first : second),
      max_(first < second ? second : first), dateTimeServer_(server) {
    const unsigned flags = usePair ? pairFlags : partFlag;
    if (flags > 15) {
        // The bounds lose what the shown format leaves out, so a time typed exactly as the lower
        // bound is displayed still counts as inside.
        if (flags & VDateTimeServer::kShortTime) {
            min_ = CutDown(min_, 6000);
            max_ = CutDown(max_, 6000);
        } else if (flags & VDateTimeServer::kTime) {
            min_ = CutDown(min_, 100);
            max_ = CutDown(max_, 100);
        }
    }
}

// Both bounds are inside the range. A pair compares full instants, a date part whole days, and a
// time part only the time of day.
bool VDateTimeRangeValidator::IsInRange(const GPSTEMPS& time, bool report) {
    bool in;
    if (usePair_) {
        in = min_ <= time && time <= max_;
    } else if (partFlag_ & VDateTimeServer::kDateBits) {
        const GPSTEMPS t = CutDown(time, kTicksPerDay);
        in = CutDown(min_, kTicksPerDay) <= t && t <= CutDown(max_, kTicksPerDay);
    } else {
        // Week 0 and the remainder of a day make times from different days comparable.
        auto ofDay = [](const GPSTEMPS& x) { return GPSTEMPS(0, x.GetTimeOfWeek() % kTicksPerDay); };
        in = ofDay(min_) <= ofDay(time) && ofDay(time) <= ofDay(max_);
    }
    if (!in && report)
        ShowRangeError();
    return in;
}

void VDateTimeRangeValidator::ShowRangeError() {
    // The same choice of flags as in the constructor, so the message shows the bounds with the
    // parts they were cut to.
    const unsigned short flags = usePair_ ? pairFlags_ : partFlag_;
    const VValidatorTextId id = usePair_                          ? kTextDateTimeBetween
                                : partFlag_ == VDateTimeServer::kDate ? kTextDateBetween
                                                                      : kTextTimeBetween;
    char low[128], high[128];
    dateTimeServer_->FormatTime(min_, flags, low, sizeof low, " ");
    dateTimeServer_->FormatTime(max_, flags, high, sizeof high, " ");
    const std::string text = sFillText(sValidatorText(id), {low, high});
    const std::string caption = sValidatorText(kTextOutOfRange);
    iMessageBox(nullptr, text.c_str(), caption.c_str(), os::MB_ICONWARNING | os::MB_OK, nullptr);
}
