// The library's exported entries; each runs inside the entry guard, and an
// exception that reaches one is written to the debug output.
#include "classlib/base/entryguard.h"
#include "nerabell/core/exports.h"
#include "nerabell/core/selectedfiles.h"
#include "nerabell/core/server.h"
#include "nerabell/dwq/carddialogs.h"
#include "nerabell/ui/pellionstatus.h"
#include "nerabell/ui/runwindow.h"
#include "nerabell/zbin/zbindialogs.h"
#include "platform/com/activation.h"
#include "platform/os/debugout.h"

namespace {

// Handed to the guard by each entry below, so messages from this library carry one prefix in the
// debug output.
void Report(const std::string& text) { os::OutputDebugString("Nerabell: " + text); }

using nerabell::zbin::kTextReceiving;
using nerabell::zbin::kTextSending;

// Shared by the four file-status exports, which differ only in the label they pass. The guard
// works with a value, so the lambda returns a 0 that nobody reads.
void FileStat(uint32_t label, const char* name, unsigned long context)
{
    entryguard::Run(0, Report, [&] {
        nerabell::zbin::FileStat(label, name, context);
        return 0;
    });
}

void FileProgress(long value, unsigned long context)
{
    entryguard::Run(0, Report, [&] {
        // A long is 64 bits wide on some platforms, so the narrowing to the 32-bit value used
        // further down is done here, once for the four progress exports.
        nerabell::zbin::FileProgress(static_cast<int32_t>(value), context);
        return 0;
    });
}

// The entry object is in the core and the models below the windows: their
// windows are set when the library loads.
[[maybe_unused]] const bool kWindowSet = (nerabell::SetDownloadUploadWindow(&nerabell::RunDownloadUpload), true);
// The comma expression turns the setter call into the value true, so initialising the constant is
// what makes the call. Removing the constant as unused would leave the status window unset.
[[maybe_unused]] const bool kPellionStatusSet =
    (nerabell::pellion::SetStatusWindow(&nerabell::RunPellionStatus), true);

}  // namespace

// Results of the inner call pass through unchanged; E_FAIL is what the guard is given for the case
// where an exception arrives instead.
HRESULT QVLCommunications::Create(QVLCommunications** out)
{
    return entryguard::Run(E_FAIL, Report, [&] { return nerabell::CreateCommunications(out); });
}

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return entryguard::Run(E_FAIL, Report, [&] { return nerabell::GetClassObject(clsid, riid, object); });
}

// The fallback here is S_FALSE, not an error code: to COM it means the library must stay loaded,
// the cautious answer when the real state could not be found out.
extern "C" HRESULT DllCanUnloadNow()
{
    return entryguard::Run(S_FALSE, Report, [] { return nerabell::CanUnloadNow(); });
}

extern "C" HRESULT DllRegisterServer()
{
    return entryguard::Run(E_FAIL, Report, [] {
        // The address of a function inside this library leads to the library's own file. The
        // running program's path would register the wrong module.
        return nerabell::RegisterServer(com::ModuleFileOf(reinterpret_cast<const void*>(&DllRegisterServer)));
    });
}

extern "C" HRESULT DllUnregisterServer()
{
    return entryguard::Run(E_FAIL, Report, [] { return nerabell::UnregisterServer(); });
}

// In both list functions that return a value, 0 is also the result after an exception, so a caller
// sees it as an ordinary 0.
extern "C" int hlc_AddFileToList(const char* path)
{
    return entryguard::Run(0, Report, [&] { return nerabell::AddSelectedFile(path); });
}

extern "C" int hlc_GetSelectedFile(char* buffer, unsigned size)
{
    return entryguard::Run(0, Report, [&] { return nerabell::GetSelectedFile(buffer, size); });
}

extern "C" void hlc_ClearSelectedFiles()
{
    entryguard::Run(0, Report, [] {
        nerabell::ClearSelectedFiles();
        return 0;
    });
}

// The first two parameters are unnamed because they are not used: the call passes on only the
// context.
extern "C" void DOSFormatStat(char*, long, unsigned long context)
{
    entryguard::Run(0, Report, [&] {
        dwq::FormatStatus(context);
        return 0;
    });
}

extern "C" void DOSFormatProgress(long position, unsigned long context)
{
    entryguard::Run(0, Report, [&] {
        dwq::FormatProgress(static_cast<int32_t>(position), context);
        return 0;
    });
}

// The middle argument is dropped, and the context is what ties the call to its transfer.
// FSendFileStat behaves identically under its own exported name.
extern "C" void SendFileStat(const char* name, unsigned long, unsigned long context)
{
    FileStat(kTextSending, name, context);
}

extern "C" void SendFileProgress(long value, unsigned long context) { FileProgress(value, context); }

extern "C" void RecvFileStat(const char* name, unsigned long, unsigned long context)
{
    FileStat(kTextReceiving, name, context);
}

extern "C" void RecvFileProgress(long value, unsigned long context) { FileProgress(value, context); }

extern "C" void FSendFileStat(const char* name, unsigned long, unsigned long context)
{
    FileStat(kTextSending, name, context);
}

extern "C" void FSendFileProgress(long value, unsigned long context) { FileProgress(value, context); }

extern "C" void FRecvFileStat(const char* name, unsigned long, unsigned long context)
{
    FileStat(kTextReceiving, name, context);
}

extern "C" void FRecvFileProgress(long value, unsigned long context) { FileProgress(value, context); }
