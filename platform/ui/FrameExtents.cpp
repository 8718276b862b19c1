#include "FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace {

// How long to wait between two looks at the window's frame property.
constexpr std::chrono::milliseconds PollInterval{5};
// The property holds left, right, top and bottom, in that order.
constexpr std::uint32_t ExtentCount = 4;

template <class TReply>
using TReplyPtr = std::unique_ptr<TReply, decltype(&std::free)>;

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* connection, std::string_view name)
{
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t AtomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t asked)
{
    const TReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, asked, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The names the exchange with the window manager uses.
struct TFrameAtoms {
    xcb_atom_t Supported;
    xcb_atom_t Request;
    xcb_atom_t Extents;
};

TReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type, std::uint32_t length)
{
    return {xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, length),
                                   nullptr),
            &std::free};
}

bool WindowManagerOffers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported, xcb_atom_t feature)
{
    // No window manager lists as many features as this; the standard names fewer than a hundred.
    constexpr std::uint32_t MaxFeatures = 1024;
    const auto reply = Property(connection, root, supported, XCB_ATOM_ATOM, MaxFeatures);
    if (!reply || reply->format != 32)
        return false;
    const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        if (offered[i] == feature)
            return true;
    return false;
}

void SendRequest(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t request)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // Requests to the window manager go to the root window, as its standard has it.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::optional<TFrameExtents> ReadExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const auto reply = Property(connection, window, property, XCB_ATOM_CARDINAL, ExtentCount);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * int(ExtentCount))
        return std::nullopt;
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return TFrameExtents{int(value[0]), int(value[1]), int(value[2]), int(value[3])};
}

} // namespace

std::optional<TFrameExtents> RequestFrameExtents(QWidget& window, std::chrono::milliseconds patience)
{
    // Qt's offscreen platform answers to the X11 interface too, without a connection.
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != "xcb" || !x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Asked all at once and answered in one round trip: the window is shown only after this.
    const xcb_get_geometry_cookie_t askedGeometry = xcb_get_geometry(connection, id);
    const xcb_intern_atom_cookie_t askedSupported = AskAtom(connection, "_NET_SUPPORTED");
    const xcb_intern_atom_cookie_t askedRequest = AskAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_intern_atom_cookie_t askedExtents = AskAtom(connection, "_NET_FRAME_EXTENTS");
    const TReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, askedGeometry, nullptr),
                                                       &std::free);
    const TFrameAtoms atoms{AtomOf(connection, askedSupported), AtomOf(connection, askedRequest),
                            AtomOf(connection, askedExtents)};
    if (!geometry || !WindowManagerOffers(connection, geometry->root, atoms.Supported, atoms.Request))
        return std::nullopt;

    // The answer is a property on the window; Qt reads the window's events, so look by asking.
    SendRequest(connection, geometry->root, id, atoms.Request);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (const auto answer = ReadExtents(connection, id, atoms.Extents))
            return answer;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(PollInterval);
    }
}
