/*
 * Turns the file picked in the open dialog into an almanac, and answers the transfer windows'
 * questions about download folder, speed and port. Find routes each message to its handler, and
 * the handlers keep no copy of a setting: they go to the [Download] section anew on each call, so
 * a value one window stores is what the next one reads. CmReceive passes this dialog to those
 * windows as owner, then asks its own path handler which folder to show before it deals with the
 * received file.
 */
#include "win/apps/trelvun/trelvun/dlgalimp.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "classlib/base/numparse.h"
#include "indep/almanac/factory/fctalm.h"
#include "indep/except/pointer.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "indep/strutil/strutil.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/trelvun/skytexts.h"
#include "win/owlext/config/cfgmng.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/transf/dlgcset.h"
#include "win/transf/xferwindows.h"

using namespace owl;

namespace {

const char* const kSource = "win/apps/trelvun/trelvun/dlgalimp";
// Must stay one of kSpeeds: ValidSpeed falls back on it without looking it up.
constexpr int kDefaultSpeed = 38400;
constexpr unsigned kPathChars = 261;
// The closing 0 ends the list for ValidSpeed and for those who get the bare pointer, as no length
// goes with it. Entries must fit 16 bits, so at most 65535.
const uint16_t kSpeeds[] = {300, 1200, 2400, 9600, 14400, 19200, 38400, 0};

constexpr unsigned kTextProgramName = 220;
constexpr unsigned kTextNotAnAlmanac = 286;
constexpr unsigned kTextAlmanacExtension = 304;
constexpr os::StringEntry kEntries[] = {
    {kTextProgramName, "Orbelle"},
    {kTextNotAnAlmanac, "The file %s might not be an almanac file."},
    {kTextAlmanacExtension, "ALM"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

using HelperHandle = VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>;

// A new manager on [Download] of the program's settings file, each time.
std::unique_ptr<VConfigManagerAbstract> Download() {
    HelperHandle helper;
    std::string ini;
    helper->GetIniFileName(ini);
    return std::unique_ptr<VConfigManagerAbstract>(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "Download", ini.c_str()));
}

std::string ProgramFolder() {
    HelperHandle helper;
    return helper->GetDirectoryServer()->GetProgramDirectory();
}

}  // namespace

// The codes do not follow the entries' order (entry 2 gives 6, entry 4 gives 7), so a change to
// the dialog's filter list needs this switch changed with it. An entry outside 1 to 5 gives 0.
unsigned uAlmanacCodeOfFileType(int filterIndex) {
    switch (filterIndex) {
    case 1: return 1;
    case 2: return 6;
    case 3: return 9;
    case 4: return 7;
    case 5: return 5;
    default: return 0;
    }
}

std::unique_ptr<VAlmanac> ImportChosenAlmanac(TWindow* parent, const TOpenSaveDialog::TData& data) {
    constexpr const char* kCaption = "Almanac import";
    try {
        VAlmanacFactory factory(data.FileName.c_str(), uAlmanacCodeOfFileType(data.FilterIndex));
        std::unique_ptr<VAlmanac> almanac = factory.CreateAlmanac();
        // Asked for after CreateAlmanac, since the names come from that reading. Skipped records
        // do not fail the import: the almanac is returned after the warning.
        const std::string skipped = sSkippedAlmanacRecordsMessage(factory.GetSkippedRecordNames());
        if (!skipped.empty())
            MessageBox(parent, skipped, kCaption, MB_OK | MB_ICONWARNING);
        return almanac;
    } catch (const VAlmanacAbstractParser::VXAlmanacParser& e) {
        // Just the parser's own exceptions end here as a message and null; others pass on to the
        // caller.
        MessageBox(parent, sAlmanacParserMessage(e, data.FileName), kCaption, MB_OK | MB_ICONERROR);
        return nullptr;
    }
}

// The parent is checked inside the base's argument list, so a null one is caught before the base
// constructor runs.
VAlmanacOpenDialog::VAlmanacOpenDialog(TWindow* parent, TData& data)
    : VFileOpenDialog(VXCheckPtr(parent, kSource, __LINE__, kXKindNullPointer), data, IDD_ALMANAC_OPEN,
                      kTextOpenAlmanac) {
    AddCommandButton(CM_ALMANAC_RECEIVE, "&Receive...");
}

bool VAlmanacOpenDialog::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnMessage(WM_ALM_GETPATH, &VAlmanacOpenDialog::EvGetPath),
        OnMessage(WM_ALM_GETSPEED, &VAlmanacOpenDialog::EvGetSpeed),
        OnMessage(WM_ALM_GETPORT, &VAlmanacOpenDialog::EvGetPort),
        OnMessage(WM_ALM_SETPATH, &VAlmanacOpenDialog::EvSetPath),
        OnMessage(WM_ALM_SETSPEED, &VAlmanacOpenDialog::EvSetSpeed),
        OnMessage(WM_ALM_SETPORT, &VAlmanacOpenDialog::EvSetPort),
        OnMessage(WM_ALM_GETSPEEDLIST, &VAlmanacOpenDialog::EvGetSpeedList),
        OnCommand(CM_ALMANAC_RECEIVE, &VAlmanacOpenDialog::CmReceive),
    };
    // The dialog's own entries come first; what they do not match goes to the base dialog.
    return table.Find(*this, info) || VFileOpenDialog::Find(info);
}

