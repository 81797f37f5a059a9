/*
 * Execute drives a transfer in a fixed order: port, carrier, progress window, session, then the
 * DoTransfer of the subclass, whose 0, 1 or 2 decides the status line. A step that fails returns
 * before the later ones are set up, so CloseProgress runs only after OpenProgress has given a
 * window. Port, channel and session live as locals of Execute, while the subclasses hold the file
 * list or the result path.
 */
#include "win/transf/ztransf.h"

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
#include "indep/zmodem/transportchannel.h"
#include "platform/serial/port.h"
#include "win/transf/commsetup.h"

namespace {

constexpr unsigned kQueueSize = 4096;

}  // namespace

std::unique_ptr<TCommunicationComWindows> TTransferZModem::OpenPort() {
    int speed = owner_.GetSpeed();
    int port = owner_.GetPort();
    // Only a negative number means that the owner names no port; 0 is COM1 and must not fall into
    // this branch.
    if (port < 0)
        port = FirstPresentTransferPort();
    // Any port of the port list can carry a transfer.
    if (speed <= 0 || !serial::PortPresent(port))
        return nullptr;
    TComPortSettings settings;
    settings.port = static_cast<uint32_t>(port);
    settings.baud = static_cast<uint32_t>(speed);
    auto comm = std::make_unique<TCommunicationComWindows>(settings, kQueueSize, kQueueSize);
    if (comm->Open() != 0)
        return nullptr;
    return comm;
}

void TTransferZModem::Execute() {
    auto comm = OpenPort();
    if (!comm) {
        ui_.ShowMessage(IDS_TRANSF_NOPORT, "Unable to open communication port.  Aborting transfer.");
        return;
    }
    bool tolerant = false;
    if (!comm->IsCarrier()) {
        int answer = ui_.WaitForCarrier(*comm);
        if (answer == 2)
            return;
        // An answer of 1 leaves this false because the carrier came; 101 passes the user's choice
        // on to the session.
        tolerant = answer == 101;
    }
    zmodem::ZmodemObserver* progress = ui_.OpenProgress();
    if (!progress) {
        ui_.ShowMessage(IDS_TRANSF_NOPROGRESS, "Unable to setup progress dialog.  Aborting transfer.");
        return;
    }
    // A write that waits for room on the line ends at the user's cancel too.
    comm->Waits().SetIdle(
        [progress] { return progress->CancelRequested() ? transport::WaitContext::kCancelled : 0; });
    zmodem::TransportChannel channel(*comm->Link(), comm->Waits());
    zmodem::ZmodemSession session(channel, progress);
    session.carrierTolerant = tolerant;
    progress->Notify(zmodem::kCodeCreated, session.Status());
    int result = DoTransfer(session, *progress);
    if (result == 0) {
        ui_.StatusLine("Unable to complete transfer.");
        // Also a failure before the engine ran (no folder) ends in a failed outcome.
        session.Progress(zmodem::kStateFailed);
    }
    else if (result == 1)
        ui_.StatusLine("Transfer aborted.");
    // Comes before CloseProgress, which waits for the user, so the window has the final status by
    // then.
    progress->Notify(zmodem::kCodeFreed, session.Status());
    ui_.CloseProgress();
}

int TTransferZModemReceive::DoTransfer(zmodem::ZmodemSession& session, zmodem::ZmodemObserver& progress) {
    // Cleared first, so that a run that fails or brings several files does not leave the path of
    // an earlier run.
    result_.clear();
    std::string folder;
    if (!owner_.GetFolder(&folder))
        return 0;
    // The folder is passed to the engine; the process's current folder stays.
    std::vector<std::filesystem::path> received;
    if (zmodem::ZmodemReceive(session, folder, &received) == 0) {
        if (received.size() == 1)
            result_ = received.front().string();
        return 2;
    }
    return progress.CancelRequested() ? 1 : 0;
}

int TTransferZModemSend::DoTransfer(zmodem::ZmodemSession& session, zmodem::ZmodemObserver& progress) {
    if (files_.empty())
        return 0;
    if (zmodem::ZmodemSendFiles(session, files_) == 0)
        return 2;
    // The engine's failure alone does not tell why it stopped; a pending cancel request makes it
    // an abort instead of an error.
    return progress.CancelRequested() ? 1 : 0;
}
