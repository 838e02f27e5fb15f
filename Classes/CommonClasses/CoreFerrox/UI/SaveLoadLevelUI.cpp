#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CCLabelHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "eng/trace.h"

namespace {

const char* const kPlaceholder = "<input file name>";
const char* const kFieldFont = "Thonburi";
const float kFieldFontSize = 46.0f;
const float kRebuildDelay = 0.01f;
const eng::Color4 kBackdropColour{0, 0, 0, 200};
const float kListMargin = 20.0f;
const float kFieldBackdropWidthShare = 0.6f;  // of the window's width
const float kFieldBackdropHeight = 90.0f;
const float kMessageMargin = 16.0f;
const int kMessageActionTag = 0x5a7e;

bool IsControlCharacter(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// A name as a log line shows it: control characters (a typed line break, a NUL) are
// written as \xNN, so a name can neither cut its line short nor forge another.
std::string Printable(const std::string& name) {
    std::string shown;
    for (unsigned char c : name) {
        if (IsControlCharacter(c)) {
            shown += StringHelper::format("\\x%02X", c);
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace

SaveLoadLevelUI::SaveLoadLevelUI(eng::Node* host) : m_host(host) {
    SetFileExtension(".lvl");
}

SaveLoadLevelUI::~SaveLoadLevelUI() {
    // The field may outlive the panel as the host's child: it must not call back into it.
    if (m_nameField) {
        m_nameField->SetDelegate(nullptr);
        m_nameField->DetachKeyboard();
    }
}

void SaveLoadLevelUI::Init() {
    if (!m_host) {
        MY_LOG_ERROR("SaveLoadLevelUI: no host node to put the file menu and name field on");
        return;
    }
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const eng::Vec2 centre(window.width * 0.5f, window.height * 0.5f);

    m_fileMenu = eng::Held<eng::Menu>(eng::Menu::Create());
    m_fileMenu->SetPosition(centre);
    m_fileMenu->SetVisible(false);
    m_host->AddChild(m_fileMenu.get(), kMenuZOrder);
    m_listBackdrop = eng::Held<eng::SolidLayer>(eng::SolidLayer::Create(kBackdropColour, {0.0f, 0.0f}));
    m_listBackdrop->SetVisible(false);
    m_host->AddChild(m_listBackdrop.get(), kMenuZOrder - 1);

    m_nameField = eng::Held<eng::TextInput>(eng::TextInput::Create(kPlaceholder, kFieldFont, kFieldFontSize));
    m_nameField->SetPosition(centre);
    m_nameField->SetVisible(false);
    m_nameField->SetDelegate(this);
    m_host->AddChild(m_nameField.get(), kFieldZOrder);
    const eng::Size card(window.width * kFieldBackdropWidthShare, kFieldBackdropHeight);
    m_fieldBackdrop = eng::Held<eng::SolidLayer>(eng::SolidLayer::Create(kBackdropColour, card));
    m_fieldBackdrop->SetPosition(centre.x - card.width * 0.5f, centre.y - card.height * 0.5f);
    m_fieldBackdrop->SetVisible(false);
    m_host->AddChild(m_fieldBackdrop.get(), kFieldZOrder - 1);

    m_message = eng::Held<eng::TextLabel>(CCLabelHelper::CreateLabel(nullptr, "", centre));
    m_message->SetVisible(false);
    m_host->AddChild(m_message.get(), kMessageZOrder);
    m_messageBackdrop = eng::Held<eng::SolidLayer>(eng::SolidLayer::Create(kBackdropColour, {0.0f, 0.0f}));
    m_messageBackdrop->SetVisible(false);
    m_host->AddChild(m_messageBackdrop.get(), kMessageZOrder - 1);
}

// --- messages ---

void SaveLoadLevelUI::ShowMessage(const std::string& text) {
    if (!m_message) return;
    eng::Trace::Emit("editor_message", {{"text", text}});
    m_message->SetText(text);
    m_message->SetVisible(true);
    const eng::Rect box = m_message->BoundingBox();
    m_messageBackdrop->SetContentSize(
        {box.size.width + 2.0f * kMessageMargin, box.size.height + 2.0f * kMessageMargin});
    m_messageBackdrop->SetPosition(box.MinX() - kMessageMargin, box.MinY() - kMessageMargin);
    m_messageBackdrop->SetVisible(true);
    // A newer message gets its own two seconds.
    m_message->StopActionByTag(kMessageActionTag);
    eng::Action* hide = CCCallLambda::Create(kMessageSeconds, [this] { HideMessage(); });
    hide->SetTag(kMessageActionTag);
    m_message->RunAction(hide);
}

void SaveLoadLevelUI::HideMessage() {
    if (m_message) m_message->SetVisible(false);
    if (m_messageBackdrop) m_messageBackdrop->SetVisible(false);
}

// --- saving ---

void SaveLoadLevelUI::ButSaveLevelClick(eng::MenuItem*) {
    if (!m_nameField) return;
    // Naming takes over from an open list: the two would stand on top of each other,
    // and the list would outlive the open flag.
    GetMenuLevelSelectedItem(m_fileMenu.get(), nullptr);
    m_listing = false;
    m_naming = true;
    m_nameField->SetVisible(true);
    m_fieldBackdrop->SetVisible(true);
    // The proposal is in place before editing starts, so the field opens showing it.
    m_nameField->SetText(m_currentName);
    m_nameField->AttachKeyboard();
}

void SaveLoadLevelUI::OnEditingEnded(eng::TextInput* field) {
    m_naming = false;
    if (field) field->SetVisible(false);
    if (m_fieldBackdrop) m_fieldBackdrop->SetVisible(false);
    // Escape, or the field closed for the list: the designer changed their mind, and
    // no file may change.
    if (!field || !field->Confirmed()) return;
    m_currentName = field->Text();

    const std::string fileName = m_currentName + m_extension;
    if (!IsSafeFileName(m_currentName)) {
        // Nothing reaches the handler, so nothing is written anywhere.
        eng::Trace::Emit("level_save", {{"name", fileName}, {"ok", false}});
        ReportFailure("Error saving file " + Printable(m_currentName),
                      "NAME REFUSED: " + Printable(m_currentName));
        return;
    }
    const bool saved = m_saveHandler && m_saveHandler(fileName);
    eng::Trace::Emit("level_save", {{"name", fileName}, {"ok", saved}});
    if (!saved) {
        ReportFailure("Error saving file " + Printable(m_currentName),
                      "COULD NOT SAVE " + Printable(fileName));
        return;
    }
    MY_LOG_INFO("Success saving file %s", m_currentName.c_str());
    ShowMessage("SAVED " + fileName);
}

void SaveLoadLevelUI::CancelNaming() {
    if (!m_naming || !m_nameField) return;
    if (m_nameField->Attached()) {
        m_nameField->DetachKeyboard();  // ends editing unconfirmed: nothing is saved
    } else {
        OnEditingEnded(m_nameField.get());
    }
}

bool SaveLoadLevelUI::IsSafeFileName(const std::string& name) {
    bool onlyBlanks = true;
    for (unsigned char c : name) {
        if (IsControlCharacter(c) || c == '/' || c == '\\') return false;
        if (c != ' ') onlyBlanks = false;
    }
    if (onlyBlanks) return false;  // also the empty name
    if (name.front() == '.') return false;
    return name.find("..") == std::string::npos;
}

// --- listing ---

namespace {
unsigned char Folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}
}  // namespace

bool SaveLoadLevelUI::ComesBefore(const std::string& a, const std::string& b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Two numbers: the shorter one without its leading zeros is the smaller.
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            const std::string numberA = a.substr(startA, endA - startA);
            const std::string numberB = b.substr(startB, endB - startB);
            if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
            if (numberA != numberB) return numberA < numberB;
            i = endA;
            j = endB;
            continue;
        }
        // Letters as a reader sorts them: "arch" before "Bridge".
        const unsigned char ca = Folded(a[i]), cb = Folded(b[j]);
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // equal but for case or leading zeros: still one order
}

void SaveLoadLevelUI::ButLoadLevelClick(eng::MenuItem*) {
    // The list takes over from an open name field, which closes without saving.
    CancelNaming();
    m_fileNames.clear();
    m_page = 0;
    FileHelper::GetAllLevelsFromUserPath(m_fileNames, "", m_extension);
    std::sort(m_fileNames.begin(), m_fileNames.end(), &SaveLoadLevelUI::ComesBefore);
    m_listing = true;
    ButShowNextLevelsClicked(nullptr);
}

void SaveLoadLevelUI::ButShowNextLevelsClicked(eng::MenuItem* sender) {
    int change = 0;
    if (sender && sender->Tag() == kPrevTag) change = -1;
    if (sender && sender->Tag() == kNextTag) change = +1;
    // PREV and NEXT are only offered where a page lies that way; the clamp keeps a
    // stray call from showing a page that does not exist.
    m_page = std::clamp(m_page + change, 0, LastPage());
    if (!m_host) return;
    // The menu that was tapped is still handling the tap: rebuild it afterwards.
    m_host->RunAction(CCCallLambda::Create(kRebuildDelay, [this] { BuildMenuLevels(); }));
}

int SaveLoadLevelUI::LastPage() const {
    const int count = static_cast<int>(m_fileNames.size());
    return count == 0 ? 0 : (count - 1) / m_entriesPerPage;
}

void SaveLoadLevelUI::BuildMenuLevels() {
    if (!m_fileMenu) return;
    m_fileMenu->RemoveAllChildren(true);
    const eng::Vec2 origin(0.0f, 0.0f);
    if (!m_fileNames.empty()) {
        const int count = static_cast<int>(m_fileNames.size());
        const int first = m_page * m_entriesPerPage;
        const int end = std::min(first + m_entriesPerPage, count);
        for (int index = first; index < end; ++index) {
            m_fileMenu->AddItem(CCLabelHelper::CreateMenuLabel(m_fileNames[index], kEntryTag, origin, this,
                                                               &SaveLoadLevelUI::ButChooseLevelClicked));
        }
        if (m_page > 0) {
            m_fileMenu->AddItem(CCLabelHelper::CreateMenuLabel("-----PREV-----", kPrevTag, origin, this,
                                                               &SaveLoadLevelUI::ButShowNextLevelsClicked));
        }
        if (first + m_entriesPerPage < count) {
            m_fileMenu->AddItem(CCLabelHelper::CreateMenuLabel("-----NEXT-----", kNextTag, origin, this,
                                                               &SaveLoadLevelUI::ButShowNextLevelsClicked));
        }
    }
    m_fileMenu->AddItem(CCLabelHelper::CreateMenuLabel("-----EXIT-----", kExitTag, origin, this,
                                                       &SaveLoadLevelUI::ButChooseLevelClicked));
    m_fileMenu->AlignItemsVertically();
    m_fileMenu->SetVisible(true);
    FitListBackdrop();
}

void SaveLoadLevelUI::FitListBackdrop() {
    float width = 0.0f, top = 0.0f, bottom = 0.0f;
    for (const eng::Node* item : m_fileMenu->Children()) {
        const eng::Rect box = item->BoundingBox();
        width = std::max(width, box.size.width);
        top = std::max(top, box.MaxY());
        bottom = std::min(bottom, box.MinY());
    }
    const eng::Vec2 origin = m_fileMenu->Position();
    m_listBackdrop->SetContentSize({width + 2.0f * kListMargin, top - bottom + 2.0f * kListMargin});
    m_listBackdrop->SetPosition(origin.x - width * 0.5f - kListMargin, origin.y + bottom - kListMargin);
    m_listBackdrop->SetVisible(true);
}

// --- loading ---

void SaveLoadLevelUI::ButChooseLevelClicked(eng::MenuItem* sender) {
    m_listing = false;
    const std::string name = GetMenuLevelSelectedItem(m_fileMenu.get(), sender);
    if (name.empty()) return;

    bool loaded = false;
    // The listing holds plain names; one that reaches elsewhere is not followed.
    if (name.find_first_of("/\\") == std::string::npos && m_loadHandler) loaded = m_loadHandler(name);
    eng::Trace::Emit("level_load", {{"name", name}, {"ok", loaded}});
    if (!loaded) {
        ReportFailure("Error loading file " + Printable(name), "COULD NOT LOAD " + Printable(name));
        return;
    }
    MY_LOG_INFO("Success loading file %s", name.c_str());
    ShowMessage("LOADED " + Printable(name));
    m_currentName = name;
    StringHelper::Replace(m_currentName, m_extension, "");
}

std::string SaveLoadLevelUI::GetMenuLevelSelectedItem(eng::Menu* menu, eng::MenuItem* item) {
    if (menu) menu->SetVisible(false);
    if (menu == m_fileMenu.get() && m_listBackdrop) m_listBackdrop->SetVisible(false);
    if (!item || item->Tag() == kExitTag) return std::string();
    auto* label = dynamic_cast<eng::MenuLabel*>(item);
    return label ? label->Text() : std::string();
}

void SaveLoadLevelUI::ReportFailure(const std::string& logLine, const std::string& shown) {
    MY_LOG_ERROR("%s", logLine.c_str());
    MY_ASSERT(false, logLine);
    ShowMessage(shown);
}
