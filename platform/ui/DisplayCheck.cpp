/*
 * Works out from the environment whether Qt would use X11 and, if so, opens a trial connection to
 * the display and closes it again.
 */
#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace {

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads as an empty one.
    return value ? value : "";
}

// Qt picks its platform from QT_QPA_PLATFORM, or else from the session's type, or else X11.
bool ToolkitUsesX11()
{
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    if (!platform.empty())
        return platform.starts_with("xcb");
    return Environment("XDG_SESSION_TYPE") != "wayland";
}

} // namespace

void RequireDisplay()
{
    if (!ToolkitUsesX11())
        return;
    const std::string_view name = Environment("DISPLAY");
    if (name.empty())
        throw ENoDisplay("cannot open display: DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(std::string(name).c_str(), nullptr);
    // xcb_connect returns an object even on failure, so the error is read from it, and it is
    // released before the throw.
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        throw ENoDisplay("cannot open display " + std::string(name));
}
