// Installing the game as a user or a distribution does, in the folders this build was
// configured with (the ci build uses Debian's layout for games: games/ and
// share/games/): `cmake --install` into a temporary prefix, the installed programs run
// from there (they must find the assets the install put beside them, not the build
// tree's), the desktop entry, the software centres' description, the icons, the MIME
// type and the man pages checked with the tools that read them, and the uninstall
// taking all of it out again. Nothing outside the test's temporary folders is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolRun;

const std::string kAppId = VARNOTH_APP_ID;
const std::string kBinDir = VARNOTH_INSTALL_BINDIR;
const std::string kAssetDir = VARNOTH_INSTALL_ASSETDIR;
const std::string kDataRoot = VARNOTH_INSTALL_DATAROOTDIR;
const std::string kManDir = VARNOTH_INSTALL_MANDIR;
const std::string kDocDir = VARNOTH_INSTALL_DOCDIR;
const int kIconSizes[] = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The value of `key` in a desktop entry or a similar key=value file; empty when absent.
std::string KeyValue(const std::string& text, const std::string& key) {
    const std::string start = key + "=";
    std::size_t at = text.rfind("\n" + start);
    if (at == std::string::npos) return "";
    at += 1 + start.size();
    return text.substr(at, text.find('\n', at) - at);
}

// Every file and folder below `root` with what it holds (a folder holds nothing): what
// a prefix looks like, to compare before and after.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        tree[relative] = entry.is_directory() ? "<folder>" : TempDir::Read(entry.path().string());
    }
    return tree;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own settings and data stay in the test's folder.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
        unsetenv("DESTDIR");
    }
    void TearDown() override { unsetenv("DESTDIR"); }

    // `cmake --install` of this build into `prefix`; the test stops when it fails.
    void Install(const std::string& where) {
        ToolRun install = RunTool(CMAKE_COMMAND, {"--install", VARNOTH_BINARY_DIR, "--prefix", where}, dir);
        ASSERT_EQ(install.status, 0) << install.out << install.err;
    }
    ToolRun Uninstall(const std::string& where) {
        return RunTool(CMAKE_COMMAND,
                       {"-D", "PREFIX=" + where, "-P", std::string(VARNOTH_BINARY_DIR) + "/uninstall.cmake"},
                       dir);
    }

    TempDir dir;
    const std::string prefix = dir / "prefix";
};

