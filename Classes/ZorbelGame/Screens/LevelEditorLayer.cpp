/*
 * Runs the screen on which a designer builds a level: a target grid, and a start grid that is a
 * shuffle of it. OnEnter builds the board, the save and load panel, the menus and the readouts,
 * and takes its state from a stored session if there is one. A touch or a button changes the level
 * that the board shares, records the former draft in the history, redraws the board and calls
 * UpdateSolverLine, which checks the level and starts a background search. The answer fills the
 * solver line, the stars and a solution that can be stepped on a copy of the level. Handlers that
 * change the level ask ControlsAct first, so they refuse while a question, a generation or the
 * stepping is under way. A resize and PLAY carry the state over in a Session, because the nodes
 * are built anew.
 */
#include "ZorbelGame/Screens/LevelEditorLayer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/MathHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CCLabelHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoxCommon.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/GLPrimitiveDraw.h"
#include "ZorbelGame/Screens/HintMarks.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/dialogs.h"
#include "eng/files.h"
#include "eng/trace.h"
#include "puzzle/BackgroundSolver.h"
#include "puzzle/LevelCheck.h"
#include "puzzle/Par.h"
#include "puzzle/Solver.h"
#include "puzzle/StartMaker.h"

namespace {

const char* const kAlertText = "Shuffle level will be destroyed. Do you really want to do editing?";
const float kBackDelay = 0.01f;
const float kRegulatorOffset = 110.0f;
const float kRegulatorScale = 1.0f;
const float kSwatchSize = 20.0f;
// The part of the window, as shares of its width and height, that no control takes:
// left of the colour column, above the bottom line (BACK and the solver line) and below
// the top rows (the menus and the regulators). The board is fitted into it.
const float kBoardAreaLeft = 0.02f;
const float kBoardAreaRight = 0.86f;
const float kBoardAreaBottom = 0.09f;
const float kBoardAreaTop = 0.82f;
// The solver line runs along the bottom, right of BACK and left of the colour column.
const float kSolverLineY = 0.04f;
// The two ends give the line its centre, 0.5 * (0.12 + 0.86) = 0.49 of the window's width, and its
// room, 0.74 of that width, which ShowSolverLine shrinks a long text to fit.
const float kSolverLineLeft = 0.12f;
const float kSolverLineRight = 0.86f;
const float kSolverLineScale = 0.8f;  // that of the captions
// The gem of each colour stands left of its swatch, this high and this far from it; it
// is the button of gem mode, in an item a little larger than the gem.
const float kGemIconHeight = 24.0f;
// The gem's centre stands 18 left of the swatch's left edge, so its 26 wide item ends 5 short of
// the swatch. The two frames meet without overlapping: the 30 wide gem frame ends 3 left of the
// swatch, where the 26 wide marker around the 20 wide swatch begins.
const float kGemIconGap = 18.0f;
const float kGemItemSize = 26.0f;
const float kGemHighlightSize = 30.0f;
const float kGemHighlightLine = 2.0f;
// One below the menus, so that the gem icons, which are children of menu items, are drawn over the
// frame and not covered by it.
const int kGemHighlightZOrder = LevelEditorLayer::kMenuZOrder - 1;
const float kSwatchMarkerSize = 26.0f;
// UNDO, REDO and SOLUTION under PLAY and ROTATE, between the shuffle toggle and the
// regulators: above the board's area on every frame shape.
const float kHistoryRowY = 0.87f;
const float kUndoX = 0.39f;
const float kRedoX = 0.49f;
const float kSolutionX = 0.62f;
// The readouts, in the top left corner the board's diamond leaves free: left-aligned
// lines from under the shuffle toggle down, small enough to stay clear of the board.
const float kReadoutLeft = 0.015f;
const float kReadoutTop = 0.84f;
const float kReadoutWidth = 0.3f;
const float kReadoutScale = 0.6f;
const float kReadoutGap = 4.0f;
const int kProblemsShown = 4;
// While the solution is stepped its controls stand in the bottom line, in the solver
// line's place.
const float kStepBackX = 0.3f;
const float kStepLabelX = 0.44f;
const float kStepOnX = 0.58f;
const float kStepDoneX = 0.68f;
// The shuffle's tools, in shuffle mode where the height labels stand in the other modes.
const float kShuffleToolsValueX = 0.84f;
const float kShuffleToolsButtonsOffset = 70.0f;
const float kShuffleMovesY = 0.74f;
const float kSeedY = 0.69f;
const float kShuffleToolsX = 0.92f;
const float kMakeShuffleY = 0.63f;
const float kGenerateY = 0.58f;
const eng::Color3 kHighlight{255, 0, 0};
const eng::Color3 kPlain{255, 255, 255};
const eng::Color3 kUnavailable{110, 110, 110};
const eng::Color3 kSolvable{130, 255, 130};
const eng::Color3 kNotSolvable{255, 140, 140};
const eng::Color3 kReadout{200, 210, 225};

// Sets the colour in both cases, so that one pass over a list of labels marks the new choice and
// clears the former one.
void Highlight(eng::MenuLabel* item, bool on) {
    item->Label()->SetColor(on ? kHighlight : kPlain);
}

// An item that does nothing now looks it.
void SetAvailable(eng::MenuLabel* item, bool available) {
    // A null item is passed over. For others the look and the response change together, so a grey
    // item is one that takes no clicks.
    if (!item) return;
    item->SetEnabled(available);
    item->Label()->SetColor(available ? kPlain : kUnavailable);
}

const char* ModeName(int mode) {
    switch (mode) {
        case LevelEditorLayer::kHeightMode:
            return "height";
        case LevelEditorLayer::kColorMode:
            return "colour";
        case LevelEditorLayer::kShuffleMode:
            return "shuffle";
        case LevelEditorLayer::kAlertMode:
            return "alert";
        case LevelEditorLayer::kGemMode:
            return "gem";
    }
    return "none";
}

// Calls `visit` for every menu in the subtree of `node`.
void ForEachMenu(const eng::Node* node, const std::function<void(const eng::Menu*)>& visit) {
    // Goes depth first through the children, so menus nested in other nodes are found too; `node`
    // itself is not visited. Hidden menus are handed over like shown ones, and the visitor has to
    // sort them out. The walk cannot be stopped early.
    for (const eng::Node* child : node->Children()) {
        if (auto* menu = dynamic_cast<const eng::Menu*>(child)) visit(menu);
        ForEachMenu(child, visit);
    }
}

// Where the board lies on the screen: its image, or its floor tiles without one.
eng::Rect BoardBounds(const BoxController& board) {
    // LayOutBoard scales the board by this rectangle, so it has to be read after the board was
    // reset at the size being measured.
    if (const eng::Sprite* image = board.GetSpriteField()) return image->BoundingBox();
    return board.GetFloorOnScreen();
}

// Whether a grid has `layers` layers of `side` rows of `side` values.
bool HasSize(const LevelArray3D& grid, int layers, int side) {
    // Looks at the rows one by one, because a grid may be ragged: with 3 layers of side 8, a
    // single row of 7 values makes the answer false.
    if (grid.LayerCount() != layers) return false;
    for (const auto& layer : grid.layers) {
        if (static_cast<int>(layer.size()) != side) return false;
        for (const auto& row : layer)
            if (static_cast<int>(row.size()) != side) return false;
    }
    return true;
}

// Compares just what the solver is given. The file name and the working grid are left out, so
// changing the mode without changing a grid does not start a new search.
bool SameLevel(const LevelInfo& a, const LevelInfo& b) {
    return a.maxLayerCount == b.maxLayerCount && a.sideSize == b.sideSize && a.startGrid == b.startGrid &&
           a.targetGrid == b.targetGrid;
}

// The start holds work of its own: gems, and not merely the target.
bool StartHoldsWork(const LevelInfo& level) {
    // Decides whether the designer is asked before a shuffle is dropped. A start that equals the
    // target is what entering shuffle mode puts there by itself, so losing it loses nothing.
    return level.startGrid.LayerCount() > 0 && !level.startGrid.IsEmpty() &&
           !level.startGrid.IsEqualTo(level.targetGrid);
}

// The gems of `grid` outside `layers` layers of `side` by `side` cells.
int GemsOutside(const LevelArray3D& grid, int layers, int side) {
    // Runs over the grid's own sizes, not the level's, so the count is right before the resize
    // takes place. Going from 4 layers to 3 counts the gems in layer 3; going from side 8 to 7
    // counts those whose x or y is 7. Larger sizes give 0.
    int gems = 0;
    for (int l = 0; l < grid.LayerCount(); ++l)
        for (int x = 0; x < static_cast<int>(grid[static_cast<size_t>(l)].size()); ++x)
            for (int y = 0; y < static_cast<int>(grid[static_cast<size_t>(l)][static_cast<size_t>(x)].size());
                 ++y)
                if ((l >= layers || x >= side || y >= side) && grid.Get(l, x, y) != 0) ++gems;
    return gems;
}

// 500000 as "500,000".
std::string Thousands(unsigned number) {
    // Works from the right, so that a comma put in does not shift the places still to come:
    // 1234567 becomes 1234,567 at place 4 and 1,234,567 at place 1. With three digits the first
    // place is 0 and the loop does not run, so there is no leading comma.
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string Gems(int count) {
    return std::to_string(count) + (count == 1 ? " gem" : " gems");
}

// A frame of `line` around a `size` square, in `colour`.
eng::Node* Frame(float size, float line, const eng::Color3& colour) {
    // Four bars make the frame, the far ones starting at `size - line`, so 30 and 2 give 28. The
    // bars overlap in the corners, which does not show because the colour is made fully opaque.
    // The frame is placed by its lower left corner: callers subtract half its size to centre it.
    eng::Node* frame = eng::Node::Create();
    frame->SetContentSize({size, size});
    const eng::Color4 solid{colour.r, colour.g, colour.b, 255};
    const float far = size - line;
    for (const eng::Rect& bar : {eng::Rect(0, 0, size, line), eng::Rect(0, far, size, line),
                                 eng::Rect(0, 0, line, size), eng::Rect(far, 0, line, size)}) {
        eng::SolidLayer* part = eng::SolidLayer::Create(solid, bar.size);
        part->SetPosition(bar.origin);
        frame->AddChild(part);
    }
    return frame;
}

// A left-aligned readout line hanging from its top left corner.
eng::TextLabel* ReadoutLabel(eng::Node* parent) {
    eng::TextLabel* label = CCLabelHelper::CreateLabel(parent, "", {0.0f, 0.0f});
    label->SetAlign(eng::TextAlign::Left);
    label->SetAnchor({0.0f, 1.0f});
    label->SetScale(kReadoutScale);
    label->SetColor(kReadout);
    return label;
}

// The columns of two grids of the same sizes whose contents differ.
std::vector<IntPoint> ChangedColumns(const LevelArray3D& a, const LevelArray3D& b, int side) {
    // The inner loop ends at the first difference, so a column appears once however many of its
    // layers changed. Layers are compared up to the taller of the two grids.
    std::vector<IntPoint> columns;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            for (int l = 0; l < std::max(a.LayerCount(), b.LayerCount()); ++l)
                if (a.Get(l, x, y) != b.Get(l, x, y)) {
                    columns.emplace_back(x, y);
                    break;
                }
    return columns;
}

}  // namespace

// The bound for the live solver line. When a search ends without an answer inside it, the line
// says NOT KNOWN and names kSolverMaxStates, so the text follows the constant.
SolveOptions LevelEditorLayer::SolverBudget() {
    SolveOptions options;
    options.maxStates = kSolverMaxStates;
    options.maxBytes = kSolverMaxBytes;
    return options;
}

SceneBase* LevelEditorLayer::GetScene() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new LevelEditorLayer);
}