const uint16_t* VAlmanacOpenDialog::SpeedList() { return kSpeeds; }

// 19200 comes back as it is, while 19201 gives 38400. So does 0, because the loop stops at the end
// mark before comparing it.
int VAlmanacOpenDialog::ValidSpeed(int baud) {
    for (const uint16_t* s = kSpeeds; *s; ++s)
        if (*s == baud)
            return baud;
    return kDefaultSpeed;
}

TResult VAlmanacOpenDialog::EvGetPath(TParam1, TParam2 buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    if (!out)
        vThrowAssert(kSource, __LINE__);
    char path[kPathChars] = "";
    Download()->GetString("Path", path, sizeof path);
    // A missing or empty setting means the program's folder.
    std::string folder = path[0] ? std::string(path) : ProgramFolder();
    std::strncpy(out, folder.c_str(), kPathChars - 1);
    // strncpy writes no zero byte when the folder fills all 260 characters, so the last byte of
    // the caller's 261 is set here.
    out[kPathChars - 1] = '\0';
    return 1;
}

TResult VAlmanacOpenDialog::EvGetSpeed(TParam1, TParam2) {
    char text[32] = "";
    if (!Download()->GetString("Speed", text, sizeof text))
        return kDefaultSpeed;
    const char* p = text;
    long baud = 0;
    // The limits are tested on the long before the cast, so a huge number cannot wrap into a
    // listed speed. Text that is not a number ends as 38400 too.
    return ValidSpeed(boScanInt(p, baud) && baud > 0 && baud < 1000000 ? static_cast<int>(baud) : kDefaultSpeed);
}

TResult VAlmanacOpenDialog::EvGetPort(TParam1, TParam2) {
    int port = -1;
    // With no port stored the answer is -1, which EvSetPort would refuse to store.
    Download()->GetInt("CommPort", &port, -1);
    return port;
}

TResult VAlmanacOpenDialog::EvSetPath(TParam1, TParam2 folder) {
    auto* text = reinterpret_cast<const char*>(folder);
    if (!text)
        vThrowAssert(kSource, __LINE__);
    std::string value = text[0] ? std::string(text) : ProgramFolder();
    Download()->WriteString("Path", value.c_str());
    return 1;
}

TResult VAlmanacOpenDialog::EvSetSpeed(TParam1, TParam2 baud) {
    // A speed outside the list, 0 included, comes back as 38400 and so differs from baud. The
    // comparison uses the uncast baud, so bits lost in the cast also count as a difference.
    if (ValidSpeed(static_cast<int>(baud)) != baud)
        vThrowAssert(kSource, __LINE__);
    Download()->WriteString("Speed", std::to_string(baud).c_str());
    return 1;
}

TResult VAlmanacOpenDialog::EvSetPort(TParam1, TParam2 port) {
    if (port < 0 || port > 3)
        vThrowAssert(kSource, __LINE__);
    Download()->WriteInt("CommPort", static_cast<int>(port));
    return 1;
}

TResult VAlmanacOpenDialog::EvGetSpeedList(TParam1, TParam2) { return reinterpret_cast<TResult>(kSpeeds); }

void VAlmanacOpenDialog::CmReceive() {
    const std::string caption = sModuleText(kEntries, kTextProgramName);
    TDialogCommSetup setup(this, caption, this);
    if (setup.Execute() != IDOK)
        return;
    // The job uses owner and windows, so they are declared before it and destroyed after it.
    TTransferOwnerWindow owner(this);
    TTransferWindows windows(this, caption);
    TTransferZModemReceive job(owner, windows);
    job.Execute();

    char folder[kPathChars] = "";
    // Read after the setup and the transfer, so a folder stored meanwhile is the one shown.
    HandleMessage(WM_ALM_GETPATH, 0, reinterpret_cast<TParam2>(folder));
    ShowFolder(folder);
    const std::string& received = job.ResultPath();
    // Without a single result path the dialog stays open on the folder, and the user picks from
    // there.
    if (received.empty())
        return;
    // The path keeps its case: names differ by case here.
    ShowFile(received);
    const std::string extension = std::filesystem::path(received).extension().string();
    const std::string almanac = sModuleText(kEntries, kTextAlmanacExtension);
    // extension() keeps the dot: "week.alm" gives ".alm", and + 1 leaves "alm", which equals "ALM"
    // without case. The empty test must come first, as + 1 would step past the end of an empty
    // string.
    if (!extension.empty() && iStrCmpI(extension.c_str() + 1, almanac.c_str()) == 0) {
        // The file is taken with the file type now selected in the dialog; the extension does not
        // change it.
        Choose(received, Data.FilterIndex);
        return;
    }
    MessageBox(this, sFillText(sModuleText(kEntries, kTextNotAnAlmanac), {received}), caption,
               MB_OK | MB_ICONWARNING);
}
