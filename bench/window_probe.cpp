// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How the window answers while it imports, seen from outside the process as a user's desktop
// sees it. For each run it starts KPXML, clicks the import button, types the workbook's path into
// the file dialog and presses Enter (the moment of choosing the file). From then until the
// summary box appears it
//   - pings the window every PING_US microseconds (_NET_WM_PING: the toolkit answers it from the
//     event loop of the window's thread, so an answer means that loop is handling events), and
//   - reads the screen where the progress bar and the status message stand, every few ms.
// It prints, per workbook, the time from Enter to the first progress on screen, whether the bar
// moved while the file was read, and the gaps between answers while reading (before the status
// message shows the first copied row) and while copying (after it), with percentiles.
//
//   window_probe [-n RUNS] [--ping-us US] [--close-at MS] [--shot MS FILE.ppm] KPXML WORKBOOK...
//   (or --program KPXML among the options; given more than once, the programs' runs alternate
//   and each is reported apart: before and after a change, measured in one session)
//
// --close-at MS closes the window MS after Enter instead of waiting for the end, and reports how
// long the process took to exit and how it ended. --shot saves the window's image MS after Enter
// in one extra run of the first workbook (not counted).
// Needs DISPLAY (bench/window_bench.sh starts Xvfb and prepares KPXML's folder) and xdotool.
// The window's layout is fixed (984 x 606), so the button, the bar and the status panel are found
// at their places in it.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Places in the window's client area (the layout is fixed).
constexpr int ImportButtonX = 792 + 44, ImportButtonY = 104 + 16;
constexpr int StatusBarTop = 606 - 19;
constexpr int BarX = 760, BarY = StatusBarTop + 2, BarW = 984 - 760, BarH = 17;
constexpr int MessageX = 360 + 4, MessageY = StatusBarTop + 3, MessageW = 400 - 12, MessageH = 14;
constexpr int WindowW = 984, WindowH = 606;
constexpr int SampleIntervalUs = 4000;
// The idle window is pinged this long before Enter: the floor of the gaps on this machine now.
constexpr int FloorMs = 1000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "window_probe: %s\n", what.c_str());
    std::exit(1);
}

