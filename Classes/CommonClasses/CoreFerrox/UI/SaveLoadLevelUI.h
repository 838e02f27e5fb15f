// SaveLoadLevelUI: the level editor's panel for naming, saving, listing and loading
// level files. It owns no file format: it collects a file name and hands it to the two
// handlers its host sets (the editor saves and loads its level with them).
//
// SAVE shows a one-line name field proposing the last saved or loaded name; Return
// hands the typed name (without the spaces around it) plus the extension to the save
// handler, while Escape (or LOAD pressed meanwhile) closes the field and saves nothing.
// A name that is the file of another level in the writable folder is not written over
// unless the designer answers REPLACE; the host's own file (the one it loaded or saved
// last, SetOwnFile) is saved without a question.
//
// LOAD shows a paged menu of the files in the writable folder that end in the extension,
// sorted by name (numbers by their value, so "level2" comes before "level10"), then the
// game's own levels in their order ("level3.lvl (game)"), ten a page with PREV, NEXT and
// EXIT; choosing one calls the load handler (or, when the host wants to ask first, the
// choose handler, after which the host calls Load). A game's level loads as a copy: it
// is not the host's own file, so that saving it goes into the writable folder as a new
// file (asking before it replaces one there).
//
// The outcome of every save and load, and a refused name, shows for two seconds on a
// dark card in the middle of the host, with the reason of a failure ("SAVED castle.lvl",
// "COULD NOT SAVE castle.lvl: Permission denied", "NAME REFUSED: ...", "LOADED ...",
// "COULD NOT LOAD x.lvl: it gives no SideSize"), broken into lines that fit the screen;
// the host may show its own messages there too. Trace lines: "level_save" (name, ok, and
// why when not), "level_load" (name, ok, game, and why when not), "editor_message" (text).
//
// A typed name becomes a path in the writable folder, so it is refused before the save
// handler hears of it ("Error saving file <name>", nothing written) when it could leave
// the folder or name something else: empty once the spaces around it are dropped, a "/"
// or "\", the path step "..", a leading ".", a NUL or other control character, or bytes
// that are no UTF-8 text. A name the label font cannot draw is refused too, naming the
// characters it lacks: a level must show by the name it was saved under. Names found on
// the disk are listed as they are, a character the font lacks written as "<U+65E5>".
//
// The menu and the field are children of the host (drawing orders 100 and 60), each
// over a dark card of its own (one order lower) so that it reads over a busy board, and
// so is the message (order 90); the panel itself is never in the scene graph. The host
// creates it with new and deletes it. Depends on CCLabelHelper, CCCallLambda, QFunction,
// FileHelper (the listing), StringHelper, InputHelper, DebugLog and the engine's Menu,
// TextInput, Dialogs and trace.
#pragma once

#include <string>
#include <vector>

#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/label.h"
#include "eng/layer.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/object.h"
#include "eng/text_input.h"

class SaveLoadLevelUI : public eng::Node, public eng::TextInputDelegate {
public:
    static constexpr int kEntryTag = 0;
    static constexpr int kExitTag = -1;
    static constexpr int kPrevTag = -2;
    static constexpr int kNextTag = -3;
    static constexpr int kMenuZOrder = 100;
    static constexpr int kFieldZOrder = 60;
    static constexpr int kMessageZOrder = 90;

    // One file of the list: a name of the writable folder, or a level of the game.
    struct Entry {
        std::string name;   // the file's name, with its extension
        bool game = false;  // one of the game's own levels (the asset tree's)
        bool operator==(const Entry&) const = default;
    };

    // Called with the file name including the extension; true when saved, else false
    // with the reason in `why` (shown to the designer).
    using SaveHandler = QFunction<bool(const std::string& fileName, std::string& why)>;
    // Called with the chosen entry; true when loaded, else false with the reason in `why`.
    using LoadHandler = QFunction<bool(const Entry& entry, std::string& why)>;

    explicit SaveLoadLevelUI(eng::Node* host);
    ~SaveLoadLevelUI() override;

    // Builds the (hidden) file menu and name field on the host.
    void Init();
    void SetFileExtension(const std::string& extension) { extension_ = extension; }
    const std::string& GetFileExtension() const { return extension_; }

    // Unset handlers fail.
    void SetSaveHandler(SaveHandler handler) { saveHandler_ = handler; }
    void SetLoadHandler(LoadHandler handler) { loadHandler_ = handler; }
    // Set: choosing an entry only calls this, and the host calls Load when it is ready.
    void SetChooseHandler(QFunction<void(const Entry&)> handler) { chooseHandler_ = handler; }
    // Called whenever the name field closes: true when it saved the level.
    void SetNamingEndedHandler(QFunction<void(bool saved)> handler) { namingEnded_ = handler; }
    // The game's own levels, listed after the folder's files.
    void SetGameLevels(const std::vector<std::string>& names) { gameLevels_ = names; }
    // The file of the writable folder that the host's level is (saved over without
    // asking); empty for a level that has none yet.
    void SetOwnFile(const std::string& fileName) { ownFile_ = fileName; }
    const std::string& GetOwnFile() const { return ownFile_; }

