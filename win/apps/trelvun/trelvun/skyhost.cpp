/*
 * Carries out what a project document asks of its surroundings by way of the main frame, the
 * date-time server and the stored settings. Reports, warnings and errors all end in ShowMessage,
 * which holds the caller in a modal box until it is answered. The caption and pane calls do
 * nothing while the frame has no window. The DOP and colour values come through a settings object
 * built anew for each call, so none is kept here.
 */
#include "win/apps/trelvun/trelvun/skyhost.h"

#include <algorithm>
#include <limits>

#include <wx/utils.h>

#include "indep/convert/dtserv.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/project/settings.h"
#include "win/owlext/wait/waitowl.h"
#include "win/owlext/winbar/msgvbar.h"

using namespace owl;

namespace {

// The computation's progress in the toolkit's wait window with Cancel; the
// window pumps the program's messages at each report, so the frames repaint
// and the Cancel button is seen while the computation runs.
class VWindowProgress : public VEpochProgressAbstract {
public:
    // The gauge counts in 32 bits, so the range is divided by a scale of at least 1. A range of
    // 5,000,000,000 gives 5,000,000,000 / 2,147,483,647 + 1 = 3 and a gauge of 1,666,666,666; a
    // range of 0 gives scale 1 and, through the max, a gauge of 1.
    VWindowProgress(TWindow& owner, const std::string& text, int64_t range)
        : scale_(range / std::numeric_limits<int32_t>::max() + 1),
          master_(&owner, text.c_str(), static_cast<int32_t>(std::max<int64_t>(range / scale_, 1)), true,
                  VWaitMaster::kProgress) {}
    // A Cancel seen while the window comes up is answered by the first report.
    bool Begin() override {
        master_.Begin(0);
        return !master_.HasFailed();
    }
    bool Progress(int64_t value) override { return master_.Progress(static_cast<int32_t>(value / scale_), 0); }
    void End() override { master_.End(0); }

private:
    // Must stay declared before master_, whose initializer divides by it: members are built in the
    // order of declaration.
    int64_t scale_;  // spans longer than the gauge's range are reported in larger units
    VWaitMaster master_;
};

constexpr uint16_t kAlmanacPane = 110;

}  // namespace

std::unique_ptr<VEpochProgressAbstract> VSkyvaneProjectHost::CreateProgress(const std::string& text, int64_t range) {
    return std::make_unique<VWindowProgress>(frame_, text, range);
}

void VSkyvaneProjectHost::SetWaitCursor(bool on) {
    // wxWidgets counts nested busy cursors, so each switch on needs its own switch off; the
    // wxIsBusy test lets an off without an on pass without effect.
    if (on) wxBeginBusyCursor();
    else if (wxIsBusy()) wxEndBusyCursor();
}

bool VSkyvaneProjectHost::Ask(const VOpenQuestion& question, const std::string& text) {
    // A question without a style of its own is asked as Yes/No with the warning icon. IDYES and
    // IDOK cover both kinds of box; every other answer, Cancel included, counts as no.
    unsigned style = question.style ? static_cast<unsigned>(question.style) : MB_YESNO | MB_ICONWARNING;
    int answer = MessageBox(&frame_, text, lpszProjectText(kTextCaption), style);
    return answer == IDYES || answer == IDOK;
}

void VSkyvaneProjectHost::Report(const std::string& text, int) { ShowMessage(text, false); }

void VSkyvaneProjectHost::ReportError(const std::string& text, int) { ShowMessage(text, true); }

void VSkyvaneProjectHost::ShowMessage(const std::string& text, bool error) {
    MessageBox(&frame_, text, lpszProjectText(kTextCaption),
               MB_OK | MB_TASKMODAL | (error ? MB_ICONERROR : MB_ICONWARNING));
}

void VSkyvaneProjectHost::SetAlmanacPane(const std::string& text) {
    // The info lives on the stack and points into text, which suits a message handled within the
    // call; a posted one would arrive after the info is gone.
    TGadgetTextInfo info{kAlmanacPane, text.c_str()};
    if (frame_.IsWindow()) frame_.HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&info));
}

void VSkyvaneProjectHost::SetDocumentTitle(const std::string& title) {
    if (!frame_.IsWindow()) return;
    const std::string name = lpszProjectText(kTextCaption);
    frame_.SetCaption(title.empty() ? name : name + " - " + title);
}

GPSTEMPS VSkyvaneProjectHost::CurrentTime() {
    GPSTEMPS now;
    now.SetCurrentTime();
    return now;
}

int VSkyvaneProjectHost::GetTimeFormat() { return VDateTimeServer::Instance().GetTimeFormat(); }
int32_t VSkyvaneProjectHost::GetLocalOffset() { return VDateTimeServer::Instance().GetLocalOffset(); }

int VSkyvaneProjectHost::GetDopAxis() {
    // The handle is held to the end of the function, so it outlives the settings object that is
    // given its helper.
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    return VSkyvaneSettings(*helper.operator->()).GetDopAxis();
}

int VSkyvaneProjectHost::GetDopPlotTop() {
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    return VSkyvaneSettings(*helper.operator->()).GetDopPlotTop();
}

int VSkyvaneProjectHost::GetColorCount() {
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    return VSkyvaneSettings(*helper.operator->()).GetColorCount();
}