SceneBase* LevelEditorLayer::GetScene(const Session& session) {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new LevelEditorLayer(session));
}

// There are two searchers, so that the live check and the generator can be started and cancelled
// apart from each other. Both get the same main thread link, through which their answers come back
// to the screen.
LevelEditorLayer::LevelEditorLayer()
    : solver_(std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread())),
      generator_(std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread())) {}

// The session is only kept here. OnEnter applies it, since TakeUpSession writes to the board, the
// panel and the labels, which do not exist yet.
LevelEditorLayer::LevelEditorLayer(const Session& session) : LevelEditorLayer() {
    session_ = session;
}

LevelEditorLayer::~LevelEditorLayer() {
    // Callbacks go first, so that no event can reach the layer while its parts are being taken
    // down.
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    // Stops the searches before the labels they would write to are gone.
    solver_.reset();
    generator_.reset();
    // The marks hold plain pointers into the board and take their arrow off it when they go, so
    // they must go while the board still stands. That holds here, because the base class is
    // destroyed after this body.
    stepMarks_.reset();
    delete panel_;
    delete polygonDrawer_;
}

// The other methods change the mode through this one, which leaves one trace for each real change
// and none for a repeat. It does not switch menus, labels or the board's grid: a caller that goes
// into or out of shuffle mode has to follow with ShowModeControls, and one that changes the edit
// mode with the highlights.
void LevelEditorLayer::SetMode(int mode) {
    if (mode == mode_) return;
    mode_ = mode;
    eng::Trace::Emit("editor_mode", {{"mode", ModeName(mode)}});
    RefreshGemHighlight();  // the marker shows in gem mode only
}

// In a window of 1000 by 1000 the area begins at (20, 90) and is 840 wide and 730 high.
eng::Rect LevelEditorLayer::GetBoardArea() const {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    return eng::Rect(kBoardAreaLeft * window.width, kBoardAreaBottom * window.height,
                     (kBoardAreaRight - kBoardAreaLeft) * window.width,
                     (kBoardAreaTop - kBoardAreaBottom) * window.height);
}

// Waits for both searchers, so afterwards neither a check nor a generation is still at work.
void LevelEditorLayer::WaitForSolver() {
    solver_->WaitIdle();
    generator_->WaitIdle();
}

// The common gate of the controls. The alert is not part of it, so handlers that must not act
// under the alert test the mode as well. STOP and DONE test their own flag before asking here,
// because this would refuse them in the very state they are meant to end.
bool LevelEditorLayer::ControlsAct() const {
    if (panel_ && (panel_->IsMenuVisible() || panel_->IsAsking())) return false;
    return !asking_ && !generating_ && !stepping_;
}

// --- building the screen ---

void LevelEditorLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    // Entered again after a resize: the nodes of the last build are gone with their
    // drawer's users.
    delete polygonDrawer_;
    polygonDrawer_ = new GLPrimitiveDraw;
    // These lists hold plain pointers to nodes of the former build. CreateZLayerLabels takes each
    // listed label off its parent and the highlight methods recolour them, so an old entry left
    // here would be used after its node is gone.
    gemItems_.clear();
    swatchItems_.clear();
    colorLabels_.clear();
    heightLabels_.clear();
    stepItems_.clear();
    board_ = BoxController::Create(polygonDrawer_, false);
    AddChild(board_, 0);
    board_->Init();
    // The board and the editor work on one LevelInfo. Edits written through level_ are therefore
    // what the board draws at its next update, and a whole level is put in place by assigning to
    // `*level_` and not by pointing level_ elsewhere.
    level_ = board_->GetLevelInfo();

    // The panel must exist before the session is taken up, because SetIdentity hands the file and
    // the name to it.
    CreateSaveLoadLevelUI();

    shuffleToggleItem_ = CCLabelHelper::CreateMenuLabel("SHUFFLE MODE OFF", 0, {0.2f * w, 0.89f * h}, this,
                                                        &LevelEditorLayer::ButShuffleModeOnClick);
    // SAVE and LOAD act in every mode; an open alert is answered NO first, so that the
    // panel never opens under it and a loaded file's shuffle is never dropped by it.
    eng::MenuLabel* save =
        CCLabelHelper::CreateMenuLabel("SAVE", 0, {0.95f * w, 0.95f * h}, [this](eng::MenuItem* s) {
            // The flags are tested one by one and not through ControlsAct, which would also refuse
            // while the panel's own menu is open.
            if (generating_ || stepping_ || asking_) return;
            CloseAlert();
            panel_->ButSaveLevelClick(s);
        });
    eng::MenuLabel* load =
        CCLabelHelper::CreateMenuLabel("LOAD", 0, {0.85f * w, 0.95f * h}, [this](eng::MenuItem* s) {
            if (generating_ || stepping_ || asking_) return;
            CloseAlert();
            panel_->ButLoadLevelClick(s);
        });
    rotateItem_ = CCLabelHelper::CreateMenuLabel("ROTATE", 0, {0.55f * w, 0.95f * h}, this,
                                                 &LevelEditorLayer::ButRotateClick);
    eng::MenuLabel* play = CCLabelHelper::CreateMenuLabel("PLAY", 0, {0.42f * w, 0.95f * h}, this,
                                                          &LevelEditorLayer::ButPlayClick);
    eng::MenuLabel* back = CCLabelHelper::CreateMenuLabel("BACK", 0, {0.06f * w, 0.04f * h}, this,
                                                          &LevelEditorLayer::ButBackClick);
    undoItem_ = CCLabelHelper::CreateMenuLabel("UNDO", 0, {kUndoX * w, kHistoryRowY * h}, this,
                                               &LevelEditorLayer::ButUndoClick);
    redoItem_ = CCLabelHelper::CreateMenuLabel("REDO", 0, {kRedoX * w, kHistoryRowY * h}, this,
                                               &LevelEditorLayer::ButRedoClick);
    eng::MenuLabel* clearAll = CCLabelHelper::CreateMenuLabel("CLEAR ALL", 0, {0.7f * w, 0.95f * h}, this,
                                                              &LevelEditorLayer::ButClearFieldClick);
    eng::MenuLabel* clearShuffle = CCLabelHelper::CreateMenuLabel(
        "CLEAR SHUFFLE MODE", 0, {0.2f * w, 0.97f * h}, this, &LevelEditorLayer::ButShuffleModeClearClick);

    // What stands in this menu stays on show in all modes. The shuffle menu and the edit menu
    // below take turns, and ShowModeControls shows one of the two.
    mainMenu_ = eng::Menu::Create();
    for (eng::MenuLabel* item :
         {shuffleToggleItem_, save, load, rotateItem_, back, play, undoItem_, redoItem_})
        mainMenu_->AddItem(item);
    mainMenu_->SetPosition(0.0f, 0.0f);
    AddChild(mainMenu_, kMenuZOrder);

    shuffleMenu_ = eng::Menu::Create();
    shuffleMenu_->AddItem(clearShuffle);
    shuffleMenu_->SetPosition(0.0f, 0.0f);
    shuffleMenu_->SetVisible(false);
    AddChild(shuffleMenu_, kMenuZOrder);

    editMenu_ = eng::Menu::Create();
    editMenu_->AddItem(clearAll);
    editMenu_->SetPosition(0.0f, 0.0f);
    AddChild(editMenu_, kMenuZOrder);

    // The handler adds the tag of the button pressed to the value. Called with a null sender it
    // adds 0, which sets the caption and lays the board out without changing the size.
    layerCountLabel_ =
        CCLabelHelper::CreateLabelRegulator(this, editMenu_, {0.8f * w, 0.89f * h}, kRegulatorOffset,
                                            &LevelEditorLayer::ButAddZLevelClick, kRegulatorScale);
    sideSizeLabel_ =
        CCLabelHelper::CreateLabelRegulator(this, editMenu_, {0.8f * w, 0.85f * h}, kRegulatorOffset,
                                            &LevelEditorLayer::ButAddSideSizeClick, kRegulatorScale);
    CCLabelHelper::CreateLabel(this, "Layer", {0.96f * w, 0.81f * h});
    // A start value; a session taken up further down replaces it, as it does the selected colour.
    selectedHeight_ = 1;

    // Frames, not filled squares: a red square beside the swatches would read as one.
    gemHighlight_ = Frame(kGemHighlightSize, kGemHighlightLine, kHighlight);
    gemHighlight_->SetVisible(false);
    AddChild(gemHighlight_, kGemHighlightZOrder);
    swatchMarker_ = Frame(kSwatchMarkerSize, kGemHighlightLine, kPlain);
    swatchMarker_->SetVisible(false);
    AddChild(swatchMarker_, kGemHighlightZOrder);
    // Colours count from 1, since 0 in a grid is an empty cell, so colour i is found at index i -
    // 1 of the item lists. The rows go down by 30: in a window 800 high, colour 1 stands at 320 -
    // 60 = 260 and colour 2 at 230.
    for (int i = 1; i <= kColorCount; ++i) {
        const float y = 0.4f * h - (30.0f * i + 30.0f);
        // The colour of the gem the colour puts down, so that a swatch reads as its gem.
        eng::SolidLayer* swatch =
            eng::SolidLayer::Create(BoxCommon::GemSwatchColors[i], {kSwatchSize, kSwatchSize});
        swatch->SetPosition(0.9f * w, y);
        AddChild(swatch, kSwatchZOrder);
        // The swatch chooses its colour for the mode on show.
        eng::MenuItem* swatchItem = eng::MenuItem::Create(
            {kSwatchSize, kSwatchSize}, [this](eng::MenuItem* sender) { ButSelectSwatchClick(sender); });
        swatchItem->SetTag(i);
        swatchItem->SetPosition(0.9f * w + kSwatchSize * 0.5f, y + kSwatchSize * 0.5f);
        editMenu_->AddItem(swatchItem);
        swatchItems_.push_back(swatchItem);
        eng::MenuItem* gemItem = eng::MenuItem::Create(
            {kGemItemSize, kGemItemSize}, [this](eng::MenuItem* sender) { ButSelectGemClick(sender); });
        // The tag is the colour, which the click handler reads back from the sender.
        gemItem->SetTag(i);
        gemItem->SetPosition(0.9f * w - kGemIconGap, y + kSwatchSize * 0.5f);
        const std::string gemImage = TextureHelper::Inst()->GetBoxImagePath(i, kGemIconHeight, false);
        if (eng::Sprite* gem = SpriteHelper::CreateSpriteWithTextureName(gemItem, 0, gemImage)) {
            const float imageHeight = gem->ContentSize().height;
            // Brings the icon to one height whatever the image's size: an image 48 high gets the
            // scale 0.5. An image without a height keeps its scale, as the division would not be
            // defined.
            if (imageHeight > 0.0f) gem->SetScale(kGemIconHeight / imageHeight);
            gem->SetPosition(kGemItemSize * 0.5f, kGemItemSize * 0.5f);
        }
        editMenu_->AddItem(gemItem);
        gemItems_.push_back(gemItem);
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel("[]", i, {0.95f * w, y + 5.0f}, this,
                                                               &LevelEditorLayer::ButSelectBlockColorClick);
        editMenu_->AddItem(label);
        colorLabels_.push_back(label);
    }
    selectedColor_ = 1;

    solverLabel_ = CCLabelHelper::CreateLabel(
        this, "", {0.5f * (kSolverLineLeft + kSolverLineRight) * w, kSolverLineY * h});
    cellLabel_ = ReadoutLabel(this);
    starsLabel_ = ReadoutLabel(this);
    problemsLabel_ = ReadoutLabel(this);
    // The distance from one readout line to the next. With a line height of 20, which also stands
    // in when the label has no font, it is 20 * 0.6 + 4 = 16.
    const float readoutLine =
        (cellLabel_->Font() ? static_cast<float>(cellLabel_->Font()->LineHeight()) : 20.0f) * kReadoutScale +
        kReadoutGap;
    cellLabel_->SetPosition(kReadoutLeft * w, kReadoutTop * h);
    starsLabel_->SetPosition(kReadoutLeft * w, kReadoutTop * h - readoutLine);
    problemsLabel_->SetPosition(kReadoutLeft * w, kReadoutTop * h - 2.0f * readoutLine);
    problemsLabel_->SetColor(kNotSolvable);

    // The solution: SOLUTION, and while it is stepped the way back and on and DONE.
    solutionMenu_ = eng::Menu::Create();
    solutionMenu_->SetPosition(0.0f, 0.0f);
    AddChild(solutionMenu_, kMenuZOrder);
    solutionItem_ = CCLabelHelper::CreateMenuLabel("SOLUTION", 0, {kSolutionX * w, kHistoryRowY * h}, this,
                                                   &LevelEditorLayer::ButSolutionClick);
    solutionMenu_->AddItem(solutionItem_);
    // ShowStep relies on this order: item 0 is the way back and item 1 the way on. Their tags, -1
    // and +1, are added to the step. DONE shares its handler with SOLUTION, which stops the
    // stepping when it is under way.
    stepItems_ = {CCLabelHelper::CreateMenuLabel("[<]", -1, {kStepBackX * w, kSolverLineY * h}, this,
                                                 &LevelEditorLayer::ButStepClick),
                  CCLabelHelper::CreateMenuLabel("[>]", +1, {kStepOnX * w, kSolverLineY * h}, this,
                                                 &LevelEditorLayer::ButStepClick),
                  CCLabelHelper::CreateMenuLabel("DONE", 0, {kStepDoneX * w, kSolverLineY * h}, this,
                                                 &LevelEditorLayer::ButSolutionClick)};
    for (eng::MenuLabel* item : stepItems_) {
        solutionMenu_->AddItem(item);
        item->SetVisible(false);
    }
    solutionItem_->SetVisible(false);
    stepLabel_ = CCLabelHelper::CreateLabel(this, "", {kStepLabelX * w, kSolverLineY * h});
    stepLabel_->SetVisible(false);

    // The shuffle's tools, shown with the shuffle menu.
    shuffleTools_ = eng::Node::Create();
    AddChild(shuffleTools_, kMenuZOrder);
    // The value label hangs in shuffleTools_ but its buttons in shuffleMenu_. The two nodes must
    // therefore be shown and hidden together, as ShowModeControls does.
    shuffleMovesLabel_ = CCLabelHelper::CreateLabelRegulator(
        shuffleTools_, shuffleMenu_, {kShuffleToolsValueX * w, kShuffleMovesY * h},
        kShuffleToolsButtonsOffset, [this](eng::MenuItem* sender) { ButShuffleMovesClick(sender); },
        kRegulatorScale);
    seedLabel_ = CCLabelHelper::CreateLabelRegulator(
        shuffleTools_, shuffleMenu_, {kShuffleToolsValueX * w, kSeedY * h}, kShuffleToolsButtonsOffset,
        [this](eng::MenuItem* sender) { ButSeedClick(sender); }, kRegulatorScale);
    shuffleMenu_->AddItem(CCLabelHelper::CreateMenuLabel(
        "SHUFFLE", 0, {kShuffleToolsX * w, kMakeShuffleY * h}, this, &LevelEditorLayer::ButMakeShuffleClick));
    generateItem_ = CCLabelHelper::CreateMenuLabel("GENERATE", 0, {kShuffleToolsX * w, kGenerateY * h}, this,
                                                   &LevelEditorLayer::ButGenerateClick);
    shuffleMenu_->AddItem(generateItem_);

    // A session is used up by one entry and then dropped. OnScreenResized fills it again before it
    // calls OnEnter.
    if (session_) {
        TakeUpSession(*session_);
        session_.reset();
    } else {
        // The mode comes first, because the regulator handlers below return at once outside the
        // edit modes.
        SetMode(kHeightMode);
        // The regulators with a change of 0 set the value labels and lay the board out.
        ButAddZLevelClick(nullptr);
        ButAddSideSizeClick(nullptr);
        CreateZLayerLabels();
        RefreshHighlights();
        // The saved state is taken after the regulators have run, so that nothing they settle
        // counts as an unsaved change.
        saved_.saved = Draft();
    }
    ShowShuffleTools();
    // A move in shuffle mode changes the start grid without a rebuild.
    EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this,
                                                                     &LevelEditorLayer::UpdateSolverLine);
    // The key handler and the quit guard both capture this layer and live in the runtime, which
    // outlasts it. OnLeave takes both back, the key handler by the number kept here.
    keyHandler_ = eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKey(press); });
    eng::Runtime::Inst().SetQuitGuard([this] { return OnQuitRequested(); });
    ScheduleUpdate();
    RefreshHistoryItems();
    UpdateSolverLine();
}

