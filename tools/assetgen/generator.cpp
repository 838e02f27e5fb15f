#include "generator.h"

#include "boards.h"
#include "fonts.h"
#include "gems.h"
#include "gui.h"
#include "output.h"
#include "preview.h"
#include "sounds.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <utility>

namespace assetgen {

namespace {

// What the fonts hold: printable ASCII, and the letters and signs of the names a level
// designer may give a level in the languages written in Latin letters (Latin-1 and Latin
// Extended-A, but U+0149, which no current text uses and one font lacks). The editor
// refuses a name with any other character, saying which.
std::u32string FontCharacters() {
    std::u32string s;
    auto add = [&s](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) s += c;
    };
    add(32, 126);
    add(0xA0, 0x148);
    add(0x14A, 0x17F);
    return s;
}

// One sound's result carried from the encoding thread to Generate; bytes are written out only when
// error is empty.
struct EncodedSound {
    std::string path;
    std::string bytes;
    std::string error;  // empty when encoding worked
};

// Synthesis and encoding take as long as all the images together, so they run beside
// them; this touches nothing but its own data, and the files are written afterwards.
std::vector<EncodedSound> EncodeSounds() {
    std::vector<EncodedSound> encoded;
    for (const SoundAsset& sound : MakeSounds()) {
        EncodedSound e{sound.path, "", ""};
        if (!EncodeVorbis(sound.pcm, SerialFor(sound.path), sound.quality, e.bytes, e.error) &&
            e.error.empty())
            e.error = "encoding failed";
        encoded.push_back(std::move(e));
    }
    return encoded;
}

bool WriteFont(AssetWriter& out, const FontSpec& spec, const std::string& fntPath, BmFont& font,
               PngPacking packing) {
    Image page;
    std::string error;
    if (!BuildFont(spec, font, page, error)) {
        LogError(error);
        return false;
    }
    const std::string folder = fntPath.substr(0, fntPath.rfind('/') + 1);
    return out.Write(fntPath, WriteBmFont(font)) && out.WritePng(folder + spec.pageFile, page, packing);
}

// Every regular file below the source folder, in a fixed order, copied byte for byte.
bool CopySources(AssetWriter& out, const std::string& sourceDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(sourceDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), sourceDir, ec).generic_string());
    if (ec) {
        LogError("cannot list the source assets in " + sourceDir + ": " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& rel : files) {
        std::string bytes;
        if (!ReadFile(sourceDir + "/" + rel, bytes)) {
            LogError("cannot read the source asset " + sourceDir + "/" + rel);
            return false;
        }
        if (!out.Write(rel, bytes)) return false;
    }
    return true;
}

}  // namespace