TEST_F(InstallTest, TheInstalledProgramsRunFromTheirPrefixAndFindTheAssetsTheInstallPutThere) {
    ASSERT_NO_FATAL_FAILURE(Install(prefix));
    const std::string assets = prefix + "/" + kAssetDir;
    for (const std::string& file :
         {prefix + "/" + kBinDir + "/varnoth", prefix + "/" + kBinDir + "/varnoth-levels",
          assets + "/levels/level1.lvl", assets + "/levels/par.txt", assets + "/textures/bg.png",
          assets + "/fonts/font_huggable.fnt", assets + "/icons/window.png"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The icon theme's folders go where desktops look, not among the game's assets.
    EXPECT_FALSE(fs::exists(assets + "/icons/hicolor"));

    // No run path: the installed programs find their libraries as every program does.
    for (const char* program : {"varnoth", "varnoth-levels"}) {
        ToolRun dynamic = RunTool("readelf", {"--dynamic", prefix + "/" + kBinDir + "/" + program}, dir);
        ASSERT_EQ(dynamic.status, 0) << dynamic.err;
        EXPECT_FALSE(Has(dynamic.out, "RPATH") || Has(dynamic.out, "RUNPATH")) << program << dynamic.out;
    }

    // Run from elsewhere, with only the prefix to go by: the build tree is not next to it.
    dir.Write("run.script", "frames 5\nquit\n");
    ToolRun run = RunTool(prefix + "/" + kBinDir + "/varnoth",
                          {"--headless", "--data-dir", dir / "data", "--script", dir / "run.script",
                           "--trace", dir / "trace.jsonl"},
                          dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string trace = TempDir::Read(dir / "trace.jsonl");
    EXPECT_TRUE(Has(trace, "\"type\":\"scene_enter\",\"name\":\"ZorbelMainMenuLayer\"")) << trace;
    EXPECT_TRUE(Has(trace, "sound/music.ogg")) << trace;
    EXPECT_FALSE(Has(run.err, "No file")) << run.err;  // no asset went missing
    EXPECT_FALSE(Has(run.err, "cannot read")) << run.err;

    ToolRun check =
        RunTool(prefix + "/" + kBinDir + "/varnoth-levels", {"check", assets + "/levels/level1.lvl"}, dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_TRUE(Has(check.out, "OK")) << check.out;
}

TEST_F(InstallTest, TheDesktopEntryDescriptionIconsAndManPagesAreWhereDesktopsLookAndPassTheirValidators) {
    ASSERT_NO_FATAL_FAILURE(Install(prefix));
    const std::string share = prefix + "/" + kDataRoot;

    // The menu entry opens level files, and names the window class and the icon by its id.
    const std::string desktop = share + "/applications/" + kAppId + ".desktop";
    ToolRun entry = RunTool("desktop-file-validate", {desktop}, dir);
    EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
    EXPECT_EQ(entry.out + entry.err, "");  // not even a hint
    const std::string entryText = TempDir::Read(desktop);
    EXPECT_EQ(KeyValue(entryText, "Exec"), "varnoth %f");
    EXPECT_EQ(KeyValue(entryText, "Icon"), kAppId);
    EXPECT_EQ(KeyValue(entryText, "StartupWMClass"), kAppId);

    const std::string metainfo = share + "/metainfo/" + kAppId + ".metainfo.xml";
    ToolRun description = RunTool("appstreamcli", {"validate", "--strict", "--no-net", metainfo}, dir);
    EXPECT_EQ(description.status, 0) << description.out << description.err;
    const std::string metaText = TempDir::Read(metainfo);
    EXPECT_TRUE(Has(metaText, "version=\"" VARNOTH_PROJECT_VERSION "\""));
    EXPECT_TRUE(Has(metaText, "<project_license>MIT AND OFL-1.1 AND Bitstream-Vera</project_license>"));
    EXPECT_TRUE(Has(metaText, "<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"));

    // Every size of the hicolor theme's apps folders, each a PNG of that size, and the SVG.
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = share + "/icons/hicolor/" + folder + "/apps/" + kAppId + ".png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        const std::string png = TempDir::Read(icon);
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG") << icon;
        EXPECT_EQ(BigEndian32(png, 16), static_cast<uint32_t>(size)) << icon;
        EXPECT_EQ(BigEndian32(png, 20), static_cast<uint32_t>(size)) << icon;
    }
    const std::string svg = TempDir::Read(share + "/icons/hicolor/scalable/apps/" + kAppId + ".svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_TRUE(Has(svg, "<svg ") && Has(svg, "viewBox=\"0 0 256 256\"") && Has(svg, "</svg>"));
    EXPECT_TRUE(Has(svg, "<path ")) << "the SVG icon is drawn in paths, not one picture";

    // The man pages, in section 6, render without a single complaint from man, and
    // their names say what whatis will list.
    const struct {
        const char* page;
        const char* name;
    } pages[] = {{"varnoth.6.gz", "varnoth - isometric gem-stacking puzzle game"},
                 {"varnoth-levels.6.gz", "varnoth-levels - check, solve and make Varnoth levels"}};
    for (const auto& page : pages) {
        const std::string path = prefix + "/" + kManDir + "/man6/" + page.page;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        setenv("MANWIDTH", "80", 1);
        ToolRun man = RunTool("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", path}, dir);
        unsetenv("MANWIDTH");
        EXPECT_EQ(man.status, 0) << page.page << man.err;
        EXPECT_EQ(man.err, "") << page.page;
        EXPECT_TRUE(Has(man.out, page.name)) << man.out;
    }

    // The copyright in Debian's machine-readable form and the changelog in Debian's.
    const std::string copyright = TempDir::Read(prefix + "/" + kDocDir + "/copyright");
    EXPECT_EQ(
        copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0), 0u);
    for (const char* license : {"License: Expat", "License: OFL-1.1", "License: Bitstream-Vera"})
        EXPECT_TRUE(Has(copyright, std::string("\n") + license + "\n")) << license;
    ToolRun changelog =
        RunTool("dpkg-parsechangelog",
                {"-l", prefix + "/" + kDocDir + "/changelog.gz", "--show-field", "Version"}, dir);
    EXPECT_EQ(changelog.status, 0) << changelog.err;
    EXPECT_EQ(changelog.out, VARNOTH_PROJECT_VERSION "\n");
}

