/*
 * Performs one card operation on a protocol object it does not own and shows the outcome. Step
 * finds the operation's texts in a table, calls the matching protocol method, and then reports an
 * error, a closing message or, for the status operation, the card's figures.
 */
#include "nerabell/qnt/qntutildlg.h"

#include <cstdio>

#include "nerabell/objects/texts.h"

namespace nerabell {

namespace {

struct Operation {
    int32_t code;
    uint32_t title, working, failed, done;
};
// The status row has no closing text, because ShowStatus presents its result instead.
constexpr Operation kOperations[] = {
    {kQntFormat, 3016, 3017, 3020, 3021},
    {kQntStatus, 3032, 3033, 3034, 0},
    {kQntProtect, 3024, 3025, 3026, 3027},
    {kQntEnable, 3028, 3029, 3030, 3031},
};

std::string Line(uint32_t label, const std::string& value) { return LoadText(label) + " " + value; }

}  // namespace

void QNTCardUtilDlg::Start() {
    CommBaseDlg::Start();
    KeepRunning();
}

void QNTCardUtilDlg::Step() {
    // Success is set in advance; the failure paths below replace it with Finish(0).
    Finish(1);
    const Operation* op = nullptr;
    for (const Operation& o : kOperations)
        if (o.code == operation_)
            op = &o;
    if (!op || !comm_) {
        Finish(0);
        return;
    }
    SetTitle(LoadText(op->title).c_str());
    Item(111).SetText(LoadText(op->working).c_str());
    QntCardStatus status;
    int32_t ok = 0;
    switch (operation_) {
        case kQntFormat: ok = comm_->FormatCard(); break;
        case kQntStatus: ok = comm_->GetCardStatus(&status); break;
        case kQntProtect: ok = comm_->SetProtection(true); break;
        // Only kQntEnable gets here, since a code outside the table has already returned.
        default: ok = comm_->SetProtection(false); break;
    }
    if (!ok) {
        ReportError(LoadText(op->failed).c_str(), comm_->ErrorText().c_str());
        Finish(0);
        return;
    }
    if (operation_ == kQntStatus)
        ShowStatus(status);
    else
        ReportError(LoadText(op->done).c_str(), nullptr);
}

void QNTCardUtilDlg::ShowStatus(const QntCardStatus& status) {
    char text[64];
    Item(108).SetText(Line(2504, status.type).c_str());
    std::snprintf(text, sizeof text, "%dK", status.sizeK);
    Item(112).SetText(Line(3036, text).c_str());
    // The whole K are rounded down: 40000 free bytes show as "40000 (39K)".
    std::snprintf(text, sizeof text, "%lu (%luK)", static_cast<unsigned long>(status.freeBytes),
                  static_cast<unsigned long>(status.freeBytes / 1024));
    // This item held the working text set by Step, which the free space now replaces.
    Item(111).SetText(Line(3037, text).c_str());
    Item(106).SetText(Line(3038, LoadText(status.batteryLow ? 3039 : 3040)).c_str());
    Item(107).SetText(Line(2021, LoadText(status.writeProtected ? 3042 : 3043)).c_str());
    if (IPrompt* prompt = Prompt())
        prompt->Run(prompt::kOk);
}

}  // namespace nerabell
