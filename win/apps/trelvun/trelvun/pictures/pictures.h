#pragma once
// The main program's pictures, drawn by the program itself: the globe with a
// satellite's orbit that the splash and the About box show, the maker's name
// plate, and the welcome dialog's button pictures. They become the module's
// bitmaps under the ids the windows load them by.

#include <initializer_list>
#include <memory>

namespace owl {
class TDib;
class TModule;
}  // namespace owl

inline constexpr int IDB_ABOUT_LOGO = 3450;        // the logo on screens of more than 256 colours
inline constexpr int IDB_ABOUT_LOGO_FLAT = 3451;   // the same in a few flat colours
inline constexpr int IDB_ABOUT_MAKER = 3452;       // the maker's name plate
inline constexpr int IDB_WELCOME_REOPEN = 32103;
inline constexpr int IDB_WELCOME_REOPEN_OFF = 32104;
inline constexpr int IDB_WELCOME_NEW = 32107;
inline constexpr int IDB_WELCOME_OPEN = 32108;
inline constexpr int IDB_WELCOME_NONE = 32110;
inline constexpr int IDB_SPLASH_PICTURE = 32501;
inline constexpr int IDI_PROGRAM = 1001;           // the main window's icon

// The picture of one of the ids above; null for any other id.
std::unique_ptr<owl::TDib> ProgramPicture(int id);

// Adds the pictures of the ids to the module, each unless it has that bitmap already.
void vAddProgramPictures(owl::TModule& module, std::initializer_list<int> ids);