TEST_F(InstallTest, TheMimeEntryGivesLevelFilesTheTypeTheDesktopEntryOpens) {
    ASSERT_NO_FATAL_FAILURE(Install(prefix));
    const std::string share = prefix + "/" + kDataRoot;
    const std::string package = share + "/mime/packages/" + kAppId + ".xml";
    ASSERT_TRUE(fs::is_regular_file(package)) << package;

    // The database made from the installed entry alone, as the desktop makes its own.
    const std::string mime = dir / "mime";
    fs::create_directories(mime + "/packages");
    fs::copy_file(package, mime + "/packages/" + kAppId + ".xml");
    ToolRun update = RunTool("update-mime-database", {"-V", mime}, dir);
    ASSERT_EQ(update.status, 0) << update.out << update.err;
    EXPECT_FALSE(Has(update.err, "Warning")) << update.err;
    const std::string type = "application/x-varnoth-level";
    EXPECT_TRUE(Has(TempDir::Read(mime + "/globs2"), ":" + type + ":*.lvl"))
        << TempDir::Read(mime + "/globs2");
    EXPECT_TRUE(Has(TempDir::Read(mime + "/subclasses"), type + " text/plain"));

    // The desktop entry and the software centres' page say they open that type.
    EXPECT_EQ(KeyValue(TempDir::Read(share + "/applications/" + kAppId + ".desktop"), "MimeType"),
              type + ";");
    EXPECT_TRUE(Has(TempDir::Read(share + "/metainfo/" + kAppId + ".metainfo.xml"),
                    "<mediatype>" + type + "</mediatype>"));
}

TEST_F(InstallTest, UninstallLeavesThePrefixAsItWasEvenAfterAStagedInstallRewroteTheManifest) {
    // A prefix in use: other programs' files in the folders the game shares, and a
    // folder of its own that happens to be there already, empty.
    dir.Write("prefix/" + kDataRoot + "/applications/other.desktop", "[Desktop Entry]\n");
    dir.Write("prefix/" + kDataRoot + "/icons/hicolor/48x48/apps/other.png", "png");
    dir.Write("prefix/" + kBinDir + "/other", "#!/bin/true\n");
    fs::create_directories(prefix + "/" + kManDir + "/man6");
    const auto before = Snapshot(prefix);

    ASSERT_NO_FATAL_FAILURE(Install(prefix));
    ASSERT_NO_FATAL_FAILURE(Install(prefix));  // again: one install to take out
    // A package's staged install, as cpack makes one: it rewrites the build's
    // install_manifest.txt with the staged paths.
    setenv("DESTDIR", (dir / "stage").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(Install("/usr"));
    unsetenv("DESTDIR");
    EXPECT_TRUE(fs::is_regular_file(dir / "stage/usr/" + kBinDir + "/varnoth"));
    EXPECT_FALSE(fs::exists(dir / "stage/usr/" + kAssetDir + "/install-record.txt"))
        << "a staged install keeps no record: the package manager keeps its own";

    ToolRun uninstall = Uninstall(prefix);
    ASSERT_EQ(uninstall.status, 0) << uninstall.out << uninstall.err;
    EXPECT_EQ(Snapshot(prefix), before);
    EXPECT_TRUE(fs::is_regular_file(dir / "stage/usr/" + kBinDir + "/varnoth"))
        << "the staged files are not its";

    // Nothing is left to take out: said, and nothing changes.
    ToolRun again = Uninstall(prefix);
    EXPECT_NE(again.status, 0);
    EXPECT_TRUE(Has(again.out + again.err, "no Varnoth install in " + prefix)) << again.out << again.err;
    EXPECT_EQ(Snapshot(prefix), before);
}

TEST_F(InstallTest, UninstallRefusesADamagedRecordBeforeRemovingAnything) {
    ASSERT_NO_FATAL_FAILURE(Install(prefix));
    const std::string record = prefix + "/" + kAssetDir + "/install-record.txt";
    const std::string good = TempDir::Read(record);
    ASSERT_TRUE(Has(good, "file " + kBinDir + "/varnoth\n")) << good;
    dir.Write("outside.txt", "not the game's");

    const struct {
        const char* what;
        std::string line;
        const char* says;
    } cases[] = {
        {"a step out of the prefix", "file ../outside.txt", "'..' step"},
        {"a step out further down", "file " + kBinDir + "/../../outside.txt", "'..' step"},
        {"a line of another kind", "remove everything", "not a file or a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("prefix/" + kAssetDir + "/install-record.txt", good + c.line + "\n");
        const auto installed = Snapshot(prefix);
        ToolRun uninstall = Uninstall(prefix);
        EXPECT_NE(uninstall.status, 0);
        EXPECT_TRUE(Has(uninstall.out + uninstall.err, c.says)) << uninstall.out << uninstall.err;
        EXPECT_EQ(Snapshot(prefix), installed);
        EXPECT_EQ(TempDir::Read(dir / "outside.txt"), "not the game's");
    }
}

}  // namespace
