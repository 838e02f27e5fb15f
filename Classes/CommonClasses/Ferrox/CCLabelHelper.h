// CCLabelHelper: the text elements of the level editor and its save/load panel, all in
// one bitmap font named by a process-wide setting ("fonts/font.fnt" until changed):
// captions, tappable menu labels, and a value regulator (a caption with a "[-]" and a
// "[+]" button whose tags, -1 and +1, are the step the handler applies).
// Labels are centred, without a width limit unless fitted (FitText). The player-facing
// screens make their own labels and do not use these.
//
// The font has the characters of most European languages, not every one: a name that
// would show is checked with MissingCharacters, and one that must show whatever it
// holds (a file name found on the disk) is written with Showable.
// Depends on eng/label.h, eng/menu.h, eng/node.h, eng/utf8.h, DebugLog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/label.h"
#include "eng/menu.h"
#include "eng/node.h"

class CCLabelHelper {
public:
    CCLabelHelper() = delete;

    // A menu handler: a member function of the target that takes the pressed item.
    template <class Target>
    using Handler = void (Target::*)(eng::MenuItem* sender);

    // Every label made afterwards uses this font; labels made before keep theirs.
    static void SetFontName(const std::string& fontFile);
    static const std::string& GetFontName();

    // A label of the text at 0.8 scale, at `position`, added to `parent` at z-order 5
    // (not added anywhere when `parent` is null). Handed to the frame-end release.
    static eng::TextLabel* CreateLabel(eng::Node* parent, const std::string& text, const eng::Vec2& position);

    // An unscaled label wrapped in a menu item that calls `handler` on `target` when
    // tapped, at `position` with `tag`. Not added anywhere: the caller puts it in a menu.
    template <class Target>
    static eng::MenuLabel* CreateMenuLabel(const std::string& text, int tag, const eng::Vec2& position,
                                           Target* target, Handler<Target> handler) {
        return CreateMenuLabel(text, tag, position, Bind(target, handler));
    }
    static eng::MenuLabel* CreateMenuLabel(const std::string& text, int tag, const eng::Vec2& position,
                                           eng::MenuItem::Handler handler);

    // A value regulator at p: "[-]" (tag -1) at p + (offset, 0) and "[+]" (tag +1) at
    // p + (offset + 40 x scale, 0), both in `menu` (minus first) at `scale` and calling
    // `handler` on `parent`; returns the value label, empty, made by CreateLabel on
    // `parent` at p. The caller writes the value into it.
    template <class Target>
    static eng::TextLabel* CreateLabelRegulator(Target* parent, eng::Menu* menu, const eng::Vec2& position,
                                                float offset, Handler<Target> handler, float scale) {
        return CreateLabelRegulator(parent, menu, position, offset, Bind(parent, handler), scale);
    }
    static eng::TextLabel* CreateLabelRegulator(eng::Node* parent, eng::Menu* menu, const eng::Vec2& position,
                                                float offset, eng::MenuItem::Handler handler, float scale);

    // The characters of `text` that the label font cannot draw, each once, in the order
    // they come; a byte that is no UTF-8 character counts as U+FFFD.
    static std::vector<uint32_t> MissingCharacters(const std::string& text);
    // "U+65E5 U+672C": code points as a reader can look them up.
    static std::string CodePointNames(const std::vector<uint32_t>& codes);
    // `text` with each character the font cannot draw written as "<U+65E5>" and each byte
    // that is no UTF-8 character as "<xFF>", so that two different names never look alike.
    static std::string Showable(const std::string& text);
    // Sets `text` on `label`, broken into lines at spaces (a word longer than a line is
    // broken too) so that no line is wider than `width` at `scale`; past `maxLines` lines
    // the label is made smaller until it fits.
    static void FitText(eng::TextLabel* label, const std::string& text, float width, float scale,
                        int maxLines);

private:
    template <class Target>
    static eng::MenuItem::Handler Bind(Target* target, Handler<Target> handler) {
        return [target, handler](eng::MenuItem* sender) { (target->*handler)(sender); };
    }
};
