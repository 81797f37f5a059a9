/*
 * Times the start-up by polling in two stages on one timer. The first waits for the frame to have
 * a project and posts the plot command; the second waits until the active window is that plot with
 * data painted, then reports to the descriptor and posts the exit command. The probe owns the
 * descriptor and must not outlive the frame it refers to.
 */
#include "win/apps/trelvun/trelvun/paintprobe.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <wx/timer.h>

#include "platform/ui/mdi.h"
#include "win/apps/trelvun/epoch/plots/epochgraphview.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"

namespace {

// Polled: nothing in the program tells when a plot has painted, and a probe
// that sits outside the plots keeps them as they are. A 2 ms period bounds
// what the poll adds to the figure.
constexpr int kPollMilliseconds = 2;

class Probe final : public VFirstPaintProbe, private wxTimer {
public:
    Probe(VSkyvaneDecoratedFrame& frame, int fd) : frame_(frame), fd_(fd) { Start(kPollMilliseconds); }
    ~Probe() override {
        Stop();
        // Still open only if the plot was not reported; Notify sets -1 after its own close, so the
        // number is not closed twice.
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void Notify() override {
        if (!asked_) {
            if (!frame_.GetProject()) return;
            // Set so that later ticks go on to the second stage and the command is posted once.
            asked_ = true;
            frame_.PostMessage(owl::WM_COMMAND, CM_POLARPLOT, 0);
            return;
        }
        owl::TMDIChild* child = frame_.GetMDIClient()->GetActiveMDIChild();
        auto* plot = child ? dynamic_cast<VEpochGraphView*>(child->GetClientWindow()) : nullptr;
        if (!plot || plot->GetViewKind() != CM_POLARPLOT || plot->GetDataPaints() == 0) return;
        Stop();
        static constexpr char kPainted[] = "painted\n";
        // The string's zero byte is left out. A failed write is passed over, and the program still
        // closes.
        [[maybe_unused]] ssize_t written = ::write(fd_, kPainted, sizeof kPainted - 1);
        ::close(fd_);
        fd_ = -1;
        frame_.PostMessage(owl::WM_COMMAND, CM_APPEXIT, 0);
    }

    VSkyvaneDecoratedFrame& frame_;
    int fd_;
    bool asked_ = false;
};

}  // namespace

std::unique_ptr<VFirstPaintProbe> VFirstPaintProbe::FromEnvironment(VSkyvaneDecoratedFrame& frame) {
    const char* value = std::getenv("ORBELLE_FIRST_PAINT_FD");
    if (!value || !*value) return nullptr;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    // The whole text must be a number, so "5x" is refused. The upper limit of 1048576 keeps the
    // cast to int exact.
    if (*end != '\0' || fd < 0 || fd > 1 << 20) return nullptr;
    return std::make_unique<Probe>(frame, static_cast<int>(fd));
}
