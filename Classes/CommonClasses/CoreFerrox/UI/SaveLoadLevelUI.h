// SaveLoadLevelUI: the level editor's panel for naming, saving, listing and loading
// level files. It owns no file format: it collects a file name and hands it to the two
// handlers its host sets (the editor saves and loads its level with them).
//
// SAVE shows a one-line name field proposing the last saved or loaded name; Return
// hands the typed name plus the extension to the save handler, while Escape (or LOAD
// pressed meanwhile) closes the field and saves nothing. LOAD shows a paged menu of the
// files in the writable folder that end in the extension, sorted by name (numbers by
// their value, so "level2" comes before "level10"), ten a page with PREV, NEXT and EXIT;
// choosing one calls the load handler. Naming and listing never stand open together.
//
// The outcome of every save and load, and a refused name, shows for two seconds on a
// dark card in the middle of the host ("SAVED castle.lvl", "COULD NOT SAVE ...", "NAME
// REFUSED: ...", "LOADED ...", "COULD NOT LOAD ..."); the host may show its own
// messages there too. Trace lines: "level_save" (name, ok), "level_load" (name, ok),
// "editor_message" (text).
//
// A typed name becomes a path in the writable folder, so it is refused before the save
// handler hears of it ("Error saving file <name>", nothing written) when it could leave
// the folder or name something else: empty after trimming, a "/" or "\", "..", a
// leading ".", or a NUL or other control character. A listed name with a path
// separator is refused the same way on loading.
//
// The menu and the field are children of the host (drawing orders 100 and 60), each
// over a dark card of its own (one order lower) so that it reads over a busy board, and
// so is the message (order 90); the panel itself is never in the scene graph. The host creates it with new
// and deletes it. Depends on CCLabelHelper, CCCallLambda, QFunction, FileHelper (the listing), StringHelper,
// InputHelper, DebugLog and the engine's Menu, TextInput and trace.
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

    using FileHandler = QFunction<bool(const std::string&)>;

    explicit SaveLoadLevelUI(eng::Node* host);
    ~SaveLoadLevelUI() override;

    // Builds the (hidden) file menu and name field on the host.
    void Init();
    void SetFileExtension(const std::string& extension) { extension_ = extension; }
    const std::string& GetFileExtension() const { return extension_; }

    // Called with the file name including the extension; true when saved. Unset: fails.
    void SetSaveHandler(FileHandler handler) { saveHandler_ = handler; }
    // Called with the name as listed; true when loaded. Unset: fails.
    void SetLoadHandler(FileHandler handler) { loadHandler_ = handler; }

    // True while the name field or the file list is shown: the host leaves its own
    // board alone then.
    bool IsMenuVisible() const { return naming_ || listing_; }

    // Shows `text` on the message card for two seconds (a newer message replaces it).
    void ShowMessage(const std::string& text);

    // The host's SAVE and LOAD items; the sender is ignored. SAVE closes an open list;
    // LOAD closes an open name field without saving.
    void ButSaveLevelClick(eng::MenuItem* sender);
    void ButLoadLevelClick(eng::MenuItem* sender);
    // PREV (tag -2) and NEXT (tag -3) turn the page; anything else, or null, keeps it.
    // The list is rebuilt 0.01 s later, outside the menu's own click handling.
    void ButShowNextLevelsClicked(eng::MenuItem* sender);
    // Fills the file menu with the current page and shows it.
    void BuildMenuLevels();
    // A file entry or EXIT: closes the list and loads the chosen file.
    void ButChooseLevelClicked(eng::MenuItem* sender);
    // Hides `menu`; the chosen name, or an empty one for EXIT (or no item).
    std::string GetMenuLevelSelectedItem(eng::Menu* menu, eng::MenuItem* item);

    // The name field gave up the keyboard: after Return, save under the typed name;
    // after anything else, close the field and save nothing.
    void OnEditingEnded(eng::TextInput* field) override;

    // Whether a typed name may become a file in the writable folder (see the top).
    static bool IsSafeFileName(const std::string& name);
    // The order of the file list: true when `a` comes before `b`. Runs of digits compare
    // by their value, letters without regard to case, everything else byte by byte.
    static bool ComesBefore(const std::string& a, const std::string& b);

    static constexpr float kMessageSeconds = 2.0f;

    // What the panel shows and holds, for the host and for tests.
    eng::Menu* GetFileMenu() const { return fileMenu_.get(); }
    eng::TextInput* GetNameField() const { return nameField_.get(); }
    eng::SolidLayer* GetListBackdrop() const { return listBackdrop_.get(); }
    eng::SolidLayer* GetFieldBackdrop() const { return fieldBackdrop_.get(); }
    // The message on show, or null when none is.
    eng::TextLabel* GetMessage() const { return message_ && message_->Visible() ? message_.get() : nullptr; }
    eng::SolidLayer* GetMessageBackdrop() const { return messageBackdrop_.get(); }
    const std::vector<std::string>& GetFileNames() const { return fileNames_; }
    int GetPage() const { return page_; }
    const std::string& GetCurrentName() const { return currentName_; }
    // The name the next SAVE proposes (a host that takes over an earlier session).
    void SetCurrentName(const std::string& name) { currentName_ = name; }

private:
    // The one failure path of saving and loading: an ERROR line, the assertion and the
    // message on screen.
    void ReportFailure(const std::string& logLine, const std::string& shown);
    // Closes the name field, if open, without saving.
    void CancelNaming();
    void HideMessage();
    int LastPage() const;
    // Sizes the list's card to the aligned items and shows it.
    void FitListBackdrop();

    eng::Node* host_;
    // Held as well as being the host's children: the host may drop its children (when
    // its screen is left) before it deletes the panel.
    eng::Held<eng::Menu> fileMenu_;
    std::vector<std::string> fileNames_;
    int page_ = 0;
    eng::Held<eng::TextInput> nameField_;
    std::string currentName_;
    int entriesPerPage_ = 10;
    std::string extension_;
    bool naming_ = false;
    bool listing_ = false;
    eng::Held<eng::SolidLayer> listBackdrop_;
    eng::Held<eng::SolidLayer> fieldBackdrop_;
    eng::Held<eng::TextLabel> message_;
    eng::Held<eng::SolidLayer> messageBackdrop_;
    FileHandler saveHandler_;
    FileHandler loadHandler_;
};
