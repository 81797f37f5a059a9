/*
 * Carries a print request from a view to the printer and reports what went wrong. PrintFromFactory
 * has a temporary print view built, Print wraps that view in a printout and hands it to the
 * printer, and a failure travels back as an exception that becomes a message box. The server makes
 * its printer on first use and keeps it, so measuring, printing and change detection share one
 * setup. A change of paper or resolution during a print goes out through Notify.
 */
#include "win/owlext/print/prtsrv.h"

#include <new>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"

namespace {

constexpr os::StringEntry kEntries[] = {
    {kTextPrintNoMemory, "Insufficient memory to complete print operation. Try closing other applications."},
    {kTextPrintNoPrinter,
     "Either there is no selected printer, or the selected printer is invalid.  You can set the printer through "
     "File/Print Setup.  Print operation cancelled."},
    {kTextPrintInternal,
     "A fatal unknown internal problem  occured trying to perform the print operation.  Please contact your "
     "software vendor.  <%s>"},
    {kTextPrintCaption, "Print Management"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> PrintStringEntries() { return kEntries; }

VPrintServerAbstract::~VPrintServerAbstract() = default;

owl::TPrinter* VPrintServerAbstract::GetPrinter() {
    // CreatePrinter is called once at most per printer kept, so CreatePrintDC and
    // NotifyIfPrinterChanged look at the same setup. The caller gets a borrowed pointer and must
    // not delete it.
    if (!printer_)
        printer_.reset(VXCheckPtr(CreatePrinter()));
    return printer_.get();
}

void VPrintServerAbstract::PrinterSetup(owl::TWindow*) { GetPrinter(); }

owl::TDC* VPrintServerAbstract::CreatePrintDC() {
    const owl::TPrintDialog::TData& setup = GetPrinter()->GetSetup();
    return new owl::TPrintDC("/dev/null", setup.PaperPoints, setup.Dpi);
}

void VPrintServerAbstract::NotifyIfPrinterChanged(const owl::TPrintDialog::TData& before) {
    const owl::TPrintDialog::TData& now = GetPrinter()->GetSetup();
    // Paper and resolution are the two values CreatePrintDC builds its context from, so other
    // differences in the setup cause no notification.
    if (now.PaperPoints != before.PaperPoints || now.Dpi != before.Dpi)
        Notify(1);
}

void VPrintServerAbstract::Print(owl::TWindow* window) {
    VXCheckPtr(window);
    std::unique_ptr<owl::TPrintout> printout(CreatePrintout(window, window->GetCaption()));
    owl::TPrinter* printer = GetPrinter();
    // Taken by value, because the comparison after printing needs the setup as it stood before.
    const owl::TPrintDialog::TData before = printer->GetSetup();
    const bool printed = printer->Print(window, *VXCheckPtr(printout.get()), true);
    // Comes before the throw, so a setup that changed during a failed print is still announced.
    NotifyIfPrinterChanged(before);
    // A false result with an empty error text ends quietly; it takes a reason to raise TXPrinter.
    if (!printed && !printer->GetError().empty())
        throw TXPrinter(printer->GetError());
}

void VPrintServerAbstract::PrintWindow(owl::TWindow* window) {
    VXCheckPtr(window);
    // Copied first, so that nothing done to the window's attributes while printing can alter the
    // place it returns to.
    const auto attr = window->Attr;
    Print(window);
    window->SetWindowPos(nullptr, attr.X, attr.Y, attr.W, attr.H, owl::SWP_NOZORDER);
}

void VPrintServerAbstract::PrintFromFactory(VPrintableWindowAbstract* factory) {
    VXCheckPtr(factory);
    std::unique_ptr<owl::TWindow> window(CreatePrintWindow(factory));
    std::string text;
    // Stays zero on success. The handlers just prepare text and icon, and the box is shown after
    // the try block, when the exception has been dealt with.
    unsigned icon = 0;
    try {
        Print(window.get());
    } catch (const std::bad_alloc&) {
        text = sModuleText(kEntries, kTextPrintNoMemory);
        icon = os::MB_ICONERROR;
    } catch (const TXPrinter& x) {
        // The reason names the file that could not be written.
        text = sModuleText(kEntries, kTextPrintNoPrinter) + "\n\n" + x.what();
        icon = os::MB_ICONWARNING;
    } catch (const VXAssert& x) {
        text = sFillText(sModuleText(kEntries, kTextPrintInternal), {x.what()});
        icon = os::MB_ICONERROR;
    }
    if (icon) {
        const std::string caption = sModuleText(kEntries, kTextPrintCaption);
        iMessageBox(nullptr, text.c_str(), caption.c_str(), icon | os::MB_OK, nullptr);
    }
}

owl::TPrintout* VPrintGenericServer::CreatePrintout(owl::TWindow* window, const std::string& title) {
    VXCheckPtr(window);
    // A window that is also a print view supplies its own printout, and the title goes unused.
    // Other windows get the generic stretched printout under that title.
    if (auto* view = dynamic_cast<VPrintWindowAbstract*>(window))
        return view->CreatePrintout();
    return new VPrintoutGenericGraph(title, window, VPrintoutGeneric::kStretched);
}

owl::TWindow* VPrintGenericServer::CreatePrintWindow(VPrintableWindowAbstract* factory) {
    return VXCheckPtr(factory)->CreatePrintWindow();
}

owl::TPrinter* VPrintGenericServer::CreatePrinter() { return new owl::TPrinter; }

void VPrintableWindowAbstract::CmPrint() {
    // Static, so the handle made at the first print command is kept until the program ends,
    // whereas PrintEnabled takes one for the length of its call.
    static const VPrintServerHandle service;
    service->PrintFromFactory(this);
}

bool VPrintableWindowAbstract::PrintEnabled() const {
    const VPrintServerHandle service;
    return service->IsPrinterAvailable();
}