template<typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
XcbReply<T> owned(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

// The started program; killed if the probe leaves it running.
class Child
{
public:
    Child(const std::string &program)
    {
        m_pid = fork();
        if (m_pid < 0)
            fail("fork failed");
        if (m_pid == 0) {
            // A session of its own, as a program started from a desktop has: with the kernel's
            // automatic grouping, the X server and this probe then do not share its CPU share.
            setsid();
            const std::string dir = program.substr(0, program.rfind('/') + 1);
            if (!dir.empty() && chdir(dir.c_str()) != 0)
                _exit(127);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~Child()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return m_pid; }
    // The exit status once the process has ended, without waiting.
    std::optional<int> status()
    {
        if (!m_status) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

void runTool(const std::vector<std::string> &command)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &a : command)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(command[0] + " failed (is it installed?)");
}

// A region of the screen, as 32-bit pixels.
using Pixels = std::vector<std::uint32_t>;

class Display
{
public:
    Display()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            fail("cannot open the display (DISPLAY not set?)");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // Mapped windows come as substructure events; the toolkit sends its ping answers to the
        // root window for clients that select structure events there.
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_delete = atom("WM_DELETE_WINDOW");
        m_pidAtom = atom("_NET_WM_PID");
        m_returnKey = keycodeOf(0xff0d);
        xcb_flush(m_c);
    }
    ~Display() { xcb_disconnect(m_c); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    xcb_connection_t *c() const { return m_c; }
    int fd() const { return xcb_get_file_descriptor(m_c); }

    xcb_atom_t atom(const char *name)
    {
        const auto reply = owned(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        if (!reply)
            fail(std::string("no atom ") + name);
        return reply->atom;
    }

    std::uint32_t windowPid(xcb_window_t w)
    {
        const auto reply = owned(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return 0;
        return *static_cast<std::uint32_t *>(xcb_get_property_value(reply.get()));
    }

    // The window's top-left corner on the screen.
    void origin(xcb_window_t w, int &x, int &y)
    {
        const auto reply = owned(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr));
        if (!reply)
            fail("window gone");
        x = reply->dst_x;
        y = reply->dst_y;
    }

    void ping(xcb_window_t w, std::uint32_t sequence) { clientMessage(w, m_ping, sequence); }
    void closeWindow(xcb_window_t w) { clientMessage(w, m_delete, XCB_CURRENT_TIME); }

    // Is this event the window's answer to a ping?
    bool isPingAnswer(const xcb_generic_event_t *e, xcb_window_t w) const
    {
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
        return m->type == m_protocols && m->data.data32[0] == m_ping && m->data.data32[2] == w;
    }

    void click(int x, int y)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void pressReturn()
    {
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, m_returnKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, m_returnKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    Pixels grab(int x, int y, int w, int h)
    {
        const auto reply = owned(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), ~0u),
            nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) != w * h * 4)
            fail("cannot read the screen (a 24-bit screen is needed)");
        const auto *data = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(reply.get()));
        return Pixels(data, data + w * h);
    }

    // Waits up to `timeoutMs` for the next event.
    XcbReply<xcb_generic_event_t> nextEvent(int timeoutMs)
    {
        if (auto *e = xcb_poll_for_event(m_c))
            return owned(e);
        pollfd p{fd(), POLLIN, 0};
        poll(&p, 1, timeoutMs);
        if (xcb_connection_has_error(m_c))
            fail("lost the display");
        return owned(xcb_poll_for_event(m_c));
    }

private:
    void clientMessage(xcb_window_t w, xcb_atom_t protocol, std::uint32_t stamp)
    {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = w;
        m.type = m_protocols;
        m.data.data32[0] = protocol;
        m.data.data32[1] = stamp;
        m.data.data32[2] = w;
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
        xcb_flush(m_c);
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t sym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto reply = owned(xcb_get_keyboard_mapping_reply(
            m_c,
            xcb_get_keyboard_mapping(m_c, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr));
        if (!reply)
            fail("no keyboard mapping");
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < reply->keysyms_per_keycode; ++i)
                if (syms[k * reply->keysyms_per_keycode + i] == sym)
                    return static_cast<xcb_keycode_t>(setup->min_keycode + k);
        fail("no key for Return");
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0, m_ping = 0, m_delete = 0, m_pidAtom = 0;
    xcb_keycode_t m_returnKey = 0;
};

// Waits for a top-level window of `pid` to be mapped (menus, tool tips and completion pop-ups,
// which bypass the window manager, do not count).
xcb_window_t waitForWindow(Display &x, pid_t pid, int timeoutMs)
{
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        const auto e = x.nextEvent(50);
        if (!e || (e->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(e.get());
        if (!map->override_redirect && x.windowPid(map->window) == static_cast<std::uint32_t>(pid))
            return map->window;
    }
    fail("no window appeared");
}

// Waits until the window has answered every ping within 20 ms for `quietMs`.
void waitUntilIdle(Display &x, xcb_window_t w, int quietMs)
{
    const auto start = Clock::now();
    auto quietSince = Clock::now();
    std::uint32_t sequence = 0;
    while (msSince(quietSince) < quietMs) {
        if (msSince(start) > 30000)
            fail("the window does not settle");
        const auto sent = Clock::now();
        x.ping(w, ++sequence);
        bool answered = false;
        while (!answered && msSince(sent) < 20)
            if (const auto e = x.nextEvent(5); e && x.isPingAnswer(e.get(), w))
                answered = true;
        if (!answered)
            quietSince = Clock::now();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Pings the window as during the import, for `ms`, and returns the gaps between its answers.
std::vector<double> idleGaps(Display &x, xcb_window_t w, int pingUs, int ms)
{
    std::vector<double> gaps;
    const auto start = Clock::now();
    auto nextPing = start;
    double previous = 0;
    std::uint32_t sequence = 0;
    while (msSince(start) < ms) {
        if (Clock::now() >= nextPing) {
            x.ping(w, ++sequence);
            nextPing += std::chrono::microseconds(pingUs);
        }
        while (auto e = owned(xcb_poll_for_event(x.c()))) {
            if (x.isPingAnswer(e.get(), w)) {
                const double at = msSince(start);
                gaps.push_back(at - previous);
                previous = at;
            }
        }
        pollfd p{x.fd(), POLLIN, 0};
        poll(&p, 1, 1);
    }
    return gaps;
}

void writePpm(const std::string &file, const Pixels &pixels, int w, int h)
{
    std::FILE *f = std::fopen(file.c_str(), "wb");
    if (!f)
        fail("cannot write " + file);
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (const std::uint32_t p : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// Pixels of the bar's middle row in the highlight colour: the filled length.
int filledLength(const Pixels &bar)
{
    int n = 0;
    for (int i = 0; i < BarW; ++i) {
        const std::uint32_t p = bar[static_cast<std::size_t>((BarH / 2) * BarW + i)];
        const int r = (p >> 16) & 0xff, b = p & 0xff;
        n += b > 120 && b > r + 60;
    }
    return n;
}

struct Options
{
    int runs = 5;
    int pingUs = 2000;
    int closeAtMs = -1;
    int shotAtMs = -1;
    std::string shotFile;
    std::vector<std::string> programs; // several: their runs alternate, each reported apart
    std::vector<std::string> workbooks;
};

struct Run
{
    double firstProgressMs = -1; // Enter → bar on screen
    double copyStartMs = -1;     // Enter → the status message shows the first copied row
    double endMs = -1;           // Enter → the summary box is mapped
    int barChangesWhileReading = 0;
    int fillLeast = -1,
        fillMost = -1;             // the bar's filled pixels while reading, after its first look
    std::vector<double> floorGaps; // the same pings to the idle window just before Enter
    std::vector<double> readGaps, copyGaps;            // between answers, ms
    double longestReadGapAt = 0, longestCopyGapAt = 0; // where the longest began, ms after Enter
    // --close-at only
    double exitMs = -1;
    std::string howEnded;
};

// One import measured; nothing when the file dialog did not take the path (keys typed under a
// heavy load can go astray) or the import did not end: the caller tries again.
std::optional<Run> measure(Display &x, const Options &o, const std::string &program,
                           const std::string &workbook, bool shot)
{
    Child child(program);
    const xcb_window_t window = waitForWindow(x, child.pid(), 30000);
    waitUntilIdle(x, window, 300);
    int wx = 0, wy = 0;
    x.origin(window, wx, wy);
    x.click(wx + ImportButtonX, wy + ImportButtonY);
    const xcb_window_t dialog = waitForWindow(x, child.pid(), 10000);
    waitUntilIdle(x, window, 300);
    runTool({"xdotool", "type", "--delay", "3", workbook});
    waitUntilIdle(x, window, 300);
    Run run;

    run.floorGaps = idleGaps(x, window, o.pingUs, FloorMs);
    const Pixels barBefore = x.grab(wx + BarX, wy + BarY, BarW, BarH);
    const Pixels messageBefore = x.grab(wx + MessageX, wy + MessageY, MessageW, MessageH);
    std::vector<double> answers;
    double closeSentMs = -1;
    Pixels lastBar = barBefore;
    std::uint32_t sequence = 0;
    bool shotTaken = false;
    bool dialogClosed = false;

    const auto t0 = Clock::now();
    x.pressReturn();
    auto nextPing = t0;
    auto nextSample = t0;
    while (true) {
        const auto now = Clock::now();
        const double t = msSince(t0);
        if (t > 120000 || (!dialogClosed && t > 5000)) {
            std::fprintf(stderr, "window_probe: %s; trying again\n",
                         dialogClosed ? "the import did not end within 2 minutes"
                                      : "the file dialog did not close");
            return std::nullopt;
        }
        if (now >= nextPing) {
            x.ping(window, ++sequence);
            nextPing = std::max(nextPing + std::chrono::microseconds(o.pingUs), now);
        }
        if (now >= nextSample && run.endMs < 0) {
            nextSample = now + std::chrono::microseconds(SampleIntervalUs);
            const Pixels bar = x.grab(wx + BarX, wy + BarY, BarW, BarH);
            const bool firstShow = run.firstProgressMs < 0 && bar != barBefore;
            if (firstShow)
                run.firstProgressMs = t;
            if (run.copyStartMs < 0) {
                if (x.grab(wx + MessageX, wy + MessageY, MessageW, MessageH) != messageBefore) {
                    run.copyStartMs = t;
                } else if (run.firstProgressMs >= 0 && !firstShow) {
                    run.barChangesWhileReading += bar != lastBar;
                    const int fill = filledLength(bar);
                    run.fillLeast = run.fillLeast < 0 ? fill : std::min(run.fillLeast, fill);
                    run.fillMost = std::max(run.fillMost, fill);
                }
            }
            lastBar = bar;
            if (shot && !shotTaken && t >= o.shotAtMs) {
                writePpm(o.shotFile, x.grab(wx, wy, WindowW, WindowH), WindowW, WindowH);
                shotTaken = true;
            }
        }
        if (o.closeAtMs >= 0 && closeSentMs < 0 && t >= o.closeAtMs) {
            x.closeWindow(window);
            closeSentMs = t;
        }
        if (closeSentMs >= 0) {
            if (const auto status = child.status()) {
                run.exitMs = t - closeSentMs;
                run.howEnded = WIFEXITED(*status)
                    ? "exit " + std::to_string(WEXITSTATUS(*status))
                    : std::string("signal ") + strsignal(WTERMSIG(*status));
                break;
            }
        }
        while (auto e = owned(xcb_poll_for_event(x.c()))) {
            const double at = msSince(t0);
            if (x.isPingAnswer(e.get(), window)) {
                answers.push_back(at);
            } else if ((e->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                       && reinterpret_cast<const xcb_unmap_notify_event_t *>(e.get())->window
                           == dialog) {
                dialogClosed = true;
            } else if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && run.endMs < 0
                       && dialogClosed) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(e.get());
                if (!map->override_redirect && map->window != window && map->window != dialog
                    && x.windowPid(map->window) == static_cast<std::uint32_t>(child.pid()))
                    run.endMs = at;
            }
        }
        if (run.endMs >= 0 && closeSentMs < 0)
            break;
        const auto wake = std::min(nextPing, nextSample);
        const int waitMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count());
        if (waitMs > 0) {
            pollfd p{x.fd(), POLLIN, 0};
            poll(&p, 1, waitMs);
        }
    }
    if (closeSentMs >= 0)
        return run;
    if (shot && !shotTaken)
        std::fprintf(stderr, "window_probe: the import ended before the screenshot was due\n");

    // The gaps, each counted in the stage it began in.
    double previous = 0;
    for (const double at : answers) {
        if (at > run.endMs)
            break;
        const bool reading = run.copyStartMs < 0 || previous < run.copyStartMs;
        std::vector<double> &gaps = reading ? run.readGaps : run.copyGaps;
        if (gaps.empty() || at - previous > *std::max_element(gaps.begin(), gaps.end()))
            (reading ? run.longestReadGapAt : run.longestCopyGapAt) = previous;
        gaps.push_back(at - previous);
        previous = at;
    }

    // Close the summary box, then the window; a window that does not end is a failure.
    waitUntilIdle(x, window, 200);
    x.pressReturn();
    waitUntilIdle(x, window, 200);
    x.closeWindow(window);
    const auto closed = Clock::now();
    while (!child.status()) {
        if (msSince(closed) > 10000)
            fail("the window did not end after closing it");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return run;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void printGaps(const char *stage, const std::vector<Run> &runs, std::vector<double> Run::*gaps,
               double Run::*at)
{
    std::vector<double> all;
    std::printf("  gaps %-12s longest per run (ms%s):", stage,
                at ? " @ began, ms after Enter" : "");
    for (const Run &r : runs) {
        const std::vector<double> &g = r.*gaps;
        all.insert(all.end(), g.begin(), g.end());
        std::printf(" %.0f", g.empty() ? 0.0 : *std::max_element(g.begin(), g.end()));
        if (at)
            std::printf("@%.0f", r.*at);
    }
    std::printf("\n    all runs: %zu answers, p50 %.1f  p90 %.1f  p99 %.1f  max %.1f ms; %zu gaps "
                "over 50 ms\n",
                all.size(), percentile(all, 50), percentile(all, 90), percentile(all, 99),
                percentile(all, 100),
                static_cast<std::size_t>(
                    std::count_if(all.begin(), all.end(), [](double g) { return g > 50; })));
}

std::string list(const std::vector<Run> &runs, double Run::*field)
{
    std::string s;
    for (const Run &r : runs) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.0f", r.*field);
        s += buf;
    }
    return s;
}

std::vector<double> values(const std::vector<Run> &runs, double Run::*field)
{
    std::vector<double> v;
    for (const Run &r : runs)
        v.push_back(r.*field);
    return v;
}

Options parse(int argc, char **argv)
{
    Options o;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string a = argv[i];
        if (a == "-n" && i + 1 < argc)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--ping-us" && i + 1 < argc)
            o.pingUs = std::max(200, std::atoi(argv[++i]));
        else if (a == "--close-at" && i + 1 < argc)
            o.closeAtMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--program" && i + 1 < argc)
            o.programs.emplace_back(argv[++i]);
        else if (a == "--shot" && i + 2 < argc) {
            o.shotAtMs = std::max(0, std::atoi(argv[++i]));
            o.shotFile = argv[++i];
        } else
            break;
    }
    if (o.programs.empty() && i < argc)
        o.programs.emplace_back(argv[i++]);
    if (o.programs.empty() || i == argc) {
        std::fprintf(
            stderr,
            "usage: window_probe [-n RUNS] [--ping-us US] [--close-at MS] [--shot MS FILE.ppm] "
            "KPXML WORKBOOK...\n");
        std::exit(2);
    }
    for (; i < argc; ++i)
        o.workbooks.emplace_back(argv[i]);
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    Display x;
    if (!o.shotFile.empty()) {
        if (!measure(x, o, o.programs.front(), o.workbooks.front(), true))
            fail("the run for the screenshot failed");
        std::printf("screenshot %d ms after Enter: %s\n", o.shotAtMs, o.shotFile.c_str());
    }
    const std::size_t cases = o.programs.size() * o.workbooks.size();
    std::vector<std::vector<Run>> runs(cases);
    // The programs and workbooks in turn, so that a change in the machine's load touches all.
    for (int n = 0; n < o.runs; ++n) {
        for (std::size_t k = 0; k < cases; ++k) {
            const std::size_t w = k % o.workbooks.size();
            std::optional<Run> run;
            for (int attempt = 0; attempt < 3 && !run; ++attempt)
                run = measure(x, o, o.programs[k / o.workbooks.size()], o.workbooks[w], false);
            if (!run)
                fail("three attempts in a row failed");
            runs[k].push_back(*run);
            const Run &r = runs[k].back();
            if (o.closeAtMs >= 0)
                std::fprintf(stderr, "%s: closed at %d ms, ended %.0f ms later (%s)\n",
                             o.workbooks[w].c_str(), o.closeAtMs, r.exitMs, r.howEnded.c_str());
            else
                std::fprintf(stderr, "%s: progress %.0f ms, copy from %.0f ms, summary %.0f ms\n",
                             o.workbooks[w].c_str(), r.firstProgressMs, r.copyStartMs, r.endMs);
        }
    }
    std::printf("window_probe: %d run(s) per workbook, ping every %d us\n", o.runs, o.pingUs);
    for (std::size_t k = 0; k < cases; ++k) {
        const std::vector<Run> &rs = runs[k];
        const std::size_t w = k % o.workbooks.size();
        if (o.programs.size() > 1)
            std::printf("%s  (%s)\n", o.workbooks[w].c_str(),
                        o.programs[k / o.workbooks.size()].c_str());
        else
            std::printf("%s\n", o.workbooks[w].c_str());
        if (o.closeAtMs >= 0) {
            std::printf("  closed %d ms after Enter; process ended after (ms):%s; ended by:",
                        o.closeAtMs, list(rs, &Run::exitMs).c_str());
            for (const Run &r : rs)
                std::printf(" %s;", r.howEnded.c_str());
            std::printf("\n");
            continue;
        }
        std::printf("  Enter -> first progress on screen: median %.0f ms, max %.0f ms (runs:%s)\n",
                    percentile(values(rs, &Run::firstProgressMs), 50),
                    percentile(values(rs, &Run::firstProgressMs), 100),
                    list(rs, &Run::firstProgressMs).c_str());
        std::printf("  Enter -> copy starts:%s ms; Enter -> summary box:%s ms\n",
                    list(rs, &Run::copyStartMs).c_str(), list(rs, &Run::endMs).c_str());
        std::printf("  bar while reading, changes seen per run (filled px, least..most):");
        for (const Run &r : rs)
            std::printf(" %d (%d..%d)", r.barChangesWhileReading, r.fillLeast, r.fillMost);
        std::printf("\n");
        printGaps("idle (floor)", rs, &Run::floorGaps, nullptr);
        printGaps("reading", rs, &Run::readGaps, &Run::longestReadGapAt);
        printGaps("copying", rs, &Run::copyGaps, &Run::longestCopyGapAt);
    }
    return 0;
}
