#pragma once
// Printing from the plots and the Az./El. table through the process's one
// printer, so that what Print Setup chose (file, paper, orientation) holds
// for every later Print of the run.

namespace owl {
class TPrintout;
class TWindow;
}  // namespace owl

// Print (24337): the print dialog, then the printout. Where it was written, or
// why it failed, is told in a message box owned by `owner`; a cancelled
// dialog tells nothing. False when nothing was printed.
bool bPrintWithDialog(owl::TWindow& owner, owl::TPrintout& printout);

// Print Setup (24338): the printer's set-up dialog (file, paper and orientation).
void vPrinterSetup(owl::TWindow* owner);