void LevelEditorLayer::OnLeave() {
    // No answer may arrive for a screen whose labels are gone.
    solver_->Cancel();
    generator_->Cancel();
    generating_ = false;
    // Gives the board its real level back while the board still exists.
    StopStepping();
    UnscheduleUpdate();
    eng::Runtime::Inst().RemoveKeyHandler(keyHandler_);
    keyHandler_ = 0;
    eng::Runtime::Inst().SetQuitGuard(nullptr);
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    TouchableLayerBase::OnLeave();
}

void LevelEditorLayer::OnScreenResized() {
    if (!board_) {
        TouchableLayerBase::OnScreenResized();
        return;
    }
    // The session is taken before the panel is deleted, because Identity reads the file and the
    // name from the panel. OnEnter then builds the screen for the new size and takes the session
    // up again.
    session_ = GetSession();
    // The panel's field lets go of the keyboard while it is still on the screen; the
    // new build makes its own panel.
    delete panel_;
    panel_ = nullptr;
    OnLeave();
    TouchableLayerBase::OnScreenResized();
    OnEnter();
}

void LevelEditorLayer::TakeUpSession(const Session& session) {
    *level_ = session.document.level;
    // The selected height and colour below are set before SetMode and RefreshHighlights, which
    // read them. Any mode other than shuffle, colour and gem comes back as height mode.
    history_ = session.document.history;
    saved_ = session.document.identity;
    const Choices& choices = session.choices;
    selectedHeight_ = choices.selectedHeight;
    selectedColor_ = choices.selectedColor;
    shuffleNeedsConfirmation_ = choices.shuffleNeedsConfirmation;
    shuffleMoves_ = choices.shuffleMoves;
    seed_ = choices.seed;
    SetIdentity(saved_);
    SetMode(choices.mode == kShuffleMode || choices.mode == kColorMode || choices.mode == kGemMode
                ? choices.mode
                : kHeightMode);
    ShowModeControls();
    ShowLevelSizes();
    LayOutBoard();
    // Turns the new board to where the old one stood. It comes after LayOutBoard, which resets the
    // board but keeps its rotation, and the ROTATE caption is brought up to date after both.
    board_->RotateBoxField(choices.rotation);
    UpdateRotateMenuItem();
    RefreshHighlights();
}

// Copies the state and changes nothing. It reads level_, not the copy the board shows while the
// solution is stepped, so a session holds the designer's level at whatever step it is taken.
LevelEditorLayer::Session LevelEditorLayer::GetSession() const {
    Session session;
    if (level_) session.document.level = *level_;
    session.document.history = history_;
    session.document.identity = Identity();
    Choices& choices = session.choices;
    // The alert is not carried over. Its session comes back in height mode with the confirmation
    // still needed, so the next edit asks again.
    choices.mode = mode_ == kAlertMode ? kHeightMode : mode_;
    choices.selectedHeight = selectedHeight_;
    choices.selectedColor = selectedColor_;
    choices.rotation = board_ ? board_->GetRotateIndex() : 0;
    choices.shuffleNeedsConfirmation = shuffleNeedsConfirmation_;
    choices.shuffleMoves = shuffleMoves_;
    choices.seed = seed_;
    return session;
}

void LevelEditorLayer::CreateSaveLoadLevelUI() {
    // The layer owns the panel and deletes it in the destructor or on a resize. Loading runs in
    // two parts: the choose handler asks about unsaved changes, and Load then leads to the load
    // handler, which replaces the level.
    panel_ = new SaveLoadLevelUI(this);
    panel_->Init();
    panel_->SetSaveHandler(
        [this](const std::string& fileName, std::string& why) { return SaveLevel(fileName, why); });
    panel_->SetLoadHandler(
        [this](const SaveLoadLevelUI::Entry& entry, std::string& why) { return LoadLevel(entry, why); });
    // A chosen file replaces the level only once the designer has said what becomes of
    // the changes it holds.
    panel_->SetChooseHandler([this](const SaveLoadLevelUI::Entry& entry) {
        AskToKeepWork("loading " + CCLabelHelper::Showable(entry.name),
                      [this, entry] { panel_->Load(entry); });
    });
    panel_->SetNamingEndedHandler([this](bool saved) {
        // The waiting action is moved out and the member cleared before it runs, since it may
        // leave this screen or set a new one. When the field closes without a save the action is
        // dropped, so a later save cannot set it off.
        std::function<void()> next = std::move(afterSave_);
        afterSave_ = nullptr;
        if (saved && next) next();
    });
    std::vector<std::string> gameLevels;
    LevelInfo::GetLevelNames(gameLevels);
    panel_->SetGameLevels(gameLevels);
}

