#pragma once
// The layer's own link to wxWidgets: start-up, the one font set, and the
// conversions between the layer's types and wx's. Included by the layer's
// sources (and by tests that look under the layer), never by window code.

#include <string>

#include <wx/wx.h>

#include "platform/ui/defs.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/geometry.h"

namespace owl {

// Starts the platform once per process (safe to call again).
void InitPlatform();
bool PlatformStarted();

// The face every window and device context uses, so that text metrics do not
// depend on the machine's fonts (the build installs fonts-dejavu-core).
inline constexpr const char* DefaultFaceName = "DejaVu Sans";
inline constexpr int DefaultPointSize = 9;
wxFont DefaultFont();
wxFont ToWxFont(const TFont& font);
wxFont MakeFont(const std::string& face, int pointSize, bool bold = false, bool italic = false);

// The platform's standard icons by IDI_ number, drawn by the layer (32 x 32).
wxBitmap StockIcon(unsigned idi);

inline wxRect ToWx(const TRect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }
inline TRect FromWx(const wxRect& r) { return TRect(r.x, r.y, r.x + r.width, r.y + r.height); }
inline wxString ToWx(const std::string& s) { return wxString::FromUTF8(s); }

}  // namespace owl
