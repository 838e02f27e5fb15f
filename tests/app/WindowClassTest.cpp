// The window as an X11 desktop sees it: the program runs with a real window on a
// virtual X server (Xvfb), and the window's class, which desktops match against the id
// of the desktop entry to give the window its menu entry's name and icon, and the icon
// the window carries itself are read back from the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/DesktopProgram.h"
#include "eng/sdl_backend.h"
#include "temp_dir.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using testsupport::TempDir;

const std::string kAppId = VARNOTH_APP_ID;

// A virtual X server for one test, started with posix_spawn; it says its display
// number on a pipe once it takes connections, so nothing waits on a clock.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-nolisten",
                                         "tcp",  "-screen",    "0", "1280x800x24"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        ::close(ready[1]);
        std::string number;
        char c;
        while (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }  // empty: no server

private:
    pid_t pid_ = -1;
    std::string name_;
};

struct TopWindow {
    std::string name, className;
    std::vector<unsigned long> icon;  // _NET_WM_ICON: width, height, pixels...
};

// The top-level windows of the display, each with its class and its icon.
std::vector<TopWindow> TopWindows(const std::string& displayName) {
    std::vector<TopWindow> windows;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return windows;
    const Atom iconAtom = XInternAtom(display, "_NET_WM_ICON", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint)) continue;
        TopWindow window;
        window.name = hint.res_name ? hint.res_name : "";
        window.className = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], iconAtom, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                               &items, &left, &data) == Success &&
            data) {
            // Format 32 properties come back as longs, whatever a long's size.
            const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
            window.icon.assign(values, values + items);
            XFree(data);
        }
        windows.push_back(window);
    }
    if (children) XFree(children);
    XCloseDisplay(display);
    return windows;
}

TEST(WindowClass, TheWindowCarriesTheDesktopEntrysIdAsItsClassAndTheGamesIcon) {
    VirtualDisplay server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start (scripts/setup installs it)";
    // The SDL tests' environment (test_environment.cpp) chose the offscreen driver;
    // this test wants SDL's X11 driver, on its own server.
    setenv("DISPLAY", server.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    dir.Write("run.script", "frames 2\nquit\n");

    // The program's own start-up on a window of the test's, which stays open after the
    // run so that the server can be asked about it.
    eng::SdlBackend window;
    const int status = RunDesktopProgram({"--assets", VARNOTH_BINARY_DIR "/assets", "--data-dir",
                                          dir / "data", "--script", dir / "run.script"},
                                         "varnoth", &window);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(window.VideoDriver(), "x11");

    const std::vector<TopWindow> windows = TopWindows(server.Name());
    window.Shutdown();
    unsetenv("DISPLAY");
    ASSERT_EQ(windows.size(), 1u) << "top-level windows with a class";
    EXPECT_EQ(windows[0].className, kAppId);
    EXPECT_EQ(windows[0].name, kAppId);
    ASSERT_GE(windows[0].icon.size(), 2u) << "the window has no icon";
    EXPECT_EQ(windows[0].icon[0], 128u);
    EXPECT_EQ(windows[0].icon[1], 128u);
    ASSERT_EQ(windows[0].icon.size(), 2u + 128u * 128u);
    // The icon's corners are clear and its middle is drawn: the picture, not a blank.
    EXPECT_EQ(windows[0].icon[2] >> 24, 0u);
    EXPECT_EQ((windows[0].icon[2 + 64 * 128 + 64] >> 24) & 0xFF, 0xFFu);
    // The class is set only while the window is made: programs the game starts later
    // do not inherit it.
    EXPECT_EQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), nullptr);
}

}  // namespace
