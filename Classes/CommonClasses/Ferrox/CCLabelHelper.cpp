#include "CommonClasses/Ferrox/CCLabelHelper.h"

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace {

const float kCaptionScale = 0.8f;
const int kCaptionZOrder = 5;
// The "[+]" button sits this far (at scale 1) right of the "[-]" button.
const float kRegulatorButtonGap = 40.0f;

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
