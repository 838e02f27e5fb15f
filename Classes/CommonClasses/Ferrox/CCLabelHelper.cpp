/*
 * Builds the centred bitmap-font labels and menu items of the editor and fits text to what the
 * font and the space allow. Labels made here pass through MakeLabel, which reads the shared font
 * name at that moment; the two character checks look up the font under the same name, so they
 * judge by the font the next label will use. FitText works on an existing label and measures by
 * writing trial text into it.
 */
#include "CommonClasses/Ferrox/CCLabelHelper.h"

#include <algorithm>
#include <cstdio>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/object.h"
#include "eng/utf8.h"

namespace {

const float kCaptionScale = 0.8f;
const int kCaptionZOrder = 5;
// The "[+]" button sits this far (at scale 1) right of the "[-]" button.
const float kRegulatorButtonGap = 40.0f;

// A static inside a function is built on first use, so the name is ready even for code that runs
// during static initialisation.
std::string& FontName() {
    static std::string name = "fonts/font.fnt";
    return name;
}

eng::TextLabel* MakeLabel(const std::string& text) {
    return eng::TextLabel::Create(text, FontName(), eng::TextAlign::Center);
}

}  // namespace

void CCLabelHelper::SetFontName(const std::string& fontFile) {
    FontName() = fontFile;
}

// The reference is to the live setting: a later SetFontName changes what its holder reads.
const std::string& CCLabelHelper::GetFontName() {
    return FontName();
}

eng::TextLabel* CCLabelHelper::CreateLabel(eng::Node* parent, const std::string& text,
                                           const eng::Vec2& position) {
    eng::TextLabel* label = MakeLabel(text);
    label->SetScale(kCaptionScale);
    label->SetPosition(position);
    if (parent) parent->AddChild(label, kCaptionZOrder);
    return label;
}

eng::MenuLabel* CCLabelHelper::CreateMenuLabel(const std::string& text, int tag, const eng::Vec2& position,
                                               eng::MenuItem::Handler handler) {
    eng::MenuLabel* item = eng::MenuLabel::Create(MakeLabel(text), std::move(handler));
    item->SetPosition(position);
    item->SetTag(tag);
    return item;
}

eng::TextLabel* CCLabelHelper::CreateLabelRegulator(eng::Node* parent, eng::Menu* menu,
                                                    const eng::Vec2& position, float offset,
                                                    eng::MenuItem::Handler handler, float scale) {
    eng::MenuLabel* minus = CreateMenuLabel("[-]", -1, position + eng::Vec2(offset, 0.0f), handler);
    // The gap grows with the buttons: with offset 60 and scale 0.5, "[-]" stands 60 right of the
    // caption and "[+]" 80.
    eng::MenuLabel* plus =
        CreateMenuLabel("[+]", 1, position + eng::Vec2(offset + kRegulatorButtonGap * scale, 0.0f), handler);
    if (menu) {
        menu->AddItem(minus);
        menu->AddItem(plus);
    } else {
        MY_LOG_ERROR("CCLabelHelper::CreateLabelRegulator: no menu for the [-] and [+] buttons");
    }
    minus->SetScale(scale);
    plus->SetScale(scale);
    return CreateLabel(parent, "", position);
}

std::vector<uint32_t> CCLabelHelper::MissingCharacters(const std::string& text) {
    std::vector<uint32_t> missing;
    eng::BitmapFont* font = eng::BitmapFont::Get(FontName());
    // Decode moves `at` past what it read; the loop has no step of its own. With no font loaded,
    // every character counts as missing.
    for (std::size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const bool whole = eng::utf8::Decode(text, at, code) == eng::utf8::Fault::None;
        if (whole && font && font->Find(code)) continue;
        if (!whole) code = eng::utf8::kReplacement;
        if (std::find(missing.begin(), missing.end(), code) == missing.end()) missing.push_back(code);
    }
    return missing;
}

std::string CCLabelHelper::CodePointNames(const std::vector<uint32_t>& codes) {
    std::string names;
    for (uint32_t code : codes) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        names += (names.empty() ? "" : " ") + std::string(name);
    }
    return names;
}

std::string CCLabelHelper::Showable(const std::string& text) {
    eng::BitmapFont* font = eng::BitmapFont::Get(FontName());
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        // Decode moves `at`, so the start is kept to copy the character's bytes unchanged or to
        // name the faulty byte.
        const std::size_t from = at;
        uint32_t code = 0;
        char name[16];
        if (eng::utf8::Decode(text, at, code) != eng::utf8::Fault::None) {
            // Through unsigned char first: where char is signed, byte FF would otherwise widen to
            // a negative number and print as FFFFFFFF.
            std::snprintf(name, sizeof name, "<x%02X>",
                          static_cast<unsigned>(static_cast<unsigned char>(text[from])));
            shown += name;
        } else if (code == '\n' || (font && font->Find(code))) {
            shown.append(text, from, at - from);
        } else {
            std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(code));
            shown += name;
        }
    }
    return shown;
}

void CCLabelHelper::FitText(eng::TextLabel* label, const std::string& text, float width, float scale,
                            int maxLines) {
    if (!label) return;
    label->SetScale(scale);
    // The limit in unscaled units, because ContentSize is compared before scaling: width 100 at
    // scale 0.5 leaves room for 200. A scale of zero or less skips the division.
    const float room = scale > 0.0f ? width / scale : width;
    // Measuring overwrites the label's text, so the finished text has to be set again after the
    // last trial.
    auto fits = [&](const std::string& line) {
        label->SetText(line);
        return label->ContentSize().width <= room;
    };
    // Words, then lines of as many words as fit; a word alone too wide is cut where it fills a line.
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // Each pass takes the whole word, closes the current line, or cuts at least one character
        // off, so the loop ends at any width. An empty word, from two spaces in a row, adds
        // nothing, and such runs shrink to one space.
        while (!word.empty()) {
            const std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = joined;
                word.clear();
                break;
            }
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
                continue;
            }
            // The word alone is too wide: as many of its characters as fit.
            std::size_t cut = 0, next = 0;
            while (next < word.size()) {
                std::size_t probe = next;
                eng::utf8::Next(word, probe);
                if (!fits(word.substr(0, probe))) break;
                next = probe;
                cut = probe;
            }
            if (cut == 0) {  // not even one character fits: it stands alone
                eng::utf8::Next(word, cut);
            }
            lines.push_back(word.substr(0, cut));
            // The rest goes round again with an empty line, so its tail can share a line with the
            // next word.
            word = word.substr(cut);
        }
    }
    // Empty text still gives one empty line, which keeps the line count above zero.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    std::string joined;
    for (const std::string& l : lines) joined += (joined.empty() ? "" : "\n") + l;
    label->SetText(joined);
    // Three lines with maxLines 2 get two thirds of the scale. A maxLines of zero or less means no
    // limit.
    if (static_cast<int>(lines.size()) > maxLines && maxLines > 0) {
        // Smaller rather than longer: the lines stay as broken, at the height of maxLines.
        label->SetScale(scale * static_cast<float>(maxLines) / static_cast<float>(lines.size()));
    }
}
