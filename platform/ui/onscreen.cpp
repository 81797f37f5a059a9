/*
 * Ties work on top-level windows to the moment GTK has mapped them. PostMessageWhenOnScreen posts
 * at once or leaves a one-shot map-event handler that OnMap runs and removes. The placing code
 * relies on the same mapped test, while GiveFirstLayout works earlier, before the widget is
 * realized.
 */
#include "platform/ui/onscreen.h"

#include <algorithm>

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace owl {

namespace {

struct Pending {
    TWindow* window;
    TMsgId msg;
    TParam1 p1;
    TParam2 p2;
    gulong handler = 0;
};

gboolean OnMap(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    // Copied to locals because the disconnect below deletes the struct they come from.
    TWindow* window = pending->window;
    const TMsgId msg = pending->msg;
    const TParam1 p1 = pending->p1;
    const TParam2 p2 = pending->p2;
    // Frees `pending` through the destroy notify.
    g_signal_handler_disconnect(widget, pending->handler);
    window->PostMessage(msg, p1, p2);
    // FALSE lets the event go on to its other handlers.
    return FALSE;
}

bool OnScreen(GtkWidget* widget) {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    return gdk && gtk_widget_get_mapped(widget) && !(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_WITHDRAWN);
}

}  // namespace

void PostMessageWhenOnScreen(TWindow& topLevel, TMsgId msg, TParam1 p1, TParam2 p2) {
    wxWindow* top = topLevel.GetHandle() ? wxGetTopLevelParent(topLevel.GetHandle()) : nullptr;
    auto* widget = top ? static_cast<GtkWidget*>(top->GetHandle()) : nullptr;
    if (!widget || OnScreen(widget)) {
        topLevel.PostMessage(msg, p1, p2);
        return;
    }
    // The widget goes with its window, and the handler with it.
    auto* pending = new Pending{&topLevel, msg, p1, p2};
    // The id exists only once the connection is made, so it is filled in here; OnMap needs it to
    // disconnect itself.
    pending->handler = g_signal_connect_data(
        widget, "map-event", G_CALLBACK(OnMap), pending,
        [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags{});
}

bool IsOnScreen(wxWindow& w) {
    wxWindow* top = wxGetTopLevelParent(&w);
    auto* widget = top ? static_cast<GtkWidget*>(top->GetHandle()) : nullptr;
    return widget && top->IsShown() && OnScreen(widget);
}

void CentreOverOwner(wxWindow& topLevel) {
    if (topLevel.GetParent() && IsOnScreen(*topLevel.GetParent()))
        topLevel.CentreOnParent();
    else
        topLevel.Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void GiveFirstLayout(wxWindow& topLevel) {
    GtkWidget* widget = topLevel.GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_realized(widget))
        return;
    GtkAllocation now;
    gtk_widget_get_allocation(widget, &now);
    // GTK holds a widget at 1 by 1 until its first allocation, so another size means a layout has
    // taken place.
    if (now.width != 1 || now.height != 1)
        return;  // laid out already
    GtkRequisition least;
    gtk_widget_get_preferred_size(widget, &least, nullptr);
    const wxSize size = topLevel.GetSize();
    // Neither side may fall below the minimum: a 300 by 200 window whose menu bar needs a width of
    // 420 is laid out at 420 by 200.
    GtkAllocation first{0, 0, std::max(size.x, least.width), std::max(size.y, least.height)};
    gtk_widget_size_allocate(widget, &first);
}

bool CanGrabPointer(wxWindow& window) {
    GtkWidget* widget = window.m_wxwindow ? window.m_wxwindow : window.GetConnectWidget();
    return widget && gtk_widget_get_window(widget);
}

}  // namespace owl
