/*
 * Runs the save and load dialogue of a level editor on nodes added to a host, and leaves the
 * reading and writing of files to handlers. Init must come first, because the other methods return
 * early or do nothing visible while the nodes are null. A save goes from the button to the text
 * field, through OnEditingEnded's checks and perhaps a question, to Save; a load goes from the
 * button through a sorted list built page by page to Load. The flags naming_, listing_ and asking_
 * keep these paths apart, while currentName_ and ownFile_ carry the result of one operation into
 * the next.
 */
#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CCLabelHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "eng/dialogs.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/trace.h"
#include "eng/utf8.h"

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
// A message is broken into lines no wider than this share of the window, and made
// smaller beyond this many lines.
const float kMessageWidthShare = 0.9f;
const int kMessageLines = 4;
const float kMessageScale = 0.8f;  // that of the captions
// Marks the pending hide action on the message label, so that ShowMessage can find and stop that
// one alone.
const int kMessageActionTag = 0x5a7e;

// Takes an unsigned char because a plain char may be signed: a UTF-8 byte such as 0xC3 would then
// be negative and pass for a control character.
bool IsControlCharacter(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// A name as a log line shows it: control characters (a typed line break, a NUL) are
// written as \xNN, so a name can neither cut its line short nor forge another.
std::string Printable(const std::string& name) {
    // A name typed as "a", line break, "b" comes out as a\x0Ab. Bytes from 0x80 up pass through
    // unchanged, so UTF-8 text stays readable in the log.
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

SaveLoadLevelUI::SaveLoadLevelUI(eng::Node* host) : host_(host) {
    // The extension carries its own dot, since file names are made by plain joining: "castle" +
    // ".lvl". SetFileExtension must keep to that form.
    SetFileExtension(".lvl");
}

SaveLoadLevelUI::~SaveLoadLevelUI() {
    // The field may outlive the panel as the host's child: it must not call back into it.
    if (nameField_) {
        // The delegate is cleared before the keyboard is detached, because detaching ends the
        // editing and would otherwise call OnEditingEnded on a panel that is being destroyed.
        nameField_->SetDelegate(nullptr);
        nameField_->DetachKeyboard();
    }
}

// Creates everything hidden and centred on the window. Each dark card is added one drawing order
// below the node it backs, so an open list at 100 covers a message at 90, which in turn covers the
// name field at 60.
void SaveLoadLevelUI::Init() {
    if (!host_) {
        MY_LOG_ERROR("SaveLoadLevelUI: no host node to put the file menu and name field on");
        return;
    }
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const eng::Vec2 centre(window.width * 0.5f, window.height * 0.5f);

    fileMenu_ = eng::Held<eng::Menu>(eng::Menu::Create());
    fileMenu_->SetPosition(centre);
    fileMenu_->SetVisible(false);
    host_->AddChild(fileMenu_.get(), kMenuZOrder);
    // Starts with no size, because the list's extent is known only once a page is built;
    // FitListBackdrop sizes it then.
    listBackdrop_ = eng::Held<eng::SolidLayer>(eng::SolidLayer::Create(kBackdropColour, {0.0f, 0.0f}));
    listBackdrop_->SetVisible(false);
    host_->AddChild(listBackdrop_.get(), kMenuZOrder - 1);

    nameField_ = eng::Held<eng::TextInput>(eng::TextInput::Create(kPlaceholder, kFieldFont, kFieldFontSize));
    nameField_->SetPosition(centre);
    nameField_->SetVisible(false);
    nameField_->SetDelegate(this);
    host_->AddChild(nameField_.get(), kFieldZOrder);
    const eng::Size card(window.width * kFieldBackdropWidthShare, kFieldBackdropHeight);
    fieldBackdrop_ = eng::Held<eng::SolidLayer>(eng::SolidLayer::Create(kBackdropColour, card));
    // A layer is placed by its lower left corner, so half the card is taken off the centre. In a
    // window 1000 wide the card is 600 wide and starts at x = 200.
    fieldBackdrop_->SetPosition(centre.x - card.width * 0.5f, centre.y - card.height * 0.5f);
    fieldBackdrop_->SetVisible(false);
    host_->AddChild(fieldBackdrop_.get(), kFieldZOrder - 1);

    message_ = eng::Held<eng::TextLabel>(CCLabelHelper::CreateLabel(nullptr, "", centre));
    message_->SetVisible(false);
    host_->AddChild(message_.get(), kMessageZOrder);
    messageBackdrop_ = eng::Held<eng::SolidLayer>(eng::SolidLayer::Create(kBackdropColour, {0.0f, 0.0f}));
    messageBackdrop_->SetVisible(false);
    host_->AddChild(messageBackdrop_.get(), kMessageZOrder - 1);
}

// --- messages ---

void SaveLoadLevelUI::ShowMessage(const std::string& text) {
    if (!message_) return;
    eng::Trace::Emit("editor_message", {{"text", text}});
    messageText_ = text;
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // The margins come off the text width so that text and card together stay within the share: a
    // window 1000 wide gives 900 - 32 = 868 for the text, and the card adds the 32 back.
    CCLabelHelper::FitText(message_.get(), text, window.width * kMessageWidthShare - 2.0f * kMessageMargin,
                           kMessageScale, kMessageLines);
    message_->SetVisible(true);
    // Has to be read after FitText, which may have changed the label's lines and scale; the card
    // is built around this box.
    const eng::Rect box = message_->BoundingBox();
    messageBackdrop_->SetContentSize(
        {box.size.width + 2.0f * kMessageMargin, box.size.height + 2.0f * kMessageMargin});
    messageBackdrop_->SetPosition(box.MinX() - kMessageMargin, box.MinY() - kMessageMargin);
    messageBackdrop_->SetVisible(true);
    // A newer message gets its own two seconds.
    message_->StopActionByTag(kMessageActionTag);
    eng::Action* hide = CCCallLambda::Create(kMessageSeconds, [this] { HideMessage(); });
    hide->SetTag(kMessageActionTag);
    message_->RunAction(hide);
}

// Leaves the timed hide action running. That does no harm: it would hide what is hidden already,
// and a newer message stops it before starting its own.
void SaveLoadLevelUI::HideMessage() {
    if (message_) message_->SetVisible(false);
    if (messageBackdrop_) messageBackdrop_->SetVisible(false);
}

// --- saving ---

void SaveLoadLevelUI::ButSaveLevelClick(eng::MenuItem*) {
    if (!nameField_ || asking_) return;
    // Naming takes over from an open list: the two would stand on top of each other,
    // and the list would outlive the open flag.
    GetMenuLevelSelectedItem(fileMenu_.get(), nullptr);
    listing_ = false;
    naming_ = true;
    nameField_->SetVisible(true);
    fieldBackdrop_->SetVisible(true);
    // The proposal is in place before editing starts, so the field opens showing it.
    nameField_->SetText(currentName_);
    nameField_->AttachKeyboard();
}

// Ends in one of four ways: cancelled, refused, saved directly, or saved or dropped after a
// question. Each way reaches EndNaming once, directly or through Save, so the host hears one
// result per naming; with a question open it hears it only after the answer.
void SaveLoadLevelUI::OnEditingEnded(eng::TextInput* field) {
    naming_ = false;
    if (field) field->SetVisible(false);
    if (fieldBackdrop_) fieldBackdrop_->SetVisible(false);
    // Escape, or the field closed for the list: the designer changed their mind, and
    // no file may change.
    if (!field || !field->Confirmed()) {
        EndNaming(false);
        return;
    }
    const std::string typed = field->Text();
    const std::string name = Trimmed(typed);
    // Kept before the checks, so even a refused name is proposed again at the next SAVE and can be
    // corrected instead of retyped.
    currentName_ = name;
    const std::string fileName = name + extension_;
    bool refused = true;
    std::string refusal;
    if (!IsSafeFileName(name)) {
        // Shows the text as typed, not trimmed, with control characters spelled out, so the
        // designer can see what was wrong with it.
        refusal = Printable(typed);
    } else if (const std::vector<uint32_t> missing = CCLabelHelper::MissingCharacters(name);
               !missing.empty()) {
        refusal = "the game has no letters for " + CCLabelHelper::CodePointNames(missing);
    } else {
        refused = false;
    }
    if (refused) {
        // Nothing reaches the handler, so nothing is written anywhere.
        eng::Trace::Emit("level_save", {{"name", fileName}, {"ok", false}, {"why", "refused"}});
        ReportFailure("Error saving file " + Printable(typed), "NAME REFUSED: " + refusal);
        EndNaming(false);
        return;
    }
    // The check needs the full path, while ownFile_ and the save handler work with the bare file
    // name.
    const bool exists = eng::Files::Inst().Exists(FileHelper::GetWritablePath() + fileName);
    if (!exists || fileName == ownFile_) {
        Save(name);
        return;
    }
    // Another level's file: it goes only when the designer says so.
    asking_ = true;
    // The callback holds copies of both names because this function's locals are gone once it
    // returns, and button numbers follow the list: 0 is REPLACE, any other value keeps the old
    // file.
    eng::Runtime::Inst().GetDialogs().Show(
        "REPLACE " + CCLabelHelper::Showable(fileName) + "?",
        "A level called " + CCLabelHelper::Showable(fileName) +
            " is saved already. Replace it with this one?",
        {"REPLACE", "CANCEL"}, [this, name, fileName](int button) {
            // Cleared before anything else, so that handlers called from Save already see
            // IsAsking() as false.
            asking_ = false;
            if (button == 0) {
                Save(name);
                return;
            }
            eng::Trace::Emit("level_save", {{"name", fileName}, {"ok", false}, {"why", "kept"}});
            ShowMessage("NOT SAVED: " + CCLabelHelper::Showable(fileName) + " is kept as it was");
            EndNaming(false);
        });
}

// Expects a name that has passed the checks in OnEditingEnded, without its extension. Only a
// successful save moves ownFile_, so after a failure the earlier file is still the one written
// over without a question.
void SaveLoadLevelUI::Save(const std::string& name) {
    const std::string fileName = name + extension_;
    std::string why;
    // The && keeps an unset handler from being called; the save then counts as failed and gets its
    // reason on the next line.
    const bool saved = saveHandler_ && saveHandler_(fileName, why);
    if (!saveHandler_) why = "nothing saves here";
    if (saved) {
        eng::Trace::Emit("level_save", {{"name", fileName}, {"ok", true}});
    } else {
        eng::Trace::Emit("level_save", {{"name", fileName}, {"ok", false}, {"why", why}});
    }
    if (!saved) {
        ReportFailure("Error saving file " + Printable(name), "COULD NOT SAVE " + fileName + ": " + why);
        EndNaming(false);
        return;
    }
    MY_LOG_INFO("Success saving file %s", name.c_str());
    ownFile_ = fileName;
    ShowMessage("SAVED " + fileName);
    EndNaming(true);
}

void SaveLoadLevelUI::EndNaming(bool saved) {
    if (namingEnded_) namingEnded_(saved);
}

void SaveLoadLevelUI::CancelNaming() {
    if (!naming_ || !nameField_) return;
    if (nameField_->Attached()) {
        nameField_->DetachKeyboard();  // ends editing unconfirmed: nothing is saved
    } else {
        // With no keyboard attached there is no editing to end and so no callback to wait for; the
        // closing steps are run by hand.
        OnEditingEnded(nameField_.get());
    }
}

void SaveLoadLevelUI::Close() {
    CancelNaming();
    if (listing_) {
        listing_ = false;
        GetMenuLevelSelectedItem(fileMenu_.get(), nullptr);
    }
}

std::string SaveLoadLevelUI::Trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    // A name of spaces alone must leave here, since substr with npos as its start would throw.
    if (first == std::string::npos) return {};
    // For two spaces, "my level" and one space, the first letter is at 2 and the last at 9, which
    // gives 9 - 2 + 1 = 8 characters. Only spaces are dropped; a tab stays and is refused later as
    // a control character.
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Trims for itself, so it gives the same answer for typed and trimmed text. Dots after the first
// character are allowed: "a..b" passes, "..a" does not.
bool SaveLoadLevelUI::IsSafeFileName(const std::string& typed) {
    const std::string name = Trimmed(typed);
    if (name.empty() || name.front() == '.') return false;  // also ".." itself
    for (unsigned char c : name)
        if (IsControlCharacter(c) || c == '/' || c == '\\') return false;
    // The loop has no step of its own: Decode moves `at` past each character, and the first fault
    // ends the loop.
    for (std::size_t at = 0; at < name.size();) {
        uint32_t code = 0;
        if (eng::utf8::Decode(name, at, code) != eng::utf8::Fault::None) return false;
    }
    return true;
}

// --- listing ---

namespace {
// Folds ASCII letters only. The unsigned result makes the bytes of other UTF-8 characters, 0x80
// and up, sort after all ASCII.
unsigned char Folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}
}  // namespace

// Walks both names with separate positions, because equal numbers may differ in length. std::sort
// needs a strict order, so a name never comes before itself.
bool SaveLoadLevelUI::ComesBefore(const std::string& a, const std::string& b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Two numbers: the shorter one without its leading zeros is the smaller.
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            // Stops one short of the end so that a run of zeros keeps a digit: "007" becomes "7"
            // and "000" becomes "0".
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            const std::string numberA = a.substr(startA, endA - startA);
            const std::string numberB = b.substr(startB, endB - startB);
            // Without leading zeros, more digits means a larger number: "2" against "10" is
            // decided by 1 < 2. At equal length, text order is number order, so nothing is
            // converted and no long run of digits can overflow.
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
    // One name has been used up here, so the one with nothing left comes first: "arch" before
    // "arch2".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // "level02" and "level2" get this far as equals; the plain comparison puts "level02" first.
    return a < b;  // equal but for case or leading zeros: still one order
}

void SaveLoadLevelUI::ButLoadLevelClick(eng::MenuItem*) {
    if (asking_) return;
    // The list takes over from an open name field, which closes without saving.
    CancelNaming();
    std::vector<std::string> names;
    page_ = 0;
    FileHelper::GetAllLevelsFromUserPath(names, "", extension_);
    std::sort(names.begin(), names.end(), &SaveLoadLevelUI::ComesBefore);
    entries_.clear();
    for (const std::string& name : names) entries_.push_back({name, false});
    for (const std::string& name : gameLevels_) entries_.push_back({name, true});
    // Set before the list appears, so IsMenuVisible() already holds the host's board back during
    // the short wait for the rebuild.
    listing_ = true;
    // A null sender turns no page, so this only schedules the building of page 0.
    ButShowNextLevelsClicked(nullptr);
}

std::vector<std::string> SaveLoadLevelUI::GetFileNames() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

void SaveLoadLevelUI::ButShowNextLevelsClicked(eng::MenuItem* sender) {
    int change = 0;
    if (sender && sender->Tag() == kPrevTag) change = -1;
    if (sender && sender->Tag() == kNextTag) change = +1;
    // PREV and NEXT are only offered where a page lies that way; the clamp keeps a
    // stray call from showing a page that does not exist.
    page_ = std::clamp(page_ + change, 0, LastPage());
    if (!host_) return;
    // The menu that was tapped is still handling the tap: rebuild it afterwards.
    host_->RunAction(CCCallLambda::Create(kRebuildDelay, [this] { BuildMenuLevels(); }));
}

int SaveLoadLevelUI::LastPage() const {
    const int count = static_cast<int>(entries_.size());
    // Pages count from 0: with ten a page, 20 entries give 19 / 10 = 1 and 21 give 20 / 10 = 2.
    return count == 0 ? 0 : (count - 1) / entriesPerPage_;
}

void SaveLoadLevelUI::BuildMenuLevels() {
    if (!fileMenu_) return;
    fileMenu_->RemoveAllChildren(true);
    // Cleared together with the menu's children, since it holds plain pointers to those items.
    shownEntries_.clear();
    const eng::Vec2 origin(0.0f, 0.0f);
    if (!entries_.empty()) {
        const int count = static_cast<int>(entries_.size());
        const int first = page_ * entriesPerPage_;
        // On page 2 of 23 entries, first is 20 and end is min(30, 23) = 23, so three items are
        // made; 20 + 10 is not below 23, so NEXT is left out.
        const int end = std::min(first + entriesPerPage_, count);
        for (int index = first; index < end; ++index) {
            const Entry& entry = entries_[static_cast<std::size_t>(index)];
            eng::MenuLabel* item = CCLabelHelper::CreateMenuLabel(
                CCLabelHelper::Showable(entry.name) + (entry.game ? " (game)" : ""), kEntryTag, origin, this,
                &SaveLoadLevelUI::ButChooseLevelClicked);
            // A name longer than the window is shown smaller rather than cut at its edges.
            const float room = InputHelper::GetUnscaledWindowSize().width * kMessageWidthShare;
            const float width = item->ContentSize().width;
            if (width > room) item->SetScale(room / width);
            fileMenu_->AddItem(item);
            shownEntries_.emplace_back(item, entry);
        }
        if (page_ > 0) {
            fileMenu_->AddItem(CCLabelHelper::CreateMenuLabel("-----PREV-----", kPrevTag, origin, this,
                                                              &SaveLoadLevelUI::ButShowNextLevelsClicked));
        }
        if (first + entriesPerPage_ < count) {
            fileMenu_->AddItem(CCLabelHelper::CreateMenuLabel("-----NEXT-----", kNextTag, origin, this,
                                                              &SaveLoadLevelUI::ButShowNextLevelsClicked));
        }
    }
    // Added even when there are no entries, so an empty list can still be closed.
    fileMenu_->AddItem(CCLabelHelper::CreateMenuLabel("-----EXIT-----", kExitTag, origin, this,
                                                      &SaveLoadLevelUI::ButChooseLevelClicked));
    fileMenu_->AlignItemsVertically();
    fileMenu_->SetVisible(true);
    // Must follow the alignment, which sets the item positions that the card is measured from.
    FitListBackdrop();
}

// Item boxes are relative to the menu's position, and the items are taken as centred on its x.
// With a widest item of 300, top 200 and bottom -200, the card is 340 by 440 and starts 170 left
// of and 220 below the menu's position.
void SaveLoadLevelUI::FitListBackdrop() {
    float width = 0.0f, top = 0.0f, bottom = 0.0f;
    for (const eng::Node* item : fileMenu_->Children()) {
        const eng::Rect box = item->BoundingBox();
        width = std::max(width, box.size.width);
        top = std::max(top, box.MaxY());
        bottom = std::min(bottom, box.MinY());
    }
    const eng::Vec2 origin = fileMenu_->Position();
    listBackdrop_->SetContentSize({width + 2.0f * kListMargin, top - bottom + 2.0f * kListMargin});
    listBackdrop_->SetPosition(origin.x - width * 0.5f - kListMargin, origin.y + bottom - kListMargin);
    listBackdrop_->SetVisible(true);
}

// --- loading ---

void SaveLoadLevelUI::ButChooseLevelClicked(eng::MenuItem* sender) {
    listing_ = false;
    GetMenuLevelSelectedItem(fileMenu_.get(), nullptr);
    const Entry* chosen = nullptr;
    // Only an item tagged as an entry can match, so EXIT and a null sender both leave `chosen`
    // null.
    for (const auto& [item, entry] : shownEntries_)
        if (item == sender && sender && sender->Tag() == kEntryTag) chosen = &entry;
    if (!chosen) return;  // EXIT
    // A copy, because `chosen` points into shownEntries_, which a handler could cause to be
    // rebuilt while the entry is still in use.
    const Entry entry = *chosen;
    if (chooseHandler_) {
        chooseHandler_(entry);
        return;
    }
    Load(entry);
}

void SaveLoadLevelUI::Load(const Entry& entry) {
    const std::string& name = entry.name;
    bool loaded = false;
    std::string why;
    // The listing holds plain names; one that reaches elsewhere is not followed.
    if (name.find_first_of("/\\") != std::string::npos) {
        why = "the name holds a folder";
    } else if (!loadHandler_) {
        why = "nothing loads here";
    } else {
        loaded = loadHandler_(entry, why);
    }
    if (loaded) {
        eng::Trace::Emit("level_load", {{"name", name}, {"ok", true}, {"game", entry.game}});
    } else {
        eng::Trace::Emit("level_load", {{"name", name}, {"ok", false}, {"game", entry.game}, {"why", why}});
    }
    const std::string shown = CCLabelHelper::Showable(name);
    // A failed load returns before currentName_ and ownFile_ change, so the next SAVE still
    // belongs to the level that was open.
    if (!loaded) {
        ReportFailure("Error loading file " + Printable(name), "COULD NOT LOAD " + shown + ": " + why);
        return;
    }
    MY_LOG_INFO("Success loading file %s", Printable(name).c_str());
    ShowMessage("LOADED " + shown + (entry.game ? " (a copy of the game's level)" : ""));
    // Only the ending extension goes: "x.lvl.lvl" proposes "x.lvl".
    currentName_ = name;
    // The strict > keeps a name that is nothing but the extension from becoming empty.
    // "castle.lvl" is 10 long, matches at 6 and is cut to "castle".
    if (currentName_.size() > extension_.size() &&
        currentName_.compare(currentName_.size() - extension_.size(), extension_.size(), extension_) == 0)
        currentName_.resize(currentName_.size() - extension_.size());
    // Empty for a game level, so saving a copy of "level3.lvl" under its proposed name asks first
    // if the writable folder already has that file.
    ownFile_ = entry.game ? std::string() : name;
}

// Also serves as the plain way to close the list: callers pass a null item and ignore the empty
// result.
std::string SaveLoadLevelUI::GetMenuLevelSelectedItem(eng::Menu* menu, eng::MenuItem* item) {
    if (menu) menu->SetVisible(false);
    if (menu == fileMenu_.get() && listBackdrop_) listBackdrop_->SetVisible(false);
    if (!item || item->Tag() == kExitTag) return std::string();
    for (const auto& [shown, entry] : shownEntries_)
        if (shown == item) return entry.name;
    return std::string();
}

void SaveLoadLevelUI::ReportFailure(const std::string& logLine, const std::string& shown) {
    // The line goes through "%s" because it contains a file name, and a percent sign in that name
    // must not be read as a format.
    MY_LOG_ERROR("%s", logLine.c_str());
    MY_ASSERT(false, logLine);
    ShowMessage(shown);
}
