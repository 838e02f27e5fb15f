// The Debian package as a Debian maintainer would look at it: built by cpack from this
// build, then lintian with every pedantic check (each note it still has is overridden
// in the package with its reason), hardening-check on both programs, and the desktop's
// validators on the files it installs; its contents under Debian's layout for games,
// stripped, and its dependencies read from the libraries the programs link.
// Registered only for builds made the way the package is: Debian's layout and the
// hardening flags, no sanitizer (the ci build).
#include <gtest/gtest.h>

#include <filesystem>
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

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class PackageTest : public ::testing::Test {
protected:
    // Makes the package into the test's folder and unpacks it beside; the test stops
    // when either fails.
    void MakePackage() {
        ToolRun pack = RunTool(CPACK_COMMAND,
                               {"-G", "DEB", "-B", dir / "package", "--config",
                                std::string(VARNOTH_BINARY_DIR) + "/CPackConfig.cmake"},
                               dir);
        ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
        std::vector<std::string> debs;
        for (const auto& entry : fs::directory_iterator(dir / "package")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("varnoth_" VARNOTH_PROJECT_VERSION "_", 0) == 0 &&
                entry.path().extension() == ".deb")
                debs.push_back(entry.path().string());
        }
        ASSERT_EQ(debs.size(), 1u) << pack.out;  // varnoth_VERSION_ARCH.deb, the one package
        deb = debs[0];
        ToolRun unpack = RunTool("dpkg-deb", {"--extract", deb, root}, dir);
        ASSERT_EQ(unpack.status, 0) << unpack.err;
    }

    TempDir dir;
    std::string deb;
    const std::string root = dir / "root";
};

TEST_F(PackageTest, LintianFindsNothingNotOverriddenWithItsReasonEvenWithItsPedanticChecks) {
    ASSERT_NO_FATAL_FAILURE(MakePackage());
    ToolRun lintian = RunTool("lintian",
                              {"--pedantic", "--display-info", "--tag-display-limit", "0", "--fail-on",
                               "error,warning,info,pedantic", deb},
                              dir);
    EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
    EXPECT_EQ(lintian.out, "");
    // Shown with the overrides, every line is an overridden tag ("O:") or the reason
    // given for it ("N:"). (Shown, they count towards --fail-on: this run's status says
    // nothing.)
    ToolRun shown = RunTool("lintian", {"--pedantic", "--display-info", "--show-overrides", deb}, dir);
    std::size_t at = 0;
    int overridden = 0;
    while (at < shown.out.size()) {
        const std::string line = shown.out.substr(at, shown.out.find('\n', at) - at);
        at += line.size() + 1;
        if (line.empty()) continue;
        EXPECT_TRUE(line.rfind("O: ", 0) == 0 || line.rfind("N:", 0) == 0) << line;
        if (line.rfind("O: ", 0) == 0) ++overridden;
    }
    // Each override in the package says why, on the lines above it.
    const std::string overrides = TempDir::Read(root + "/usr/share/lintian/overrides/varnoth");
    at = 0;
    std::string previous;
    while (at < overrides.size()) {
        const std::string line = overrides.substr(at, overrides.find('\n', at) - at);
        at += line.size() + 1;
        if (line.rfind("varnoth: ", 0) == 0) {
            EXPECT_EQ(previous.rfind("# ", 0), 0u) << "no reason above: " << line;
        }
        previous = line;
    }
    EXPECT_GT(overridden, 0) << shown.out;  // the overrides were read and used
}

