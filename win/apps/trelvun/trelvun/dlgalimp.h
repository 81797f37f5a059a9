#pragma once
// The almanac import dialog: the file-open dialog in which the user chooses a
// new almanac file and its family, and the owner of the download settings
// ([Download] in the program's settings file) that the receiver transfer
// dialogs ask for by message.

#include <cstdint>
#include <memory>

#include "indep/almanac/almanac/almanac.h"
#include "win/owlext/filedlg/filedlg.h"
#include "win/transf/ownermsg.h"

// Messages the dialog answers as the owner of a transfer (the second
// parameter is the argument).
inline constexpr owl::TMsgId WM_ALM_GETPATH = WM_COMM_GETPATH;            // char[261] -> 1
inline constexpr owl::TMsgId WM_ALM_GETSPEED = WM_COMM_GETSPEED;          // -> baud
inline constexpr owl::TMsgId WM_ALM_GETPORT = WM_COMM_GETPORT;            // -> port or -1
inline constexpr owl::TMsgId WM_ALM_SETPATH = WM_COMM_SETPATH;            // const char* -> 1
inline constexpr owl::TMsgId WM_ALM_SETSPEED = WM_COMM_SETSPEED;          // baud -> 1
inline constexpr owl::TMsgId WM_ALM_SETPORT = WM_COMM_SETPORT;            // port 0..3 -> 1
inline constexpr owl::TMsgId WM_ALM_GETSPEEDLIST = WM_COMM_GETSPEEDLIST;  // -> const uint16_t*

inline constexpr int IDD_ALMANAC_OPEN = 2951;
inline constexpr unsigned CM_ALMANAC_RECEIVE = 102;

// The almanac file-type code for the file type (filter entry, from 1) chosen.
unsigned uAlmanacCodeOfFileType(int filterIndex);

// Imports the almanac file chosen in the dialog (its name and file type). A
// file that cannot be read is reported over parent and gives null; an import
// that skipped damaged records tells the user how many.
std::unique_ptr<VAlmanac> ImportChosenAlmanac(owl::TWindow* parent, const owl::TOpenSaveDialog::TData& data);

class VAlmanacOpenDialog : public VFileOpenDialog {
public:
    // The parent must not be null.
    VAlmanacOpenDialog(owl::TWindow* parent, TData& data);
    bool Find(owl::TEventInfo& info) override;

    owl::TResult EvGetPath(owl::TParam1, owl::TParam2 buffer);
    owl::TResult EvGetSpeed(owl::TParam1, owl::TParam2);
    owl::TResult EvGetPort(owl::TParam1, owl::TParam2);
    owl::TResult EvSetPath(owl::TParam1, owl::TParam2 folder);
    owl::TResult EvSetSpeed(owl::TParam1, owl::TParam2 baud);
    owl::TResult EvSetPort(owl::TParam1, owl::TParam2 port);
    owl::TResult EvGetSpeedList(owl::TParam1, owl::TParam2);
    // Receives files from a receiver into the download folder and shows
    // them; an almanac file received alone is opened at once.
    void CmReceive();

    // baud when it is in the speed list, else 38400.
    static int ValidSpeed(int baud);
    static const uint16_t* SpeedList();
};
