// Installing the game as a user or a distribution does: `cmake --install` into a
// temporary prefix, the installed program run from there (it must find the assets the
// install put beside it, not the build tree's), the desktop entry and the software
// centres' description checked by the desktop's own validators, and the Debian package
// built by cpack and listed by dpkg-deb. Nothing outside the test's temporary folders
// is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_run.h"

namespace {

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolRun;

const char* const kAppId = "org.varnoth.Varnoth";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own settings and data stay in the test's folder.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
    }
    TempDir dir;
};

TEST_F(InstallTest, TheInstalledProgramRunsFromItsPrefixWithTheAssetsInstalledBesideIt) {
    const std::string prefix = dir / "prefix";
    ToolRun install = RunTool(CMAKE_COMMAND, {"--install", VARNOTH_BINARY_DIR, "--prefix", prefix}, dir);
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/bin/varnoth"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/varnoth/levels/level1.lvl"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/varnoth/textures/bg.png"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/varnoth/fonts/font_huggable.fnt"));
    // The icon goes to the icon theme, not among the game's assets.
    EXPECT_FALSE(fs::exists(prefix + "/share/varnoth/icons"));
    for (int size : {32, 48, 64, 128, 256, 512}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = prefix + "/share/icons/hicolor/" + folder + "/apps/varnoth.png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        // A PNG of that size: width and height from the header.
        const std::string png = TempDir::Read(icon);
        ASSERT_GE(png.size(), 24u);
        auto be32 = [&png](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) |
                   (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), static_cast<unsigned>(size)) << icon;
        EXPECT_EQ(be32(20), static_cast<unsigned>(size)) << icon;
    }

    // Run from elsewhere, with only the prefix to go by: the build tree is not next to it.
    dir.Write("run.script", "frames 5\nquit\n");
    ToolRun run = RunTool(prefix + "/bin/varnoth",
                          {"--headless", "--data-dir", dir / "data", "--script", dir / "run.script",
                           "--trace", dir / "trace.jsonl"},
                          dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string trace = TempDir::Read(dir / "trace.jsonl");
    EXPECT_TRUE(Has(trace, "\"type\":\"scene_enter\",\"name\":\"ZorbelMainMenuLayer\"")) << trace;
    EXPECT_TRUE(Has(trace, "sound/music.ogg")) << trace;
    EXPECT_FALSE(Has(run.err, "No file")) << run.err;  // no asset went missing
    EXPECT_FALSE(Has(run.err, "cannot read")) << run.err;

    const std::string desktop = prefix + "/share/applications/" + kAppId + ".desktop";
    ToolRun entry = RunTool("desktop-file-validate", {desktop}, dir);
    EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
    EXPECT_TRUE(Has(TempDir::Read(desktop), "Exec=varnoth"));
    const std::string metainfo = prefix + "/share/metainfo/" + kAppId + ".metainfo.xml";
    ToolRun description = RunTool("appstreamcli", {"validate", "--no-net", metainfo}, dir);
    EXPECT_EQ(description.status, 0) << description.out << description.err;
    EXPECT_TRUE(Has(TempDir::Read(metainfo), "version=\"" VARNOTH_PROJECT_VERSION "\""));
}

TEST_F(InstallTest, TheDebianPackageHoldsTheProgramItsAssetsAndItsDesktopFilesAndNamesTheLibrariesItLinks) {
    ToolRun pack = RunTool(CPACK_COMMAND,
                           {"-G", "DEB", "-B", dir / "package", "--config",
                            std::string(VARNOTH_BINARY_DIR) + "/CPackConfig.cmake"},
                           dir);
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    // varnoth_VERSION_ARCH.deb, the one package made.
    std::vector<std::string> debs;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "package")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("varnoth_" VARNOTH_PROJECT_VERSION "_", 0) == 0 && entry.path().extension() == ".deb")
            debs.push_back(entry.path().string());
    }
    ASSERT_EQ(debs.size(), 1u) << pack.out;
    const std::string deb = debs[0];

    ToolRun contents = RunTool("dpkg-deb", {"--contents", deb}, dir);
    ASSERT_EQ(contents.status, 0) << contents.err;
    for (const std::string& file :
         {std::string("./usr/bin/varnoth"), std::string("./usr/share/varnoth/levels/level1.lvl"),
          std::string("./usr/share/varnoth/textures/bg.png"),
          std::string("./usr/share/varnoth/sound/music.ogg"),
          "./usr/share/applications/" + std::string(kAppId) + ".desktop",
          "./usr/share/metainfo/" + std::string(kAppId) + ".metainfo.xml",
          std::string("./usr/share/icons/hicolor/256x256/apps/varnoth.png")}) {
        EXPECT_TRUE(Has(contents.out, file)) << file;
    }

    // The dependencies are those of the libraries the program links, found by
    // dpkg-shlibdeps, not a list kept by hand; and the sound library, which the program
    // loads itself once its first frame is shown, so that no linker records it.
    ToolRun depends = RunTool("dpkg-deb", {"--field", deb, "Depends"}, dir);
    ASSERT_EQ(depends.status, 0) << depends.err;
    for (const char* package : {"libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "liblua5.1-0", "libsqlite3-0",
                                "libpng16-16", "libfreetype6", "libc6"}) {
        EXPECT_TRUE(Has(depends.out, package)) << package << " missing from: " << depends.out;
    }
}

}  // namespace