bool Generate(const Options& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(options.sourceDir, ec)) {
        LogError("the source asset folder " + options.sourceDir + " does not exist");
        return false;
    }
    AssetWriter out(options.outDir);
    // The main menu's images, the first a player waits for, are packed to decode fast:
    // among them the display font, which writes the daily button's caption.
    constexpr PngPacking kFirstScreen = PngPacking::QuickToDecode;

    // Fonts first: the wide buttons are sized for the labels the game writes on them.
    // The display font's licence keeps its name for the original, so the bitmap font
    // made from it carries a name of its own (CREDITS says where it comes from).
    FontSpec display{options.displayFont, "Varnoth Display", 44, 3, true, "font_huggable.png", 1024,
                     FontCharacters()};
    FontSpec plain{options.plainFont, "DejaVu Sans", 20, 0, false, "font.png", 512, FontCharacters()};
    BmFont displayFont, plainFont;
    if (!WriteFont(out, display, "fonts/font_huggable.fnt", displayFont, kFirstScreen)) return false;
    if (!WriteFont(out, plain, "fonts/font.fnt", plainFont, PngPacking::Small)) return false;
    CairoFont words;
    std::string error;
    if (!words.Load(options.displayFont, error)) {
        LogError(error);
        return false;
    }
    // Started once the inputs are known to be good, so a bad input fails at once.
    std::future<std::vector<EncodedSound>> sounds = std::async(std::launch::async, EncodeSounds);

    for (int height : kGemSetHeights)
        for (int color = 1; color <= kGemColors; ++color)
            for (bool gray : {false, true})
                out.WritePng(GemFolder(height) + (gray ? "gray/" : "") + GemStyleFor(color).file,
                             DrawGem(color, height, gray));
    for (int height : kGemSetHeights)
        for (int color = 1; color <= kGemColors; ++color)
            out.WritePng(GemFolder(height) + kHighContrastFolder + GemStyleFor(color).file,
                         DrawGem(color, height, false, true, true));
    out.WritePng("textures/gui/gem_glow.png", DrawGemGlow(128));

    for (int side = 4; side <= 10; ++side) {
        out.WritePng(BoardPath(side, false), DrawBoard(side, kBoardFullHeight));
        out.WritePng(BoardPath(side, true), DrawBoard(side, kBoardSmallHeight));
    }

    out.WritePng("textures/bg.png", DrawBackground(), kFirstScreen);
    out.WritePng("textures/gui/icons128.png", DrawIconSheet(), kFirstScreen);
    out.WritePng("textures/gui/back_menu.png", DrawRoundButton(RoundButton::Back, 112));
    out.WritePng("textures/gui/reset.png", DrawRoundButton(RoundButton::Reset, 112));
    out.WritePng("textures/gui/arrow_up.png", DrawRoundButton(RoundButton::TurnUp, 128));
    out.WritePng("textures/gui/arrow_down.png", DrawRoundButton(RoundButton::TurnDown, 128));
    out.WritePng("textures/gui/left.png", DrawRoundButton(RoundButton::PageLeft, 128));
    out.WritePng("textures/gui/right.png", DrawRoundButton(RoundButton::PageRight, 128));
    out.WritePng("textures/gui/undo.png", DrawRoundButton(RoundButton::Undo, 112));
    out.WritePng("textures/gui/hint.png", DrawRoundButton(RoundButton::Hint, 112));
    out.WritePng("textures/gui/star.png", DrawStar(true, 96));
    out.WritePng("textures/gui/star_empty.png", DrawStar(false, 96));
    out.WritePng("textures/gui/hint_arrow.png", DrawHintArrow());
    out.WritePng("textures/gui/guide_pointer.png", DrawGuidePointer());
    out.WritePng("textures/gui/cell_cursor.png", DrawCellCursor());
    out.WritePng("textures/gui/focus_ring.png", DrawFocusRing());
    out.WritePng("textures/gui/settings.png", DrawRoundButton(RoundButton::Settings, 112));
    out.WritePng("textures/gui/levels.png", DrawRoundButton(RoundButton::Levels, 112));
    out.WritePng("textures/gui/close.png", DrawRoundButton(RoundButton::Close, 112));
    // Level selection writes "UNLOCK POINTS: %d" and "UNLOCK NEXT LEVEL" over these at
    // 0.9 of the font; both get the width of the longer text so they match.
    const std::string longest = "UNLOCK POINTS: 999";
    out.WritePng("textures/gui/orange.png", DrawLabelButton(ui::kOrange, displayFont, longest, 0.9),
                 kFirstScreen);
    out.WritePng("textures/gui/green.png", DrawLabelButton(ui::kGreen, displayFont, longest, 0.9));
    // The settings write "REDUCED MOTION: OFF" and the like over these at 0.6 of the
    // font: teal for a setting that is on, slate for one that is off.
    const std::string longestSetting = "REDUCED MOTION: OFF";
    out.WritePng("textures/gui/setting_on.png", DrawLabelButton(ui::kTeal, displayFont, longestSetting, 0.6));
    out.WritePng("textures/gui/setting_off.png",
                 DrawLabelButton(ui::kSlate, displayFont, longestSetting, 0.6));
    out.WritePng("textures/gui/lock.png", DrawLock());
    out.WritePng("textures/gui/dialog_panel.png", DrawDialogPanel());
    out.WritePng("textures/gui/dialog_button.png", DrawDialogButton());
    out.WritePng("textures/gui/page_dot.png", DrawPageDot());
    out.WritePng("textures/gui/lc_1.png", DrawBanner());
    out.WritePng("textures/gui/view_video_ad.png", DrawWordButton(ui::kCoral, "WATCH VIDEO", words, true));
    out.WritePng("textures/gui/638x128_play.png", DrawWordButton(ui::kTeal, "PLAY", words, false),
                 kFirstScreen);
    out.WritePng("textures/gui/638x128_more_games.png",
                 DrawWordButton(ui::kViolet, "MORE GAMES", words, false), kFirstScreen);
    out.WritePng("textures/gui/638x128_rate_me.png", DrawWordButton(ui::kGold, "RATE ME", words, false),
                 kFirstScreen);
    out.WritePng("textures/gui/638x128_next_lvl.png", DrawWordButton(ui::kTeal, "NEXT LEVEL", words, false));
    // The desktop menus' icon, laid out as the icon theme folders are; installed there,
    // not with the game's assets. The window's own copy stays with the assets.
    for (int size : kAppIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        out.WritePng("icons/hicolor/" + folder + "/apps/" + kAppIconName + ".png", DrawAppIcon(size));
    }
    const std::string svg = DrawAppIconSvg();
    if (svg.empty()) {
        LogError("cannot draw the icon as SVG");
        return false;
    }
    out.Write(std::string("icons/hicolor/scalable/apps/") + kAppIconName + ".svg", svg);
    out.WritePng("icons/window.png", DrawAppIcon(kWindowIconSize));
    if (out.Failed()) return false;

    for (const EncodedSound& sound : sounds.get()) {
        if (!sound.error.empty()) {
            LogError(sound.path + ": " + sound.error);
            return false;
        }
        if (!out.Write(sound.path, sound.bytes)) return false;
    }

    if (!CopySources(out, options.sourceDir) || out.Failed()) return false;
    if (!out.Finish(options.keep)) return false;

    if (!options.previewDir.empty() && !WritePreviews(options.outDir, options.previewDir)) return false;

    if (!options.stampFile.empty()) {
        std::string why;
        if (!WriteFileAtomic(options.stampFile, "assets generated\n", why)) {
            LogError("cannot write the stamp " + options.stampFile + ": " + why);
            return false;
        }
    }
    LogInfo(std::to_string(out.Written()) + " files written, " + std::to_string(out.Unchanged()) +
            " unchanged, " + std::to_string(out.Removed()) + " stale removed, in " + options.outDir);
    return true;
}

}  // namespace assetgen
