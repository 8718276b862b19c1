// Starts a window program and prints how long it took, from the moment it was started, until the
// X server had mapped its first top-level window and until every pixel of that window had been
// drawn by the program: "map_ms paint_ms". Then it kills the program.
//
//   first-paint PROGRAM [ARGUMENT ...]
//
// The server tells both: a new top-level window is announced on the root window, and the damage
// extension reports every rectangle the client draws into it. A window counts as painted once the
// rectangles drawn since it was mapped cover it whole, which is what the user then sees.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// A program that shows nothing for this long is reported as a failure.
constexpr std::chrono::seconds Patience{20};

class TStartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which of a window's pixels have been drawn since it was mapped.
class TCoverage {
public:
    void Resize(int width, int height)
    {
        Width = width;
        Height = height;
        Drawn.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
        Count = 0;
    }

    void Add(int left, int top, int width, int height)
    {
        for (int y = std::max(top, 0); y < std::min(top + height, Height); ++y)
            for (int x = std::max(left, 0); x < std::min(left + width, Width); ++x) {
                auto&& pixel = Drawn[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
                if (!pixel) {
                    pixel = true;
                    ++Count;
                }
            }
    }

    bool Complete() const { return Width > 0 && Height > 0 && Count == Drawn.size(); }

private:
    int Width = 0;
    int Height = 0;
    std::vector<bool> Drawn;
    std::size_t Count = 0;
};

struct TWatchedWindow {
    bool Mapped = false;
    TCoverage Coverage;
};

struct TTimes {
    double MapMs = 0;
    double PaintMs = 0;
};

template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

double MillisecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

class TWatcher {
public:
    TWatcher() : Connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(Connection))
            throw TStartFailure("cannot open the display");
        Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(Connection, &xcb_damage_id);
        if (!damage || !damage->present)
            throw TStartFailure("the X server has no damage extension");
        DamageEventBase = damage->first_event;
        // The extension answers only a client that has asked for its version first.
        TReply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(Connection, xcb_damage_query_version(Connection, 1, 1), nullptr), &std::free);
        if (!version)
            throw TStartFailure("the damage extension does not answer");
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &mask);
        // A round trip, so that the server watches the root window before the program starts.
        std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    }
    ~TWatcher() { xcb_disconnect(Connection); }
    TWatcher(const TWatcher&) = delete;
    TWatcher& operator=(const TWatcher&) = delete;

    // Waits until a top-level window of the started program is mapped and painted.
    TTimes Watch(TClock::time_point start, pid_t program)
    {
        TTimes times;
        const auto deadline = start + Patience;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(Connection)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
                if (Handle(*event, start, times))
                    return times;
            }
            if (xcb_connection_has_error(Connection))
                throw TStartFailure("lost the display");
            if (waitpid(program, nullptr, WNOHANG) == program)
                throw TStartFailure("the program ended before its window was painted");
            if (TClock::now() >= deadline)
                throw TStartFailure("no window was painted in time");
            pollfd descriptor{xcb_get_file_descriptor(Connection), POLLIN, 0};
            poll(&descriptor, 1, 10);
        }
    }

private:
    // True once the window is painted.
    bool Handle(const xcb_generic_event_t& event, TClock::time_point start, TTimes& times)
    {
        const int type = event.response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY)
            Created(reinterpret_cast<const xcb_create_notify_event_t&>(event));
        else if (type == XCB_CONFIGURE_NOTIFY)
            Configured(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
        else if (type == XCB_MAP_NOTIFY)
            return Mapped(reinterpret_cast<const xcb_map_notify_event_t&>(event), start, times);
        else if (type == DamageEventBase + XCB_DAMAGE_NOTIFY)
            return Damaged(reinterpret_cast<const xcb_damage_notify_event_t&>(event), start, times);
        return false;
    }

    void Created(const xcb_create_notify_event_t& event)
    {
        if (event.parent != Root || event.override_redirect)
            return;
        // Watched from its creation: the program draws only after the map, well after this.
        TWatchedWindow& window = Windows[event.window];
        window.Coverage.Resize(event.width, event.height);
        xcb_damage_create(Connection, xcb_generate_id(Connection), event.window,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(Connection);
    }

    void Configured(const xcb_configure_notify_event_t& event)
    {
        const auto found = Windows.find(event.window);
        if (found != Windows.end() && !found->second.Mapped)
            found->second.Coverage.Resize(event.width, event.height);
    }

    bool Mapped(const xcb_map_notify_event_t& event, TClock::time_point start, TTimes& times)
    {
        const auto found = Windows.find(event.window);
        if (found == Windows.end() || found->second.Mapped)
            return false;
        found->second.Mapped = true;
        if (times.MapMs == 0)
            times.MapMs = MillisecondsSince(start);
        return false;
    }

    bool Damaged(const xcb_damage_notify_event_t& event, TClock::time_point start, TTimes& times)
    {
        const auto found = Windows.find(event.drawable);
        if (found == Windows.end() || !found->second.Mapped)
            return false;
        TCoverage& coverage = found->second.Coverage;
        coverage.Add(event.area.x, event.area.y, event.area.width, event.area.height);
        if (!coverage.Complete())
            return false;
        times.PaintMs = MillisecondsSince(start);
        return true;
    }

    xcb_connection_t* Connection;
    xcb_window_t Root = 0;
    int DamageEventBase = 0;
    std::map<xcb_window_t, TWatchedWindow> Windows;
};

pid_t Start(char** command)
{
    pid_t program = 0;
    if (posix_spawnp(&program, command[0], nullptr, nullptr, command, environ) != 0)
        throw TStartFailure(std::string("cannot start ") + command[0]);
    return program;
}

void Stop(pid_t program)
{
    // What the program does after it is seen is not measured.
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: first-paint PROGRAM [ARGUMENT ...]\n", stderr);
        return 2;
    }
    pid_t program = 0;
    try {
        TWatcher watcher;
        const auto start = TClock::now();
        program = Start(argv + 1);
        const TTimes times = watcher.Watch(start, program);
        Stop(program);
        std::printf("%.2f %.2f\n", times.MapMs, times.PaintMs);
        return 0;
    } catch (const TStartFailure& failure) {
        if (program > 0)
            Stop(program);
        std::fprintf(stderr, "first-paint: %s\n", failure.what());
        return 1;
    }
}