bool LevelEditorLayer::SaveLevel(const std::string& fileName, std::string& why) {
    if (!level_) return false;
    // A file whose two grids differ in size cannot be played as saved: refuse it rather
    // than write it.
    const bool targetFits = HasSize(level_->targetGrid, level_->maxLayerCount, level_->sideSize);
    // A start without layers means that there is no shuffle yet, and such a level may be saved. A
    // start with layers must have the same sizes as the level.
    const bool startFits = level_->startGrid.LayerCount() == 0 ||
                           HasSize(level_->startGrid, level_->maxLayerCount, level_->sideSize);
    if (!targetFits || !startFits) {
        why = StringHelper::format("its %s grid is not %d layers of %d by %d cells",
                                   targetFits ? "start" : "target", level_->maxLayerCount, level_->sideSize,
                                   level_->sideSize);
        MY_LOG_ERROR("%s is not saved: %s", fileName.c_str(), why.c_str());
        return false;
    }
    std::string error;
    if (!level_->SaveTo(fileName, &error)) {
        // The reason as the system gives it, without the machine's paths.
        const std::size_t colon = error.rfind(": ");
        why = colon == std::string::npos ? error : error.substr(colon + 2);
        if (why.empty()) why = "the file could not be written";
        return false;
    }
    // Only a written file gets this far. The draft becomes the new saved state, so
    // HasUnsavedChanges answers no until the work differs from it again.
    level_->fileName = fileName;
    saved_.saved = Draft();
    saved_.file = fileName;
    saved_.name = panel_->GetCurrentName();
    return true;
}

bool LevelEditorLayer::LoadLevel(const SaveLoadLevelUI::Entry& entry, std::string& why) {
    if (!level_) return false;
    // The list shows the writable folder, where the editor saves, and the game's own
    // levels: each is read from where the list found it.
    const std::string path = entry.game ? eng::Files::Inst().FullPath("levels/" + entry.name)
                                        : FileHelper::GetWritablePath() + entry.name;
    // The file is read into a level of its own. Until the checks below have passed, neither the
    // level on show nor the history is touched, so a refused file leaves the editor as it was.
    LevelInfo loaded;
    LevelInfo::LoadReport report;
    if (!loaded.LoadFromPath(path, entry.name, -1, &report)) {
        // The designer knows the file by its name, not by where the machine keeps it.
        why = report.error;
        StringHelper::Replace(why, path, entry.name);
        return false;
    }
    // Only what the editor can show and the designer could finish: sizes within the
    // regulators' ranges.
    if (!report.hasLayerCount) {
        why = "it gives no MaxLayerCount";
    } else if (!report.hasSideSize) {
        why = "it gives no SideSize";
    } else if (loaded.sideSize < kMinSideSize || loaded.sideSize > kMaxSideSize) {
        why = StringHelper::format("SideSize is %d; the editor shows sides %d to %d", loaded.sideSize,
                                   kMinSideSize, kMaxSideSize);
    } else if (loaded.maxLayerCount < kMinLayerCount || loaded.maxLayerCount > kMaxLayerCount) {
        why = StringHelper::format("MaxLayerCount is %d; the editor shows %d to %d layers",
                                   loaded.maxLayerCount, kMinLayerCount, kMaxLayerCount);
    }
    // An empty `why` is the sign that the file passed, so the text has to come in empty. The
    // checks form one chain, and the designer reads the first reason met.
    if (!why.empty()) {
        MY_LOG_ERROR("Error loading file %s: %s", entry.name.c_str(), why.c_str());
        return false;
    }
    // Ends the stepping before the level changes, so that the board shows level_ again and not the
    // stepped copy.
    StopStepping();
    const LevelIdentity before = Identity();
    // The identity goes into the step along with the draft, so that UNDO brings back the file and
    // the name as well as the grids. Both are read before anything is replaced.
    history_.Record(Draft(), before, "LOAD " + entry.name, View());
    // The working grid belongs to the mode on show, not to the file. Keeping it leaves the board
    // on the start grid in shuffle mode and on the target otherwise.
    loaded.workingGrid = level_->workingGrid;
    // A start grid without layers is "none yet", as the editor keeps it.
    *level_ = loaded;
    shuffleNeedsConfirmation_ = true;
    // In shuffle mode a file without a start shows its target to shuffle, as entering
    // shuffle mode does.
    if (mode_ == kShuffleMode && level_->startGrid.IsEmpty()) level_->startGrid = level_->targetGrid;
    // Taken after the target may have been copied into the start, so that this copy does not count
    // as an unsaved change.
    saved_.saved = Draft();
    // One of the game's own levels leaves the file empty. The name is the entry less its last four
    // characters, so "tower.txt" gives "tower", while a name of four characters or fewer is kept
    // whole.
    saved_.file = entry.game ? std::string() : entry.name;
    // The controls show the loaded sizes; the selected height stays within them (in
    // shuffle mode from the moment editing comes back).
    ShowLevelSizes();
    LayOutBoard();
    UpdateRotateMenuItem();
    RefreshHistoryItems();
    UpdateSolverLine();
    // The panel proposes the loaded name; the level is its file (a game's level a copy).
    saved_.name = entry.name.size() > 4 ? entry.name.substr(0, entry.name.size() - 4) : entry.name;
    return true;
}

void LevelEditorLayer::ShowLevelSizes() {
    // Rebuilding the height labels also brings the selected height within the new layer count when
    // an edit mode is on.
    if (!level_) return;
    layerCountLabel_->SetText(StringHelper::format("MaxLayerCount = %d", level_->maxLayerCount));
    sideSizeLabel_->SetText(StringHelper::format("SideSize = %d", level_->sideSize));
    CreateZLayerLabels();
}

void LevelEditorLayer::LayOutBoard() {
    // The board's screen extent grows with its size about its centre point: measure it
    // once at the area's height, then scale and move it into the area.
    const eng::Rect area = GetBoardArea();
    const eng::Vec2 centre(area.MidX(), area.MidY());
    const float probe = area.size.height;
    board_->SetCenterPoint(centre, probe);
    board_->ResetWithSameRotation(true);
    const eng::Rect bounds = BoardBounds(*board_);
    // Without an extent there is nothing to divide by, so the board stays as the measuring pass
    // laid it out.
    if (bounds.size.width <= 0.0f || bounds.size.height <= 0.0f) return;
    // The smaller ratio wins, so that both sides fit. In an area of 840 by 730, a board measured
    // at 1000 by 500 gets min(0.84, 1.46) = 0.84. If its middle lay 20 above the centre, that
    // grows or shrinks with it to 16.8, so the centre point is put 16.8 lower and the height
    // handed over becomes 730 * 0.84 = 613.2.
    const float scale = std::min(area.size.width / bounds.size.width, area.size.height / bounds.size.height);
    const eng::Vec2 offset(bounds.MidX() - centre.x, bounds.MidY() - centre.y);
    board_->SetCenterPoint(eng::Vec2(centre.x - offset.x * scale, centre.y - offset.y * scale),
                           probe * scale);
    ResetWithSameRotation(true);
}

// --- touches ---

void LevelEditorLayer::OnTouchesBegan(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesBegan(touches);
    // An empty list has no front to read. When several fingers come down together, just the first
    // one edits.
    if (touches.empty()) return;
    const eng::Vec2 point = touches.front()->Location();
    // The menus hear the same touch; one on a button is that button's alone.
    if (IsOnMenuItem(point)) return;
    TouchLevelEditor(point);
}

void LevelEditorLayer::OnTouchesEnded(const eng::TouchList& touches) {
    TouchableLayerBase::OnTouchesEnded(touches);
}

bool LevelEditorLayer::IsOnMenuItem(const eng::Vec2& point) const {
    // A hidden menu does not count, so in shuffle mode the colour and height items do not block
    // touches on the board beneath them. The walk goes on after a hit, and the flag merely skips
    // the further tests.
    bool hit = false;
    ForEachMenu(this, [&](const eng::Menu* menu) {
        if (!hit && menu->VisibleInTree() && menu->ItemAt(point)) hit = true;
    });
    return hit;
}

void LevelEditorLayer::TouchLevelEditor(const eng::Vec2& point) {
    if (panel_ && panel_->IsMenuVisible()) return;
    if (!ControlsAct()) return;
    if (mode_ == kShuffleMode) {
        // A move is a change of the start: kept as one step.
        LevelDraft before = Draft();
        // The board makes the move itself and may change the start grid, so the draft is copied
        // beforehand and compared afterwards. A touch that leaves the start as it was adds no step
        // to the history.
        board_->OnTouchBegin(point);
        if (!level_->startGrid.IsEqualTo(before.start)) {
            history_.Record(std::move(before), "a move of the shuffle", EditHistory::View::Start);
            RefreshHistoryItems();
        }
        return;
    }
    if (!IsEditMode()) return;

    LevelInfo* level = level_.get();
    if (!level) return;
    // The flag is raised when shuffle mode is left, a level is loaded or a step of the history
    // brings a shuffle back. The first edit of the target then either asks or drops a worthless
    // start. Once the flag is down, edits go through without this check. The touch that brings up
    // the alert does not edit anything.
    if (shuffleNeedsConfirmation_) {
        // A start grid without a gem holds no work, so it goes without asking.
        if (StartHoldsWork(*level)) {
            ShowAlert();
            return;
        }
        level->startGrid.Clear();
        shuffleNeedsConfirmation_ = false;
    }

    BoxIsometric* box = board_->GetBoxByTouchPointThroughProjection(point);
    if (!box) {
        UpdateSolverLine();  // the start grid may have gone
        return;
    }
    // A touch on an empty cell hits a box of the floor layer. It has no gem to take a colour or a
    // layer from, so the modes below treat it apart.
    const IntPoint cell = box->GetGridPosition();
    const bool onFloor = box->GetZLayer() == kFloorLayer;
    LevelDraft before = Draft();
    LevelArray3D& target = level->targetGrid;
    if (mode_ == kHeightMode) {
        // The column is made exactly as high as selected, in one colour. With height 2 of 4
        // layers, a touch on a gem of colour 3 gives layers 0 and 1 the value 3 and layers 2 and 3
        // the value 0. On the floor the selected colour is used, and height 0 empties the column.
        const int colour = onFloor ? selectedColor_ : box->GetColorIndex();
        for (int i = 0; i < level->maxLayerCount; ++i)
            target.Set(i, cell.x, cell.y, i < selectedHeight_ ? colour : 0);
    } else if (mode_ == kColorMode) {
        for (int i = 0; i < level->maxLayerCount; ++i) {
            // Gives the column's gems a new colour and leaves its gaps empty. A touch on an empty
            // cell thus changes nothing and is not recorded below.
            if (target.Get(i, cell.x, cell.y) != 0) target.Set(i, cell.x, cell.y, selectedColor_);
        }
    } else {
        // Gem mode: the one gem touched, or a first gem on an empty cell.
        target.Set(onFloor ? 0 : box->GetZLayer(), cell.x, cell.y, selectedColor_);
    }
    // Putting down what already stands there is not a change, so UNDO never seems to do nothing
    // because of such a touch.
    if (!level->targetGrid.IsEqualTo(before.target)) {
        history_.Record(std::move(before), StringHelper::format("column (%d, %d)", cell.x, cell.y),
                        EditHistory::View::Target);
        RefreshHistoryItems();
    }
    // Only this column changed: the board updates it alone.
    board_->UpdateColumn(cell);
    UpdateSolverLine();
}

