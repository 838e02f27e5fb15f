// assetgen: writes the game's asset tree (see generator.h).
//   assetgen --source DIR --out DIR --display-font TTF --plain-font TTF
//            [--stamp FILE] [--preview DIR] [--keep RELATIVE-PATH]...
#include "generator.h"
#include "output.h"

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    assetgen::Options options;
    // Options may come in any order. A repeated one replaces its earlier value, except --keep,
    // which adds to a list.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it. With no argument left
        // it leaves `into` alone and returns false.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        // An unknown name matches no branch and leaves this false, so it ends in the same usage
        // message as an option without its value.
        bool ok = false;
        if (arg == "--source")
            ok = value(options.sourceDir);
        else if (arg == "--out")
            ok = value(options.outDir);
        else if (arg == "--display-font")
            ok = value(options.displayFont);
        else if (arg == "--plain-font")
            ok = value(options.plainFont);
        else if (arg == "--stamp")
            ok = value(options.stampFile);
        else if (arg == "--preview")
            ok = value(options.previewDir);
        else if (arg == "--keep") {
            std::string kept;
            ok = value(kept);
            options.keep.push_back(kept);
        }
        if (!ok) {
            assetgen::LogError(
                "bad argument '" + arg +
                "'; usage: assetgen --source DIR --out DIR --display-font TTF --plain-font TTF "
                "[--stamp FILE] [--preview DIR] [--keep RELATIVE-PATH]...");
            return 2;
        }
    }
    // The stamp, preview and keep options may be left out. An empty string given for one of these
    // four counts as missing.
    if (options.sourceDir.empty() || options.outDir.empty() || options.displayFont.empty() ||
        options.plainFont.empty()) {
        assetgen::LogError("--source, --out, --display-font and --plain-font are all needed");
        return 2;
    }
    // 2 means a wrong command line, 1 a failed generation.
    return assetgen::Generate(options) ? 0 : 1;
}
