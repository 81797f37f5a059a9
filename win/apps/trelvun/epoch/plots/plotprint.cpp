/*
 * Prints through the single printer kept by the print service: a print saves the old set-up, runs
 * the dialog and the printout, hands the old set-up to the service and then reports in a message
 * box, while the set-up dialog goes straight to the service.
 */
#include "win/apps/trelvun/epoch/plots/plotprint.h"

#include "platform/ui/messagebox.h"
#include "platform/ui/printer.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/owlext/print/prtsrv.h"

namespace {

// Held for the run: the service deletes its printer, and with it the set-up,
// when its last handle goes.
VPrintServerAbstract& Service() {
    static const VPrintServerHandle handle;
    return *handle.operator->();
}

}  // namespace

bool bPrintWithDialog(owl::TWindow& owner, owl::TPrintout& printout) {
    VPrintServerAbstract& service = Service();
    owl::TPrinter& printer = *service.GetPrinter();
    // This is a copy because the dialog in Print may change the printer's own set-up. The service
    // gets it whatever Print returned, so a change made before a failed print is passed on too.
    const owl::TPrinter::TSetup before = printer.GetSetup();
    const bool printed = printer.Print(&owner, printout, true);
    service.NotifyIfPrinterChanged(before);
    if (printed)
        owl::MessageBox(&owner, sFillText(lpszPlotText(kPlotTextPrintWritten), {printer.GetSetup().OutputFile}),
                        sProgramName(), owl::MB_OK | owl::MB_ICONINFORMATION);
    else if (!printer.GetError().empty())
        owl::MessageBox(&owner, printer.GetError(), sProgramName(), owl::MB_OK | owl::MB_ICONWARNING);
    return printed;
}

void vPrinterSetup(owl::TWindow* owner) { Service().PrinterSetup(owner); }