// --- highlights ---

void LevelEditorLayer::ButSelectBlockHeightClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        if (!ControlsAct()) return;
        SetMode(kHeightMode);
        // This and the colour handler call each other with a null sender to clear the other list.
        // The null call skips this branch, so it does not come back here. SetMode has to run
        // before it, since the labels are coloured by the mode.
        ButSelectBlockColorClick(nullptr);
        selectedHeight_ = sender->Tag();
        RefreshGemHighlight();
    }
    // The layer count may have shrunk since the height was chosen: 4 becomes 3 when the level now
    // has 3 layers. A null call does this too, which is how a rebuilt list of labels gets a valid
    // choice.
    selectedHeight_ = Math::Clamp(selectedHeight_, 0, level_ ? level_->maxLayerCount : 0);
    for (eng::MenuLabel* label : heightLabels_)
        Highlight(label, mode_ == kHeightMode && label->Tag() == selectedHeight_);
}

void LevelEditorLayer::ButSelectBlockColorClick(eng::MenuItem* sender) {
    if (!IsEditMode()) return;
    if (sender) {
        // Just a real click is gated. The null call from RefreshHighlights has to repaint the
        // labels whether or not the controls act.
        if (!ControlsAct()) return;
        SetMode(kColorMode);
        ButSelectBlockHeightClick(nullptr);
        selectedColor_ = sender->Tag();
        RefreshGemHighlight();
    }
    for (eng::MenuLabel* label : colorLabels_)
        Highlight(label, mode_ == kColorMode && label->Tag() == selectedColor_);
}

void LevelEditorLayer::ButSelectGemClick(eng::MenuItem* sender) {
    if (!IsEditMode() || !sender || !ControlsAct()) return;
    SetMode(kGemMode);
    selectedColor_ = sender->Tag();
    RefreshHighlights();
}

// Changes the colour and leaves the mode alone, unlike the label beside it, which goes to colour
// mode, and the gem, which goes to gem mode. In height mode this picks the colour of columns begun
// on empty cells.
void LevelEditorLayer::ButSelectSwatchClick(eng::MenuItem* sender) {
    if (!IsEditMode() || !sender || !ControlsAct()) return;
    selectedColor_ = sender->Tag();
    RefreshHighlights();
}

void LevelEditorLayer::RefreshHighlights() {
    // Both lists: coming back to height mode from colour mode (through shuffle mode or
    // the alert) must also clear the colour label's red.
    ButSelectBlockColorClick(nullptr);
    ButSelectBlockHeightClick(nullptr);
    RefreshGemHighlight();
}

void LevelEditorLayer::RefreshGemHighlight() {
    if (!gemHighlight_) return;
    // Guards the lookups below, which take the colour less one as an index into the item lists.
    const bool colour = selectedColor_ >= 1 && selectedColor_ <= kColorCount;
    const bool on = mode_ == kGemMode && colour;
    gemHighlight_->SetVisible(on);
    if (on) {
        // The item's position is its middle and the frame's is its lower left corner: an icon at
        // (700, 270) puts the 30 wide frame at (685, 255).
        const eng::Vec2 at = gemItems_[static_cast<std::size_t>(selectedColor_ - 1)]->Position();
        gemHighlight_->SetPosition(at.x - kGemHighlightSize * 0.5f, at.y - kGemHighlightSize * 0.5f);
    }
    // The colour that height and gem mode put down, and colour mode gives.
    const bool marked = IsEditMode() && colour;
    swatchMarker_->SetVisible(marked);
    if (marked) {
        const eng::Vec2 at = swatchItems_[static_cast<std::size_t>(selectedColor_ - 1)]->Position();
        swatchMarker_->SetPosition(at.x - kSwatchMarkerSize * 0.5f, at.y - kSwatchMarkerSize * 0.5f);
    }
}

// --- regulators ---

void LevelEditorLayer::ResizeStartGrid() {
    // A start without layers stays that way, so resizing does not turn "no shuffle yet" into an
    // empty grid with layers.
    if (level_ && level_->startGrid.LayerCount() > 0)
        level_->startGrid.Init(level_->maxLayerCount, level_->sideSize);
}

// Only counts and changes nothing, so a cancelled question leaves the grids as they were. The
// sizes are those the level would get.
void LevelEditorLayer::CountCut(int layers, int side, int& target, int& start) const {
    target = GemsOutside(level_->targetGrid, layers, side);
    start = GemsOutside(level_->startGrid, layers, side);
}

void LevelEditorLayer::Resize(int layers, int side, const std::string& what) {
    // The draft is copied before the sizes change and compared afterwards. A click at the end of
    // the range, or the null call from OnEnter, passes through here without adding a step when the
    // draft stays the same.
    const LevelDraft before = Draft();
    level_->maxLayerCount = layers;
    level_->sideSize = side;
    ResizeStartGrid();
    if (!(Draft() == before)) {
        history_.Record(before, what, View());
        RefreshHistoryItems();
    }
}

void LevelEditorLayer::ButAddZLevelClick(eng::MenuItem* sender) {
    if (!IsEditMode() || !level_) return;
    if (sender && !ControlsAct()) return;
    const int change = sender ? sender->Tag() : 0;
    // At the end of its range the value stays put, so the steps below run with the same layer
    // count.
    const int layers = Math::Clamp(level_->maxLayerCount + change, kMinLayerCount, kMaxLayerCount);
    // Holds the new layer count by value, because it may run long after this method has returned,
    // when the dialog is answered.
    auto apply = [this, layers] {
        Resize(layers, level_->sideSize, StringHelper::format("MaxLayerCount %d", layers));
        ResetWithSameRotation(true);
        layerCountLabel_->SetText(StringHelper::format("MaxLayerCount = %d", level_->maxLayerCount));
        CreateZLayerLabels();
        UpdateSolverLine();
    };
    int cutTarget = 0, cutStart = 0;
    CountCut(layers, level_->sideSize, cutTarget, cutStart);
    if (cutTarget + cutStart == 0) {
        apply();
        return;
    }
    // While the question is open ControlsAct refuses, so the counts in the text still hold when
    // CUT is pressed. CANCEL just lets the prepared change go.
    Confirm("CUT GEMS?",
            StringHelper::format(
                "MaxLayerCount %d removes %s of the target and %d of the shuffle. UNDO brings them back.",
                layers, Gems(cutTarget).c_str(), cutStart),
            "CUT", apply);
}

void LevelEditorLayer::ButAddSideSizeClick(eng::MenuItem* sender) {
    if (!IsEditMode() || !level_) return;
    if (sender && !ControlsAct()) return;
    const int change = sender ? sender->Tag() : 0;
    // Follows the same path as the layer count: limit the value, prepare the change, count the
    // gems it would cut, and ask when there are some. The difference is in the redraw, which here
    // fits the board anew.
    const int side = Math::Clamp(level_->sideSize + change, kMinSideSize, kMaxSideSize);
    auto apply = [this, side] {
        Resize(level_->maxLayerCount, side, StringHelper::format("SideSize %d", side));
        // Each side has its own board margins: the board is fitted again.
        LayOutBoard();
        sideSizeLabel_->SetText(StringHelper::format("SideSize = %d", level_->sideSize));
        UpdateSolverLine();
    };
    int cutTarget = 0, cutStart = 0;
    CountCut(level_->maxLayerCount, side, cutTarget, cutStart);
    if (cutTarget + cutStart == 0) {
        apply();
        return;
    }
    Confirm("CUT GEMS?",
            StringHelper::format(
                "SideSize %d removes %s of the target and %d of the shuffle. UNDO brings them back.", side,
                Gems(cutTarget).c_str(), cutStart),
            "CUT", apply);
}

void LevelEditorLayer::CreateZLayerLabels() {
    // The former labels are taken off the menu first, since their number depends on the layer
    // count. There is one label more than there are layers, from [0], which clears a column, up to
    // [top]. In a window 800 high, [0] stands at 648 - 25 = 623 and [1] at 598.
    for (eng::MenuLabel* label : heightLabels_) label->RemoveFromParent(true);
    heightLabels_.clear();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const int top = level_ ? level_->maxLayerCount : 0;
    for (int k = 0; k <= top; ++k) {
        const eng::Vec2 position(0.97f * window.width, 0.81f * window.height - (25.0f * k + 25.0f));
        eng::MenuLabel* label = CCLabelHelper::CreateMenuLabel(
            StringHelper::format("[%d]", k), k, position, this, &LevelEditorLayer::ButSelectBlockHeightClick);
        editMenu_->AddItem(label);
        heightLabels_.push_back(label);
    }
    ButSelectBlockHeightClick(nullptr);
}

// --- board commands ---

void LevelEditorLayer::ButClearFieldClick(eng::MenuItem*) {
    if (!IsEditMode() || !level_ || !ControlsAct()) return;
    // Zeroes the cells of both grids, so a shuffle goes with its target and one UNDO brings both
    // back. The draft is taken when the change runs, not when the question is asked. The board
    // also returns to its first rotation, unlike after other edits.
    auto apply = [this] {
        const LevelDraft before = Draft();
        level_->targetGrid.SetToZero();
        level_->startGrid.SetToZero();
        if (!(Draft() == before)) {
            history_.Record(before, "CLEAR ALL", EditHistory::View::Target);
            RefreshHistoryItems();
        }
        ResetWithSameRotation(false);
        UpdateSolverLine();
    };
    const int target = level_->targetGrid.GemCount(), start = level_->startGrid.GemCount();
    if (target + start == 0) {
        apply();  // nothing to lose: the board is only turned back
        return;
    }
    Confirm("CLEAR ALL?",
            StringHelper::format(
                "This removes all %s of the target and %d of the shuffle. UNDO brings them back.",
                Gems(target).c_str(), start),
            "CLEAR ALL", apply);
}

void LevelEditorLayer::ButRotateClick(eng::MenuItem*) {
    // Turning changes the view and not the level, so it does not ask ControlsAct and also works
    // while the solution is stepped or a start is generated. The marks then have to be placed
    // again on the cells of the turned board.
    if (panel_ && panel_->IsMenuVisible()) return;
    board_->RotateBoxField(1);
    UpdateRotateMenuItem();
    if (stepMarks_) stepMarks_->Follow();
}

void LevelEditorLayer::UpdateRotateMenuItem() {
    if (rotateItem_) rotateItem_->SetText(StringHelper::format("ROTATE%d", board_->GetRotateIndex()));
}

