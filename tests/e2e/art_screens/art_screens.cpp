// art_screens: renders the game's screens (art_views.h) and writes one PNG per view,
// plus an enlarged copy of every board of preview size, into a folder.
// To look at the art after changing the asset generator:
//
//   cmake --build BUILD --target art_screens assets
//   BUILD/tests/e2e/art_screens/art_screens --out /tmp/art
//
// --assets defaults to this build's generated asset folder; --view NAME (repeatable)
// writes only those views. No display is needed: SDL's offscreen driver is used unless
// SDL_VIDEODRIVER names another. Exit status 0 when every view was written; 2 with one
// line on standard error for bad arguments, a missing asset folder or a view that
// cannot be rendered or written.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "art_views.h"
#include "eng/log.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "art_screens: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = ART_SCREENS_ASSETS, out;
    std::vector<artviews::ViewSpec> views;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Fail("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--assets") {
            assets = value;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--view") {
            artviews::ViewSpec spec;
            if (!artviews::FindView(value, spec)) return Fail("no view named " + value);
            views.push_back(spec);
        } else {
            return Fail("unknown argument " + arg +
                        " (art_screens --out DIR [--assets DIR] [--view NAME]...)");
        }
    }
    if (out.empty()) return Fail("--out DIR is needed");
    std::error_code error;
    if (!std::filesystem::is_directory(assets, error)) return Fail("no asset folder " + assets);
    std::filesystem::create_directories(out, error);
    if (error || !std::filesystem::is_directory(out)) return Fail("cannot make the folder " + out);
    if (views.empty()) views = artviews::AllViews();

    // The progress store and the settings file are never touched, but the engine wants
    // a writable folder: a fresh temporary one, removed afterwards.
    std::string data = (std::filesystem::temp_directory_path(error) / "art_screens-XXXXXX").string();
    if (!::mkdtemp(data.data()))
        return Fail("cannot make a temporary folder in " +
                    std::filesystem::temp_directory_path(error).string());
    bool written = false;
    std::string why;
    {
        artviews::Studio studio;
        // The engine says why the sheet cannot be cut in lines of its own; they become
        // the reason in this program's one line.
        eng::log::SetSink([&why](eng::log::Channel channel, eng::log::Priority, const std::string&,
                                 const std::string& text) {
            if (channel == eng::log::Channel::Console && why.empty()) why = text;
        });
        const bool ready = studio.Init(assets, data + "/");
        eng::log::SetSink({});
        if (!ready) {
            std::filesystem::remove_all(data, error);
            return Fail("no icon sheet in " + assets + (why.empty() ? "" : " (" + why + ")"));
        }
        // What the screens log while they are built (that this program has no games
        // services, for one) is no news to someone who asked for pictures; a view that
        // fails says why in the program's one line.
        eng::log::SetSink(
            [](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
        written = studio.WriteViews(views, out, why);
        eng::log::SetSink({});
    }
    std::filesystem::remove_all(data, error);
    if (!written) return Fail(why);
    std::printf("art_screens: %zu views written to %s\n", views.size(), out.c_str());
    return 0;
}