TEST_F(PackageTest, BothProgramsPassHardeningCheck) {
    ASSERT_NO_FATAL_FAILURE(MakePackage());
    // Control-flow protection needs every object of a program marked for it, the C
    // runtime's own included. Where the compiler cannot give even an empty program the
    // mark (Debian 12's C runtime has none), no program can pass that one check; it is
    // asked of ours wherever it can be had.
    dir.Write("empty.c", "int main(void) { return 0; }\n");
    ToolRun empty =
        RunTool(VARNOTH_C_COMPILER, {"-O2", "-fcf-protection", dir / "empty.c", "-o", dir / "empty"}, dir);
    ASSERT_EQ(empty.status, 0) << empty.err;
    const bool markable =
        RunTool("hardening-check", {"--quiet", dir / "empty"}, dir).out.find("Control flow") ==
        std::string::npos;
    for (const char* program : {"varnoth", "varnoth-levels"}) {
        const std::string path = root + "/usr/" VARNOTH_INSTALL_BINDIR "/" + program;
        std::vector<std::string> args = {path};
        if (!markable) args.insert(args.begin(), "--nocfprotection");
        ToolRun check = RunTool("hardening-check", args, dir);
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        for (const char* feature :
             {"Position Independent Executable: yes", "Stack protected: yes", "Fortify Source functions: yes",
              "Read-only relocations: yes", "Immediate binding: yes"})
            EXPECT_TRUE(Has(check.out, feature)) << program << ": " << feature << "\n" << check.out;
    }
}

TEST_F(PackageTest, HoldsEverythingUnderDebiansLayoutStrippedWithItsDependenciesFromTheLinkedLibraries) {
    ASSERT_NO_FATAL_FAILURE(MakePackage());
    for (const std::string& file :
         {std::string("usr/games/varnoth"), std::string("usr/games/varnoth-levels"),
          std::string("usr/share/games/varnoth/levels/level1.lvl"),
          std::string("usr/share/games/varnoth/textures/bg.png"),
          std::string("usr/share/games/varnoth/sound/music.ogg"),
          "usr/share/applications/" + kAppId + ".desktop", "usr/share/metainfo/" + kAppId + ".metainfo.xml",
          "usr/share/mime/packages/" + kAppId + ".xml",
          "usr/share/icons/hicolor/16x16/apps/" + kAppId + ".png",
          "usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
          std::string("usr/share/man/man6/varnoth.6.gz"),
          std::string("usr/share/man/man6/varnoth-levels.6.gz"),
          std::string("usr/share/doc/varnoth/copyright"),
          std::string("usr/share/doc/varnoth/changelog.gz")}) {
        EXPECT_TRUE(fs::is_regular_file(root + "/" + file)) << file;
    }
    EXPECT_FALSE(fs::exists(root + "/usr/share/games/varnoth/install-record.txt"));

    ToolRun desktop =
        RunTool("desktop-file-validate", {root + "/usr/share/applications/" + kAppId + ".desktop"}, dir);
    EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
    ToolRun metainfo = RunTool(
        "appstreamcli",
        {"validate", "--strict", "--no-net", root + "/usr/share/metainfo/" + kAppId + ".metainfo.xml"}, dir);
    EXPECT_EQ(metainfo.status, 0) << metainfo.out << metainfo.err;

    // Stripped as Debian strips: no symbol table and no compiler's comment.
    for (const char* program : {"varnoth", "varnoth-levels"}) {
        ToolRun sections = RunTool("readelf", {"--section-headers", root + "/usr/games/" + program}, dir);
        ASSERT_EQ(sections.status, 0) << sections.err;
        EXPECT_FALSE(Has(sections.out, ".symtab")) << program;
        EXPECT_FALSE(Has(sections.out, ".comment")) << program;
    }

    ToolRun fields =
        RunTool("dpkg-deb", {"--field", deb, "Maintainer", "Section", "Description", "Depends"}, dir);
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_TRUE(Has(fields.out, "Section: games\n"));
    EXPECT_FALSE(Has(fields.out, "localhost"));
    // The dependencies are those of the libraries the programs link, found by
    // dpkg-shlibdeps, not a list kept by hand.
    for (const char* package : {"libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "liblua5.1-0", "libsqlite3-0",
                                "libpng16-16", "libfreetype6", "libc6"}) {
        EXPECT_TRUE(Has(fields.out, package)) << package << " missing from: " << fields.out;
    }
}

}  // namespace