// Resets the board and keeps the ROTATE caption in step with it, which matters most when the
// rotation is not kept.
void LevelEditorLayer::ResetWithSameRotation(bool keepRotation) {
    board_->ResetWithSameRotation(keepRotation);
    UpdateRotateMenuItem();
}

// --- shuffle mode ---

void LevelEditorLayer::ButShuffleModeOnClick(eng::MenuItem*) {
    if (!ControlsAct()) return;
    if (mode_ == kShuffleMode) {
        SetMode(kHeightMode);
        // From here on, the first touch that edits the target has to settle what becomes of the
        // shuffle just made.
        shuffleNeedsConfirmation_ = true;
    } else if (IsEditMode()) {
        SetMode(kShuffleMode);
    } else {
        return;
    }
    RefreshHighlights();
    // A start grid without a gem counts as none: the shuffle starts from the target.
    if (level_ && mode_ == kShuffleMode && level_->startGrid.IsEmpty())
        level_->startGrid = level_->targetGrid;
    // Comes after the start has been filled and before the reset, because this chooses which of
    // the two grids the board draws.
    ShowModeControls();
    ResetWithSameRotation(true);
    UpdateSolverLine();
}

void LevelEditorLayer::ShowModeControls() {
    // Brings menus, toggle caption, shuffle tools and the board's grid into line with mode_. It
    // does not redraw the board; callers do that afterwards.
    const bool shuffle = mode_ == kShuffleMode;
    shuffleToggleItem_->SetText(shuffle ? "SHUFFLE MODE ON" : "SHUFFLE MODE OFF");
    shuffleMenu_->SetVisible(shuffle);
    editMenu_->SetVisible(!shuffle);
    if (shuffleTools_) shuffleTools_->SetVisible(shuffle);
    if (level_)
        level_->workingGrid = shuffle ? LevelInfo::WorkingGrid::Start : LevelInfo::WorkingGrid::Target;
    RefreshGemHighlight();
}

void LevelEditorLayer::ButShuffleModeClearClick(eng::MenuItem*) {
    if (mode_ != kShuffleMode || !level_ || !ControlsAct()) return;
    const LevelDraft before = Draft();
    // Puts the shuffle back to the solved position instead of emptying it. Such a start no longer
    // counts as work of its own, so a later edit of the target drops it without asking.
    level_->startGrid = level_->targetGrid;
    if (!(Draft() == before)) {
        history_.Record(before, "CLEAR SHUFFLE MODE", EditHistory::View::Start);
        RefreshHistoryItems();
    }
    ResetWithSameRotation(true);
    UpdateSolverLine();
}

void LevelEditorLayer::ShowShuffleTools() {
    if (shuffleMovesLabel_) shuffleMovesLabel_->SetText(StringHelper::format("MOVES = %d", shuffleMoves_));
    if (seedLabel_) seedLabel_->SetText(StringHelper::format("SEED = %u", static_cast<unsigned>(seed_)));
    if (generateItem_) generateItem_->SetText(generating_ ? "STOP" : "GENERATE");
    if (shuffleTools_) shuffleTools_->SetVisible(mode_ == kShuffleMode);
}

void LevelEditorLayer::ButShuffleMovesClick(eng::MenuItem* sender) {
    if (mode_ != kShuffleMode || !sender || !ControlsAct()) return;
    // With a step of 5, going up from 1 gives 6, whose remainder of 1 is taken off to make 5; from
    // there the values are 10, 15 and so on. Going down from 5 gives 0, which the lower limit
    // makes 1.
    shuffleMoves_ = Math::Clamp(shuffleMoves_ + sender->Tag() * kShuffleMovesStep, 1, kMaxShuffleMoves);
    if (shuffleMoves_ > 1 && shuffleMoves_ % kShuffleMovesStep == 1) shuffleMoves_ -= 1;  // 1, 5, 10, ...
    ShowShuffleTools();
}

void LevelEditorLayer::ButSeedClick(eng::MenuItem* sender) {
    if (mode_ != kShuffleMode || !sender || !ControlsAct()) return;
    // The seed has no sign, so there is no step below 0. The sum is made in 64 bits and then cut
    // to 32, so one step up from the largest seed comes round to 0.
    if (sender->Tag() < 0 && seed_ == 0) return;
    seed_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(seed_) + sender->Tag());
    ShowShuffleTools();
}

void LevelEditorLayer::ButMakeShuffleClick(eng::MenuItem*) {
    if (mode_ != kShuffleMode || !level_ || !ControlsAct()) return;
    // The walk starts from a copy of the target, not from the shuffle on show, and the random
    // source is seeded anew at each click. Pressing SHUFFLE twice thus does not add one shuffle to
    // the other. When no walk is made, the level and the history stay untouched.
    LevelArray3D start = level_->targetGrid;
    std::mt19937 random(seed_);
    const bool made =
        RandomWalk(start, level_->maxLayerCount, static_cast<std::uint64_t>(shuffleMoves_), random);
    eng::Trace::Emit(
        "editor_shuffle",
        {{"how", "shuffle"}, {"seed", static_cast<int>(seed_)}, {"moves", shuffleMoves_}, {"ok", made}});
    if (!made) {
        panel_->ShowMessage("NOT SHUFFLED: no gem of the target can move");
        return;
    }
    const LevelDraft before = Draft();
    level_->startGrid = start;
    history_.Record(before, "SHUFFLE", EditHistory::View::Start);
    RefreshHistoryItems();
    ResetWithSameRotation(true);
    UpdateSolverLine();
    panel_->ShowMessage(StringHelper::format("SHUFFLED: %d MOVES FROM THE TARGET, SEED %u", shuffleMoves_,
                                             static_cast<unsigned>(seed_)));
}

void LevelEditorLayer::ButGenerateClick(eng::MenuItem*) {
    if (mode_ != kShuffleMode || !level_) return;
    // Has to come before ControlsAct, which refuses while a generation runs and would make STOP
    // useless.
    if (generating_) {  // STOP
        generator_->Cancel();
        generating_ = false;
        ShowShuffleTools();
        checkedLevel_.reset();  // the line said GENERATING: it says what it knows again
        UpdateSolverLine();
        panel_->ShowMessage("NOT GENERATED: stopped");
        return;
    }
    if (!ControlsAct()) return;
    GenerateOptions options;
    options.seed = seed_;
    options.tries = kGenerateTries;
    // The work runs in the background, so it gets copies of the grid, the sizes and the seed and
    // does not touch the level.
    const LevelArray3D target = level_->targetGrid;
    const int layers = level_->maxLayerCount, side = level_->sideSize;
    const std::uint32_t seed = seed_;
    generating_ = true;
    // An answer of the live check arriving now would write over the GENERATING line.
    // UpdateSolverLine returns early while generating_ is set, so no new check begins either.
    solver_->Cancel();
    ShowShuffleTools();
    ShowSolverLine(StringHelper::format("GENERATING FROM SEED %u", static_cast<unsigned>(seed)), kPlain);
    // Shared by the work, which fills it, and the answer, which reads it, so it lasts until both
    // are done with it. The cancel flag is put into the options inside the work, where the
    // reference to it is valid.
    auto result = std::make_shared<GenerateResult>();
    generator_->StartWork(
        [result, target, layers, side, options](const std::atomic<bool>& cancel) mutable {
            options.cancel = &cancel;
            *result = GenerateStart(target, layers, side, options);
        },
        [this, result, seed] { OnGenerated(*result, seed); });
}

void LevelEditorLayer::OnGenerated(const GenerateResult& result, std::uint32_t seed) {
    // The flag is lowered first, because UpdateSolverLine does nothing while it is set.
    generating_ = false;
    ShowShuffleTools();
    const bool found = result.outcome == GenerateResult::Outcome::Found;
    eng::Trace::Emit("editor_shuffle", {{"how", "generate"},
                                        {"seed", static_cast<int>(seed)},
                                        {"moves", found ? result.moves : 0},
                                        {"ok", found}});
    if (!found) {
        // The level is the one checked last, so without this UpdateSolverLine would see no change
        // and leave the GENERATING text standing.
        checkedLevel_.reset();
        UpdateSolverLine();
        panel_->ShowMessage(
            result.outcome == GenerateResult::Outcome::Refused
                ? "NOT GENERATED: " + result.reason
                : StringHelper::format("NOT GENERATED: no try of %d was solved within the search's bound",
                                       kGenerateTries));
        return;
    }
    const LevelDraft before = Draft();
    // The new start fits the target it was made for, as the controls refuse changes to the level
    // while a generation runs.
    level_->startGrid = result.start;
    history_.Record(before, "GENERATE", EditHistory::View::Start);
    RefreshHistoryItems();
    ResetWithSameRotation(true);
    // The check begins anew even if the generated start equals the one before. The live search
    // then finds the solution that can be stepped, for the generator's result is used here just
    // for its start and its counts.
    checkedLevel_.reset();
    UpdateSolverLine();
    panel_->ShowMessage(StringHelper::format("GENERATED FROM SEED %u: SOLVED IN %d MOVES (TRY %d OF %d)",
                                             static_cast<unsigned>(seed), result.moves, result.tryNumber,
                                             kGenerateTries));
}

// --- the alert ---

void LevelEditorLayer::ShowAlert() {
    SetMode(kAlertMode);
    // The alert stands where the message card does: a message still on show would be
    // read through its buttons.
    if (panel_) panel_->HideMessage();
    alert_ = eng::Held<UIDebugAlert>(
        UIDebugAlert::ShowAlert(this, kAlertText, this, &LevelEditorLayer::OnAlertButtonClick));
}

void LevelEditorLayer::OnAlertButtonClick(bool yes) {
    // On YES the shuffle is dropped as a step that UNDO can take back, and edits are free from
    // then on. On NO the confirmation stays needed, so the next touch on the board asks again.
    // Either way the editor goes to height mode, whichever edit mode the touch was made in.
    alert_ = eng::Held<UIDebugAlert>();
    if (yes) {
        if (level_) {
            const LevelDraft before = Draft();
            level_->startGrid.Clear();
            history_.Record(before, "the shuffle dropped", EditHistory::View::Target);
            RefreshHistoryItems();
        }
        shuffleNeedsConfirmation_ = false;
    }
    SetMode(kHeightMode);
    RefreshHighlights();
    UpdateSolverLine();
}

void LevelEditorLayer::CloseAlert() {
    if (mode_ != kAlertMode || !alert_) return;
    // A hold of its own keeps the alert alive through its Answer, as the handler called by it lets
    // go of alert_.
    eng::Held<UIDebugAlert> alert = alert_;
    alert->Answer(false);
}

// --- the document ---

LevelDraft LevelEditorLayer::Draft() const {
    // A snapshot of what the history and the saved state compare: both grids and both sizes.
    // Without a level it is the default draft.
    LevelDraft draft;
    if (!level_) return draft;
    draft.target = level_->targetGrid;
    draft.start = level_->startGrid;
    draft.maxLayerCount = level_->maxLayerCount;
    draft.side = level_->sideSize;
    return draft;
}

