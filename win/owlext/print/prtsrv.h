#pragma once
// The print service of the process: it owns the printer and prints windows.
// A printable screen view builds a print view on demand; the service prints
// it with the printout the view chooses and reports a failure in a message.

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "indep/orlatec/singletn.h"
#include "platform/os/stringtable.h"
#include "indep/orlatec/statechange/statechange.h"
#include "platform/ui/eventhandler.h"
#include "platform/ui/printer.h"
#include "win/owlext/print/prtout.h"

inline constexpr unsigned CM_FILEPRINT = 24337;
inline constexpr unsigned CM_FILEPRINTERSETUP = 24338;

enum VPrintTextId : uint32_t {
    kTextPrintNoMemory = 11100,
    kTextPrintNoPrinter = 11101,
    kTextPrintInternal = 11102,
    kTextPrintCaption = 11110,
};
std::span<const os::StringEntry> PrintStringEntries();

// The printer could not print (its output cannot be written).
class TXPrinter : public std::runtime_error {
public:
    explicit TXPrinter(const std::string& what) : std::runtime_error(what) {}
};

class VPrintWindowAbstract;
class VPrintableWindowAbstract;

class VPrintServerAbstract : public VStateChangeServer {
public:
    VPrintServerAbstract() = default;
    ~VPrintServerAbstract() override;

    // A context of the current printer's paper and resolution that writes
    // nowhere, for measuring; the caller owns it.
    virtual owl::TDC* CreatePrintDC();
    virtual owl::TPrintout* CreatePrintout(owl::TWindow* window, const std::string& title) = 0;
    virtual owl::TWindow* CreatePrintWindow(VPrintableWindowAbstract* factory) = 0;
    // Prints the window and puts it back where its creation attributes say.
    virtual void PrintWindow(owl::TWindow* window);
    // Prints the factory's print view, reports a failure, and deletes the view.
    virtual void PrintFromFactory(VPrintableWindowAbstract* factory);
    virtual void PrinterSetup(owl::TWindow* parent);
    virtual void Print(owl::TWindow* window);
    virtual owl::TPrinter* CreatePrinter() = 0;

    owl::TPrinter* GetPrinter();
    // Tells the print DC servers when the printer's paper or resolution changed.
    void NotifyIfPrinterChanged(const owl::TPrintDialog::TData& before);
    // A PDF file can always be written, so printing is always offered.
    bool IsPrinterAvailable() const { return true; }

private:
    std::unique_ptr<owl::TPrinter> printer_;
};

class VPrintGenericServer : public VPrintServerAbstract {
public:
    owl::TPrintout* CreatePrintout(owl::TWindow* window, const std::string& title) override;
    owl::TWindow* CreatePrintWindow(VPrintableWindowAbstract* factory) override;
    owl::TPrinter* CreatePrinter() override;
};

// Makes the process's print service (the suite-style one).
struct VPrintServerCreator {
    static VPrintServerAbstract* Create();
};
using VPrintServerHandle = VSingletonFlexServerT<VPrintServerAbstract, VPrintServerCreator>;

// A print view: builds its own printout and answers the text-extent query.
class VPrintWindowAbstract {
public:
    virtual ~VPrintWindowAbstract() = default;
    virtual owl::TPrintout* CreatePrintout() = 0;
    // Columns and lines of the text; 1 and 1 unless the view says otherwise.
    virtual void GetTextExtent(int& columns, int& lines) {
        columns = 1;
        lines = 1;
    }
};

// A printable screen view: builds its print view; Print goes to the service.
class VPrintableWindowAbstract {
public:
    virtual ~VPrintableWindowAbstract() = default;
    virtual owl::TWindow* CreatePrintWindow() = 0;
    owl::TWindow* GetPrintWindow() { return CreatePrintWindow(); }
    // The Print command of the view.
    void CmPrint();
    bool PrintEnabled() const;
};
