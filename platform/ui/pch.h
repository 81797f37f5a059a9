// Precompiled header of the window layer, reused by every target that
// compiles wxWidgets code (see orbelle_ui_pch in this folder's CMakeLists.txt).
#include <wx/wx.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/notebook.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