EditHistory::View LevelEditorLayer::View() const {
    return mode_ == kShuffleMode ? EditHistory::View::Start : EditHistory::View::Target;
}

// Compares contents and not the number of edits, so undoing back to the saved work counts as
// having nothing to save.
bool LevelEditorLayer::HasUnsavedChanges() const {
    return level_ && !SameWork(Draft(), saved_.saved);
}

LevelIdentity LevelEditorLayer::Identity() const {
    // Where there is a panel, its file and name take the place of the stored ones, since the
    // designer may have changed them there. SetIdentity is the way back and writes to both.
    LevelIdentity identity = saved_;
    if (panel_) {
        identity.file = panel_->GetOwnFile();
        identity.name = panel_->GetCurrentName();
    }
    return identity;
}

void LevelEditorLayer::SetIdentity(const LevelIdentity& identity) {
    saved_ = identity;
    if (!panel_) return;
    panel_->SetOwnFile(identity.file);
    panel_->SetCurrentName(identity.name);
}

void LevelEditorLayer::ShowView(EditHistory::View view) {
    const bool shuffle = view == EditHistory::View::Start;
    // A step made in one view is shown in that view before it is undone or redone. If that view is
    // on show already nothing changes, so undoing an edit in colour or gem mode does not throw the
    // designer back to height mode.
    if (shuffle == (mode_ == kShuffleMode)) return;
    if (shuffle) {
        SetMode(kShuffleMode);
    } else {
        SetMode(kHeightMode);
        shuffleNeedsConfirmation_ = true;  // as leaving shuffle mode does
    }
    RefreshHighlights();
    ShowModeControls();
    ShowShuffleTools();
}

void LevelEditorLayer::Install(const LevelDraft& draft) {
    const LevelDraft before = Draft();
    level_->targetGrid = draft.target;
    level_->startGrid = draft.start;
    level_->maxLayerCount = draft.maxLayerCount;
    level_->sideSize = draft.side;
    // The draft may hold no start, but shuffle mode needs something to show, so the target is
    // filled in as on entering that mode.
    if (mode_ == kShuffleMode && level_->startGrid.IsEmpty()) level_->startGrid = level_->targetGrid;
    // A shuffle that comes back while the target is edited is guarded as a loaded one is.
    if (mode_ != kShuffleMode && StartHoldsWork(*level_)) shuffleNeedsConfirmation_ = true;
    // Picks the smallest redraw that will do. A new side needs the board fitted again, a new layer
    // count needs new labels and a reset, and equal sizes need just the columns that differ.
    if (before.side != draft.side) {
        ShowLevelSizes();
        LayOutBoard();
    } else if (before.maxLayerCount != draft.maxLayerCount) {
        ShowLevelSizes();
        ResetWithSameRotation(true);
    } else {
        // The sizes stay: only the columns that differ are made anew, as an edit does.
        const bool shuffle = mode_ == kShuffleMode;
        // Compares with the level as it stands now, not with the draft, because the start may have
        // been filled in from the target above.
        const std::vector<IntPoint> columns =
            ChangedColumns(shuffle ? before.start : before.target,
                           shuffle ? level_->startGrid : level_->targetGrid, level_->sideSize);
        // Past this number one reset replaces the single updates: on a side of 8, up to 8 changed
        // columns are made anew one at a time, and 9 reset the board.
        if (columns.size() > static_cast<std::size_t>(level_->sideSize)) {
            ResetWithSameRotation(true);
        } else {
            for (const IntPoint& cell : columns) board_->UpdateColumn(cell);
        }
    }
    UpdateSolverLine();
}

void LevelEditorLayer::TakeStep(bool redo) {
    if (!ControlsAct() || mode_ == kAlertMode || !level_) return;
    // The history takes the present draft and identity in and hands back those of the step in the
    // same variables. When there is no step to take it answers false and nothing on the screen
    // changes.
    LevelDraft draft = Draft();
    LevelIdentity identity = Identity();
    EditHistory::Step step;
    if (!(redo ? history_.Redo(draft, identity, &step) : history_.Undo(draft, identity, &step))) return;
    // The view is set before Install, which decides by the mode which grid to compare and redraw.
    // The identity is replaced just for steps that carry one, such as a load.
    ShowView(step.view);
    if (step.hasIdentity) SetIdentity(identity);
    Install(draft);
    RefreshHistoryItems();
    eng::Trace::Emit("editor_history", {{"action", redo ? "redo" : "undo"}, {"change", step.what}});
}

void LevelEditorLayer::Undo() {
    TakeStep(false);
}

void LevelEditorLayer::Redo() {
    TakeStep(true);
}

void LevelEditorLayer::ButUndoClick(eng::MenuItem*) {
    Undo();
}

void LevelEditorLayer::ButRedoClick(eng::MenuItem*) {
    Redo();
}

void LevelEditorLayer::RefreshHistoryItems() {
    SetAvailable(undoItem_, history_.CanUndo());
    SetAvailable(redoItem_, history_.CanRedo());
}

// The keys work whenever the layer is entered, so the check whether a step may be taken now lies
// in TakeStep, shared with the two buttons.
void LevelEditorLayer::OnKey(const eng::KeyPress& press) {
    if (!press.ctrl) return;
    if (press.key == eng::Key::Z && !press.shift) {
        Undo();
    } else if ((press.key == eng::Key::Z && press.shift) || press.key == eng::Key::Y) {
        Redo();
    }
}

void LevelEditorLayer::Confirm(const std::string& title, const std::string& message, const std::string& yes,
                               std::function<void()> go) {
    // Raised before the dialog opens, so ControlsAct refuses at once. It is lowered before the
    // action runs, so the action finds the controls free again. Button 0 is the confirming one;
    // another answer changes nothing.
    asking_ = true;
    eng::Runtime::Inst().GetDialogs().Show(title, message, {yes, "CANCEL"}, [this, go](int button) {
        asking_ = false;
        if (button == 0 && go) go();
    });
}

void LevelEditorLayer::AskToKeepWork(const std::string& doing, std::function<void()> proceed) {
    if (!HasUnsavedChanges()) {
        // With nothing to lose the action runs at once, inside this call. Otherwise it runs later
        // from the dialog, so callers must not count on it having happened when this returns.
        proceed();
        return;
    }
    if (asking_) return;  // one question at a time
    const std::string file = panel_->GetOwnFile();
    // One format, whole: the pieces of a sum of literals end up in the program cut at
    // any letter (lintian reads a word cut at "befor" as misspelt).
    const std::string message = StringHelper::format(
        "%s has changes that are not saved. Save them before %s?",
        file.empty() ? "This level" : CCLabelHelper::Showable(file).c_str(), doing.c_str());
    asking_ = true;
    // The buttons are numbered in the order given. SAVE opens the naming field and leaves the
    // action in afterSave_, which the panel's naming handler runs once the file is written.
    // DISCARD runs it straight away, and CANCEL does neither.
    eng::Runtime::Inst().GetDialogs().Show("UNSAVED CHANGES", message, {"SAVE", "DISCARD", "CANCEL"},
                                           [this, proceed](int button) {
                                               asking_ = false;
                                               if (button == 0) {
                                                   // Saved, the way out goes on; the field closed without a
                                                   // save, it does not.
                                                   afterSave_ = proceed;
                                                   CloseAlert();
                                                   panel_->ButSaveLevelClick(nullptr);
                                               } else if (button == 1) {
                                                   proceed();
                                               }
                                           });
}

bool LevelEditorLayer::OnQuitRequested() {
    // True lets the program quit now. With unsaved changes the answer is false, because the dialog
    // is answered after this call has returned; when the designer chooses to go on, the action
    // asks the runtime to quit.
    if (!HasUnsavedChanges()) return true;
    if (asking_) return false;
    // The question stands alone: an open field or list closes, saving nothing.
    if (panel_) panel_->Close();
    StopStepping();
    AskToKeepWork("quitting", [] { eng::Runtime::Inst().Quit(); });
    return false;
}

// --- the readouts ---

void LevelEditorLayer::UpdateSolverLine() {
    const LevelInfo* level = level_.get();
    if (!level || !solverLabel_ || generating_) return;
    // Callers may call this after any change, real or not: the same grids and sizes keep the
    // answer or the search they already have. Setting checkedLevel_ to nothing forces a new check.
    if (checkedLevel_ && SameLevel(*checkedLevel_, *level)) return;
    checkedLevel_ = *level;
    // The old solution belongs to other grids. Emptying it also hides SOLUTION, as ShowSolverLine
    // shows that item just while there are moves.
    solution_.clear();
    ShowStars(std::nullopt);

    // A direct check of the level comes before the search. When it finds a problem, the search
    // still running for the former level is cancelled, so that its answer cannot replace the
    // reason shown here.
    const std::vector<std::string> problems =
        FindPlayProblems(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize);
    ShowProblems(problems);
    if (!problems.empty()) {
        solver_->Cancel();
        eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", problems.front()}});
        ShowSolverLine("NOT SOLVABLE: " + problems.front(), kNotSolvable);
        return;
    }
    eng::Trace::Emit("editor_solver", {{"result", "searching"}});
    ShowSolverLine("SEARCHING", kPlain);
    solver_->Start(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize, SolverBudget(),
                   [this](const SolveResult& result) { OnSolverAnswer(result); });
}

void LevelEditorLayer::OnSolverAnswer(const SolveResult& result) {
    switch (result.status) {
        case SolveStatus::Solved: {
            const int moves = static_cast<int>(result.moves.size());
            // Stored before the line is shown, because ShowSolverLine looks at the moves to decide
            // whether SOLUTION appears.
            solution_ = result.moves;
            eng::Trace::Emit("editor_solver", {{"result", "solvable"}, {"moves", moves}});
            ShowSolverLine(StringHelper::format("SOLVABLE IN %d %s", moves, moves == 1 ? "MOVE" : "MOVES"),
                           kSolvable);
            ShowStars(moves);
            return;
        }
        case SolveStatus::Unsolvable: {
            const char* reason = kNoWayToTheTarget;
            eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", reason}});
            ShowSolverLine(std::string("NOT SOLVABLE: ") + reason, kNotSolvable);
            ShowProblems({reason});
            return;
        }
        // The search reached its bound, which proves nothing about the level. The line therefore
        // stays plain, with no problem listed and no stars, since there is no number of moves to
        // count from.
        case SolveStatus::Unknown:
            eng::Trace::Emit("editor_solver",
                             {{"result", "unknown"}, {"positions", static_cast<long long>(result.stored)}});
            ShowSolverLine("NOT KNOWN: no answer within " + Thousands(kSolverMaxStates) + " positions",
                           kPlain);
            return;
        case SolveStatus::Refused:
            eng::Trace::Emit("editor_solver", {{"result", "unsolvable"}, {"reason", result.reason}});
            ShowSolverLine("NOT SOLVABLE: " + result.reason, kNotSolvable);
            ShowProblems({result.reason});
            return;
    }
}

