#include "SaveLoadLevelUI.h"

#include <algorithm>

#include "CCLabelHelper.h"
#include "CustomActions.h"
#include "DebugLog.h"
#include "FileHelper.h"
#include "InputHelper.h"
#include "StringHelper.h"
#include "eng/trace.h"

namespace {

const char* const kPlaceholder = "<input file name>";
const char* const kFieldFont = "Thonburi";
const float kFieldFontSize = 46.0f;
const float kRebuildDelay = 0.01f;

bool IsControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7F; }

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

SaveLoadLevelUI::SaveLoadLevelUI(eng::Node* host) : m_host(host) { SetFileExtension(".lvl"); }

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

    m_nameField = eng::Held<eng::TextInput>(eng::TextInput::Create(kPlaceholder, kFieldFont, kFieldFontSize));
    m_nameField->SetPosition(centre);
    m_nameField->SetVisible(false);
    m_nameField->SetDelegate(this);
    m_host->AddChild(m_nameField.get(), kFieldZOrder);
}

// --- saving ---

void SaveLoadLevelUI::ButSaveLevelClick(eng::MenuItem*) {
    if (!m_nameField) return;
    m_open = true;
    m_nameField->SetVisible(true);
    // The proposal is in place before editing starts, so the field opens showing it.
    m_nameField->SetText(m_currentName);
    m_nameField->AttachKeyboard();
}

void SaveLoadLevelUI::OnEditingEnded(eng::TextInput* field) {
    m_open = false;
    if (field) field->SetVisible(false);
    m_currentName = field ? field->Text() : std::string();

    bool saved = false;
    if (!IsSafeFileName(m_currentName)) {
        // Nothing reaches the handler, so nothing is written anywhere.
    } else if (m_saveHandler) {
        saved = m_saveHandler(m_currentName + m_extension);
    }
    eng::Trace::Emit("level_save", {{"name", m_currentName + m_extension}, {"ok", saved}});
    if (saved) {
        MY_LOG_INFO("Success saving file %s", m_currentName.c_str());
    } else {
        ReportFailure("Error saving file " + Printable(m_currentName));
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

void SaveLoadLevelUI::ButLoadLevelClick(eng::MenuItem*) {
    m_fileNames.clear();
    m_page = 0;
    FileHelper::GetAllLevelsFromUserPath(m_fileNames, "", m_extension);
    m_open = true;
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
    m_fileMenu->AddItem(
        CCLabelHelper::CreateMenuLabel("-----EXIT-----", kExitTag, origin, this, &SaveLoadLevelUI::ButChooseLevelClicked));
    m_fileMenu->AlignItemsVertically();
    m_fileMenu->SetVisible(true);
}

// --- loading ---

void SaveLoadLevelUI::ButChooseLevelClicked(eng::MenuItem* sender) {
    m_open = false;
    const std::string name = GetMenuLevelSelectedItem(m_fileMenu.get(), sender);
    if (name.empty()) return;

    bool loaded = false;
    // The listing holds plain names; one that reaches elsewhere is not followed.
    if (name.find_first_of("/\\") == std::string::npos && m_loadHandler) loaded = m_loadHandler(name);
    eng::Trace::Emit("level_load", {{"name", name}, {"ok", loaded}});
    if (!loaded) {
        ReportFailure("Error loading file " + Printable(name));
        return;
    }
    MY_LOG_INFO("Success loading file %s", name.c_str());
    m_currentName = name;
    StringHelper::Replace(m_currentName, m_extension, "");
}

std::string SaveLoadLevelUI::GetMenuLevelSelectedItem(eng::Menu* menu, eng::MenuItem* item) {
    if (menu) menu->SetVisible(false);
    if (!item || item->Tag() == kExitTag) return std::string();
    auto* label = dynamic_cast<eng::MenuLabel*>(item);
    return label ? label->Text() : std::string();
}

void SaveLoadLevelUI::ReportFailure(const std::string& message) {
    MY_LOG_ERROR("%s", message.c_str());
    MY_ASSERT(false, message);
}