    // True while the name field or the file list is shown: the host leaves its own
    // board alone then.
    bool IsMenuVisible() const { return naming_ || listing_; }
    // True while the question whether to replace a file is open.
    bool IsAsking() const { return asking_; }
    // Closes the name field (saving nothing) or the list, whichever is open.
    void Close();

    // Shows `text` on the message card for two seconds (a newer message replaces it),
    // broken into lines that fit the screen.
    void ShowMessage(const std::string& text);
    // Takes the message card away at once (a question that stands where it does).
    void HideMessage();

    // The host's SAVE and LOAD items; the sender is ignored. SAVE closes an open list;
    // LOAD closes an open name field without saving.
    void ButSaveLevelClick(eng::MenuItem* sender);
    void ButLoadLevelClick(eng::MenuItem* sender);
    // PREV (tag -2) and NEXT (tag -3) turn the page; anything else, or null, keeps it.
    // The list is rebuilt 0.01 s later, outside the menu's own click handling.
    void ButShowNextLevelsClicked(eng::MenuItem* sender);
    // Fills the file menu with the current page and shows it.
    void BuildMenuLevels();
    // A file entry or EXIT: closes the list and loads the chosen file (or hands it to
    // the choose handler).
    void ButChooseLevelClicked(eng::MenuItem* sender);
    // Hides `menu`; the chosen file's name, or an empty one for EXIT (or no item).
    std::string GetMenuLevelSelectedItem(eng::Menu* menu, eng::MenuItem* item);
    // Loads `entry` through the load handler and says how it went.
    void Load(const Entry& entry);

    // The name field gave up the keyboard: after Return, save under the typed name;
    // after anything else, close the field and save nothing.
    void OnEditingEnded(eng::TextInput* field) override;

    // Whether a typed name, its spaces dropped, may become a file in the writable folder
    // (see the top).
    static bool IsSafeFileName(const std::string& name);
    // The name without the spaces around it.
    static std::string Trimmed(const std::string& name);
    // The order of the file list: true when `a` comes before `b`. Runs of digits compare
    // by their value, letters without regard to case, everything else byte by byte.
    static bool ComesBefore(const std::string& a, const std::string& b);

    static constexpr float kMessageSeconds = 2.0f;

    // What the panel shows and holds, for the host and for tests.
    eng::Menu* GetFileMenu() const { return fileMenu_.get(); }
    eng::TextInput* GetNameField() const { return nameField_.get(); }
    eng::SolidLayer* GetListBackdrop() const { return listBackdrop_.get(); }
    eng::SolidLayer* GetFieldBackdrop() const { return fieldBackdrop_.get(); }
    // The message on show, or null when none is; its label holds the lines it was broken
    // into, GetMessageText what it says.
    eng::TextLabel* GetMessage() const { return message_ && message_->Visible() ? message_.get() : nullptr; }
    std::string GetMessageText() const { return GetMessage() ? messageText_ : std::string(); }
    eng::SolidLayer* GetMessageBackdrop() const { return messageBackdrop_.get(); }
    // The files of the last LOAD, the folder's first.
    const std::vector<Entry>& GetEntries() const { return entries_; }
    // Their names, as GetEntries holds them.
    std::vector<std::string> GetFileNames() const;
    int GetPage() const { return page_; }
    const std::string& GetCurrentName() const { return currentName_; }
    // The name the next SAVE proposes (a host that takes over an earlier session).
    void SetCurrentName(const std::string& name) { currentName_ = name; }

private:
    // The one failure path of saving and loading: an ERROR line, the assertion and the
    // message on screen.
    void ReportFailure(const std::string& logLine, const std::string& shown);
    // Writes through the save handler and says how it went.
    void Save(const std::string& name);
    void EndNaming(bool saved);
    // Closes the name field, if open, without saving.
    void CancelNaming();
    int LastPage() const;
    // Sizes the list's card to the aligned items and shows it.
    void FitListBackdrop();

    eng::Node* host_;
    // Held as well as being the host's children: the host may drop its children (when
    // its screen is left) before it deletes the panel.
    eng::Held<eng::Menu> fileMenu_;
    std::vector<Entry> entries_;
    std::vector<std::pair<eng::MenuItem*, Entry>> shownEntries_;  // the page's items
    int page_ = 0;
    eng::Held<eng::TextInput> nameField_;
    std::string currentName_;
    int entriesPerPage_ = 10;
    std::string extension_;
    std::string ownFile_;
    std::vector<std::string> gameLevels_;
    bool naming_ = false;
    bool listing_ = false;
    bool asking_ = false;
    eng::Held<eng::SolidLayer> listBackdrop_;
    eng::Held<eng::SolidLayer> fieldBackdrop_;
    eng::Held<eng::TextLabel> message_;
    std::string messageText_;
    eng::Held<eng::SolidLayer> messageBackdrop_;
    SaveHandler saveHandler_;
    LoadHandler loadHandler_;
    QFunction<void(const Entry&)> chooseHandler_;
    QFunction<void(bool)> namingEnded_;
};