void LevelEditorLayer::ShowSolverLine(const std::string& text, const eng::Color3& colour) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    solverLabel_->SetText(text);
    solverLabel_->SetColor(colour);
    // A long reason is made smaller rather than run under BACK or the colour column.
    solverLabel_->SetScale(1.0f);
    // Measured at scale 1. In a window 1000 wide the room is 740: a text 800 wide takes 640 at the
    // usual 0.8 and keeps that scale, while one 1000 wide would take 800 and gets 0.74 instead.
    const float natural = solverLabel_->ContentSize().width;
    const float room = (kSolverLineRight - kSolverLineLeft) * window.width;
    solverLabel_->SetScale(natural * kSolverLineScale > room ? room / natural : kSolverLineScale);
    if (solutionMenu_) solutionItem_->SetVisible(!solution_.empty() && !stepping_);
}

void LevelEditorLayer::ShowProblems(const std::vector<std::string>& problems) {
    if (!problemsLabel_) return;
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Lists the first problems and counts the rest: six of them read "6 PROBLEMS:", four lines and
    // "... and 2 more". An empty list clears the label.
    std::string text;
    if (!problems.empty())
        text = problems.size() == 1 ? "THE PROBLEM:"
                                    : StringHelper::format("%d PROBLEMS:", static_cast<int>(problems.size()));
    for (std::size_t i = 0; i < problems.size() && i < static_cast<std::size_t>(kProblemsShown); ++i)
        text += "\n- " + problems[i];
    if (problems.size() > static_cast<std::size_t>(kProblemsShown))
        text += StringHelper::format("\n... and %d more", static_cast<int>(problems.size()) - kProblemsShown);
    // Each line broken to the corner's width, so that none reaches the board.
    std::string fitted;
    std::size_t at = 0;
    // Goes line by line, with `at` moving past each break; after the last line it stands one past
    // the end and the loop stops. An empty text would otherwise pass once, hence the second
    // condition. The label itself does the fitting, and its result is read back from it.
    while (at <= text.size() && !text.empty()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        CCLabelHelper::FitText(problemsLabel_, text.substr(at, end - at), kReadoutWidth * window.width,
                               kReadoutScale, 100);
        fitted += (fitted.empty() ? "" : "\n") + problemsLabel_->Text();
        at = end + 1;
    }
    // The label was used for measuring, so its scale and its whole text are set again at the end.
    problemsLabel_->SetScale(kReadoutScale);
    problemsLabel_->SetText(fitted);
}

void LevelEditorLayer::ShowStars(std::optional<int> par) {
    if (!starsLabel_) return;
    if (!par) {
        starsLabel_->SetText("");
        return;
    }
    // The stars of a win at each number of moves, as the game gives them.
    int three = *par, two = -1;
    // Tries the numbers of moves one after another and keeps the last that earns three stars and
    // the last that earns two. If three were given up to 12 and two up to 18, the line would name
    // those two numbers. It stops at the first count below two stars, or at par * 4 + 10, which is
    // 50 for a par of 10. The part about two stars is left out when no count beyond the three-star
    // ones earns them.
    for (int moves = *par; moves <= *par * 4 + 10; ++moves) {
        const int stars = StarsForWin(moves, *par, false);
        if (stars == 3) three = moves;
        if (stars == 2) two = moves;
        if (stars < 2) break;
    }
    std::string text = StringHelper::format("PAR %d: 3 STARS UP TO %d MOVES", *par, three);
    if (two > three) text += StringHelper::format(", 2 UP TO %d", two);
    text += ", 1 BEYOND";
    starsLabel_->SetText(text);
}

void LevelEditorLayer::Update(float) {
    UpdateCellReadout();
}

void LevelEditorLayer::UpdateCellReadout() {
    if (!cellLabel_ || !board_) return;
    std::string text;
    eng::Vec2 pointer;
    if (eng::Runtime::Inst().PointerLocation(pointer)) {
        if (BoxIsometric* box = board_->GetBoxByTouchPointThroughProjection(pointer)) {
            const IntPoint cell = box->GetGridPosition();
            // Asks the board for its level instead of using level_, because the board shows a copy
            // while the solution is stepped. The readout thus names what is seen.
            const LevelInfo* shown = board_->GetLevelInfo().get();
            const LevelArray3D* grid = shown ? shown->GetWorkingGrid() : nullptr;
            std::string gems;
            int count = 0;
            // Goes from the lowest layer up, so the colours are listed in the order in which the
            // gems are stacked. Gaps are skipped without a mark.
            for (int l = 0; grid && l < grid->LayerCount(); ++l) {
                const int value = grid->Get(l, cell.x, cell.y);
                if (value == 0) continue;
                gems += (gems.empty() ? "" : ", ") + std::string(GemColourName(value));
                ++count;
            }
            text = StringHelper::format("CELL (%d, %d): ", cell.x, cell.y) +
                   (count == 0 ? std::string("empty") : gems);
        }
    }
    // Runs at each update, so the label is set again just when the text differs from the last one
    // shown.
    if (text == cellShown_) return;
    cellShown_ = text;
    cellLabel_->SetText(text);
}

// --- the solution, stepped ---

void LevelEditorLayer::ButSolutionClick(eng::MenuItem*) {
    // Tested before ControlsAct, which refuses while the solution is stepped: DONE comes through
    // here to end exactly that state.
    if (stepping_) {
        StopStepping();
        return;
    }
    if (!ControlsAct() || solution_.empty() || mode_ == kAlertMode) return;
    StartStepping();
}

void LevelEditorLayer::ButStepClick(eng::MenuItem* sender) {
    if (!stepping_ || !sender) return;
    // The step is the number of moves already made. For a solution of 5 moves it runs from 0, the
    // start, to 5, the solved board.
    step_ = Math::Clamp(step_ + sender->Tag(), 0, static_cast<int>(solution_.size()));
    ShowStep();
}

void LevelEditorLayer::StartStepping() {
    // From here ControlsAct refuses, so neither the level nor solution_ can be changed by an edit
    // while the moves are being shown. The marks are made before ShowStep, which uses them without
    // a test.
    stepping_ = true;
    step_ = 0;
    stepMarks_ = std::make_unique<HintMarks>();
    solutionItem_->SetVisible(false);
    for (eng::MenuLabel* item : stepItems_) item->SetVisible(true);
    stepLabel_->SetVisible(true);
    solverLabel_->SetVisible(false);
    ShowStep();
}

void LevelEditorLayer::ShowStep() {
    // The board shows a copy: the start with the first `step_` moves made.
    MemoryManagement::shared_ptr<LevelInfo> shown(new LevelInfo(*level_));
    // Replays the moves from the start each time, so going back needs no reverse of a move. The
    // changes go into the copy, and the level, its history and its saved state do not notice the
    // stepping.
    for (int i = 0; i < step_; ++i)
        ApplyMove(shown->startGrid, shown->maxLayerCount, solution_[static_cast<size_t>(i)]);
    shown->workingGrid = LevelInfo::WorkingGrid::Start;
    // The marks point at a gem of the board, so they are taken away before the board gets another
    // level and are shown again once its gems are made anew.
    stepMarks_->Hide();
    stepLevel_ = shown;
    board_->SetLevelInfo(stepLevel_);
    ResetWithSameRotation(true);
    const int total = static_cast<int>(solution_.size());
    // Marks the move that comes next, not the one just made. With 5 moves, step 0 marks the first
    // and reads "MOVE 1 OF 5", while step 5 has none left to mark and reads "SOLVED IN 5".
    if (step_ < total) stepMarks_->Show(board_, solution_[static_cast<size_t>(step_)]);
    stepLabel_->SetText(step_ < total ? StringHelper::format("MOVE %d OF %d", step_ + 1, total)
                                      : StringHelper::format("SOLVED IN %d", total));
    SetAvailable(stepItems_[0], step_ > 0);
    SetAvailable(stepItems_[1], step_ < total);
    cellShown_.clear();
}

void LevelEditorLayer::StopStepping() {
    if (stepMarks_) stepMarks_->Hide();
    stepMarks_.reset();
    for (eng::MenuLabel* item : stepItems_) item->SetVisible(false);
    if (stepLabel_) stepLabel_->SetVisible(false);
    if (solverLabel_) solverLabel_->SetVisible(true);
    // May be called when nothing is being stepped, as a load, a quit request and leaving the
    // screen do. In that case the board already shows its own level and is not reset.
    if (!stepping_) {
        if (solutionItem_) solutionItem_->SetVisible(!solution_.empty());
        return;
    }
    stepping_ = false;
    stepLevel_ = MemoryManagement::shared_ptr<LevelInfo>();
    // The board goes back to the shared level and is then reset, so that edits written through
    // level_ show again.
    board_->SetLevelInfo(level_);
    ResetWithSameRotation(true);
    solutionItem_->SetVisible(!solution_.empty());
    cellShown_.clear();
}

// --- leaving ---

void LevelEditorLayer::ButPlayClick(eng::MenuItem*) {
    if (mode_ == kAlertMode || !level_ || !ControlsAct()) return;
    // An empty start gets a message of its own that says what to do, before the general check that
    // names the first problem.
    if (level_->startGrid.IsEmpty()) {
        panel_->ShowMessage("NOTHING TO PLAY: PREPARE A SHUFFLE FIRST");
        return;
    }
    // What the live line and `varnoth --level` would not play, PLAY does not open.
    const std::vector<std::string> problems =
        FindPlayProblems(level_->startGrid, level_->targetGrid, level_->maxLayerCount, level_->sideSize);
    if (!problems.empty()) {
        panel_->ShowMessage("CANNOT PLAY: " + problems.front());
        return;
    }
    // PLAY does not ask about unsaved changes, because the session carries the work, its history
    // and its saved state into the new editor made on the way back.
    const Session session = GetSession();
    // A copy, so that what happens in play does not reach the level in the session.
    MemoryManagement::shared_ptr<LevelInfo> played(new LevelInfo(session.document.level));
    played->levelIndex = -1;  // not one of the game's levels
    // The scene changes in an action a moment later and not inside the click. The lambda holds the
    // session and the level by value and not this layer, which goes away with its scene while the
    // way back is still needed.
    RunAction(CCCallLambda::Create(kBackDelay, [session, played] {
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelGameplayLayer::GetScene(
            played,
            ZorbelGameplayLayer::ReturnScene([session] { return LevelEditorLayer::GetScene(session); })));
    }));
}

void LevelEditorLayer::ButBackClick(eng::MenuItem*) {
    if (!ControlsAct()) return;
    // The scene is replaced once the designer has saved or discarded the changes, or at once when
    // there are none. CANCEL, or a naming field closed without a save, leaves the editor open.
    AskToKeepWork("going back", [this] {
        RunAction(CCCallLambda::Create(kBackDelay, [] {
            SceneManager::Inst()->ReplaceSceneWithNoTransition(ZorbelSelectLevelLayer::GetScene());
        }));
    });
}
