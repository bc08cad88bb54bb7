#pragma once

#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace test {

// The X server as the window manager keeps it, read over the application's own connection.
class XDesktop {
public:
    XDesktop()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (m_connection)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    bool ready() const { return m_connection != nullptr; }

    xcb_atom_t atom(const char *name) const
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QList<quint32> property(xcb_window_t window, const char *name, xcb_atom_t type) const
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, atom(name), type, 0, 4096);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &free);
        QList<quint32> values;
        if (!reply || reply->format != 32)
            return values;
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
        return values;
    }

    // The managed windows, bottom to top.
    QList<quint32> stacking() const { return property(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW); }

    // A window's outer rectangle on the screen, its frame included; empty until the manager has framed it.
    QRect frame(xcb_window_t window) const
    {
        const QList<quint32> extents = property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        const QRect inner = area(window);
        if (extents.size() != 4 || inner.isNull())
            return {};
        // left, right, top, bottom
        return inner.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    }

    // A window's own area on the screen, without its frame.
    QRect area(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr),
            &free);
        if (!geometry || !origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    QRect screen() const
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }

    // What the window's close button and Alt+F4 do: the window manager is asked to close the window.
    void askToClose(xcb_window_t window) const
    {
        // from an application
        askManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 1});
    }

    // What clicking a window does: the window manager is asked to make it the active window, as a pager asks.
    void activate(xcb_window_t window) const
    {
        askManager(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
    }

    // The window that has the keyboard, as the window manager says.
    quint32 activeWindow() const { return property(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).value(0); }

    // What typing a key with modifiers (XCB_MOD_MASK_CONTROL, …) in the window does: its press and release
    // are sent to the window, as a program that types for the user sends them. False when no key gives the
    // symbol.
    bool type(xcb_window_t window, quint32 keysym, quint16 modifiers) const
    {
        const xcb_keycode_t code = keycode(keysym);
        if (code == 0)
            return false;
        for (const uint8_t kind : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = kind;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            event.state = modifiers;
            xcb_send_event(m_connection, 1, window,
                           kind == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(m_connection);
        return true;
    }

    // The key that gives the symbol without shift, 0 when none does.
    xcb_keycode_t keycode(quint32 keysym) const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> mapping(
            xcb_get_keyboard_mapping_reply(
                m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)),
                nullptr),
            &free);
        if (!mapping)
            return 0;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int perKey = mapping->keysyms_per_keycode;
        for (int key = 0; key < count; ++key) {
            if (perKey > 0 && symbols[key * perKey] == keysym)
                return xcb_keycode_t(setup->min_keycode + key);
        }
        return 0;
    }

    // What dragging the window by its title bar does: the window manager moves its frame's top-left corner
    // to `frameTopLeft` (in the X server's pixels), wherever that is, on the screen or partly off it.
    void moveAsUser(xcb_window_t window, QPoint frameTopLeft) const
    {
        // North-west gravity (the frame's corner), x and y given, asked for by the user (a pager).
        const quint32 flags = 1 | (1 << 8) | (1 << 9) | (2 << 12);
        askManager(window, "_NET_MOVERESIZE_WINDOW",
                   {flags, quint32(frameTopLeft.x()), quint32(frameTopLeft.y()), 0, 0});
    }

    // The managed windows of a process.
    QList<quint32> windowsOf(qint64 pid) const
    {
        QList<quint32> found;
        for (quint32 window : property(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL).value(0) == quint32(pid))
                found.append(window);
        }
        return found;
    }

private:
    // A request to the window manager about `window`, as EWMH defines them.
    void askManager(xcb_window_t window, const char *message, const QList<quint32> &data) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(message);
        for (int i = 0; i < data.size() && i < 5; ++i)
            event.data.data32[i] = data[i];
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace test
