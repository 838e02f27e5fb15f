/*
 * Builds the panel shown after a win, animates it in and turns button clicks and keys into
 * callbacks or a change of screen. The setters come first, then Init, which reads them once to
 * choose texts and buttons, then PlayEntrance, which needs the finished children. Two clocks run
 * from there: an action fades and scales the whole panel, while Update brings in the stars using
 * starClock_ and starsArrived_. Keys go through Click to onClickAction, the same handler that
 * serves taps, so both act alike.
 */
#include "ZorbelGame/Screens/GameplayWinLayer.h"

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EasingCurves.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/keys.h"
#include "puzzle/Par.h"

namespace {

// The stars straddle the top edge of the banner's panel, the middle one larger.
constexpr float kStarsY = 0.805f;
constexpr float kStarsGap = 64.0f;
constexpr float kStarSize = 50.0f;
constexpr int kStarsZ = 2;  // over the banner and its words

// RETRY and LEVELS stand this far beyond either end of the next-level button, with their
// words under them.
constexpr float kSideButtonGap = 70.0f;
constexpr float kSideButtonScale = 0.8f;
constexpr float kSideCaptionBelow = 60.0f;
constexpr float kSideCaptionScale = 0.45f;
// The line of the win's moves between the banner and the next-level button, and the
// line of what each star needs above the stars.
constexpr float kResultY = 0.556f;
constexpr float kResultScale = 0.45f;
constexpr float kStarNeedsY = 0.88f;
constexpr float kStarNeedsScale = 0.42f;
constexpr float kNewBestGap = 24.0f;
constexpr eng::Color3 kNewBestColour{255, 206, 84};

// The sharing row, as fractions of the width.
struct Share {
    int tag;
    IconType::Type icon;
    float x;
};
// Init and Relayout both read this table; Relayout finds the buttons again by their tags.
const Share kShares[] = {
    {GameplayWinLayer::kFacebookTag, IconType::ShareFacebook, 0.4f},
    {GameplayWinLayer::kTwitterTag, IconType::ShareTwitter, 0.5f},
    {GameplayWinLayer::kEmailTag, IconType::ShareEmail, 0.6f},
};

}  // namespace

// The sharing buttons stand at fractions of the width, so moving them along with the middle is not
// enough. When the width goes from 1000 to 1200 the middle moves by 100, but the button at 0.4 has
// to go from 400 to 480. They are therefore placed after Recentre, which would otherwise shift
// them again.
void GameplayWinLayer::Relayout(float oldWidth) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Everything else stands about the middle.
    ScreenParts::Recentre(this, oldWidth);
    for (const Share& share : kShares)
        if (eng::Node* button = ChildByTag(share.tag))
            button->SetPosition(window.width * share.x, window.height * 0.2f);
    SetContentSize(window);
    SetPosition(window.width / 2, window.height / 2);
}

// The creation reference is given up at the end of the frame, so the caller has to add the panel
// to a parent before then.
GameplayWinLayer* GameplayWinLayer::Create(int32_t levelIndex) {
    auto* layer = new GameplayWinLayer(levelIndex);
    layer->ReleaseAtFrameEnd();
    return layer;
}

void GameplayWinLayer::SetOutsideSequence(const std::string& title, QFunction<void()> back) {
    outside_ = true;
    outsideTitle_ = title;
    backCallback_ = std::move(back);
}

void GameplayWinLayer::Init() {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    ScreenParts::AddLabel(this, "SHARE", {w * 0.5f, h * 0.32f}, 0.7f, eng::TextAlign::Left);

    for (const Share& share : kShares) {
        ScreenParts::AddIconButton(this, this, share.icon, {w * share.x, h * 0.2f},
                                   ScreenParts::kIconButtonScale, share.tag);
    }

    // After the last level there is no next one: back to level selection instead; a
    // level from outside the sequence has none either, and goes back where it came from.
    const bool hasNext = !outside_ && levelIndex_ + 1 < LevelInfo::GetLevelCount();
    // The middle button carries either the next-level tag or the menu tag, never both, and
    // PressKey relies on that. Level indices start at 0: with 20 levels, index 18 still has a next
    // one (19 < 20) and index 19 has none.
    ig_interface::Button* middle = ScreenParts::AddTextureButton(
        this, this, hasNext ? "textures/gui/638x128_next_lvl.png" : "textures/gui/back_menu.png",
        {w * 0.5f, h * 0.45f}, 0.75f, hasNext ? kNextLevelTag : kMenuTag);

    // RETRY to the left of it, LEVELS to the right (the menu button is that already).
    const float reach = middle->GetWidth() * middle->GetNormalScale() * 0.5f + kSideButtonGap;
    struct Side {
        int tag;
        const char* image;
        const char* words;
        float x;
    };
    // The reach is half the drawn width of the middle button plus the gap: 600 wide at scale 0.75
    // gives 225 + 70 = 295 to either side. RETRY is there for every win, LEVELS only when the
    // middle button does not already lead back.
    std::vector<Side> sides{{kRetryTag, "textures/gui/reset.png", "RETRY", w * 0.5f - reach}};
    if (hasNext) sides.push_back({kLevelsTag, "textures/gui/levels.png", "LEVELS", w * 0.5f + reach});
    for (const Side& side : sides) {
        ScreenParts::AddTextureButton(this, this, side.image, {side.x, h * 0.45f}, kSideButtonScale,
                                      side.tag);
        ScreenParts::AddLabel(this, side.words, {side.x, h * 0.45f - kSideCaptionBelow}, kSideCaptionScale);
    }

    eng::Sprite* banner = SpriteHelper::CreateSpriteWithTextureName(this, 0, "textures/gui/lc_1.png");
    if (banner) {
        banner->SetPosition(w * 0.5f, h * 0.71f);
        banner->SetScale(0.75f);
    }
    scoreLabel_ =
        ScreenParts::AddLabel(this,
                              outside_ ? outsideTitle_ + " COMPLETE!"
                                       : StringHelper::format("LEVEL COMPLETE!\nTOTAL SCORE: %d",
                                                              LevelProgress::Inst()->GetTotalScore()),
                              {w * 0.5f, h * 0.7f}, 0.75f, eng::TextAlign::Center, 1);

    starSprites_ =
        ScreenParts::AddStars(this, stars_, {w * 0.5f, h * kStarsY}, kStarsGap, kStarSize, kStarsZ);
    // The resting scales are recorded while the stars still have them: PlayEntrance sets the
    // sprites to 0, and Update multiplies these values back up.
    starScales_.clear();
    for (eng::Sprite* star : starSprites_) starScales_.push_back(star->ScaleX());
    // A stopped clock with every star counted as arrived: a panel that is never given its entrance
    // shows its stars at full size and plays no star sounds.
    starClock_ = -1.0f;
    starsArrived_ = static_cast<int>(starSprites_.size());

    // The win in words: its moves, the par, the hint's cap, and a new best marked apart.
    std::string line = StringHelper::format("MOVES %d", result_.moves);
    if (result_.par) line += StringHelper::format("   PAR %d", *result_.par);
    if (result_.hintUsed) line += "   HINT USED";
    resultLabel_ = ScreenParts::AddLabel(this, line, {w * 0.5f, h * kResultY}, kResultScale);
    newBestLabel_ = nullptr;
    if (result_.newBest) {
        newBestLabel_ = ScreenParts::AddLabel(this, "NEW BEST!", {w * 0.5f, h * kResultY}, kResultScale);
        newBestLabel_->SetColor(kNewBestColour);
        // The two side by side, centred together.
        const float first = resultLabel_->BoundingBox().size.width;
        const float second = newBestLabel_->BoundingBox().size.width;
        // With widths of 200 and 120 the pair takes 200 + 24 + 120 = 344, so it begins 172 left of
        // the middle; the label centres then lie 72 left and 112 right of it. The widths are
        // measured from the built labels because the first line varies with the result.
        const float left = w * 0.5f - (first + kNewBestGap + second) * 0.5f;
        resultLabel_->SetPosition(left + first * 0.5f, h * kResultY);
        newBestLabel_->SetPosition(left + first + kNewBestGap + second * 0.5f, h * kResultY);
    }
    starNeedsLabel_ = nullptr;
    // The limits mean something only once the par is known, and a win with 0 stars was not judged.
    if (result_.par && stars_ > 0) {
        starNeedsLabel_ = ScreenParts::AddLabel(this, StarNeedsText(result_.limits),
                                                {w * 0.5f, h * kStarNeedsY}, kStarNeedsScale);
    }
}

// Goes from the most stars down to one. No value from MostMovesForStars means that the number of
// moves does not matter, which is worded as ANY WIN.
std::string GameplayWinLayer::StarNeedsText(const StarLimits& limits) {
    std::string text;
    for (int stars = kMaxStars; stars >= 1; --stars) {
        const std::optional<int> most = MostMovesForStars(stars, limits);
        if (!text.empty()) text += "   ";
        text += StringHelper::format("%d %s: ", stars, stars == 1 ? "STAR" : "STARS");
        text += most ? StringHelper::format("%d %s", *most, *most == 1 ? "MOVE" : "MOVES")
                     : std::string("ANY WIN");
    }
    return text;
}

void GameplayWinLayer::Update(float dt) {
    if (starClock_ < 0.0f) return;
    starClock_ += dt;
    for (int i = 0; i < static_cast<int>(starSprites_.size()); ++i) {
        const float start = kFirstStarSeconds + kStarGapSeconds * static_cast<float>(i);
        const float t = (starClock_ - start) / kStarPopSeconds;
        if (t < 0.0f) continue;
        // The count moves past a star as soon as it starts, so its sound plays once. After a long
        // frame several stars can start in the same call, each with its own sound. With 2 stars
        // earned, indices 0 and 1 chime and index 2 gets the missed sound.
        if (i >= starsArrived_) {
            starsArrived_ = i + 1;
            const bool earned = i < stars_;
            SoundManager::Inst()->PlaySoundEffect(earned ? "star_" + std::to_string(i + 1) : "star_missed");
        }
        // The curve rises above 1 before it settles; from t = 1 on the factor is exactly 1, so the
        // star ends on its recorded scale.
        const float grown =
            t >= 1.0f ? 1.0f : MorvickGames::EasingCurves::eval(t, MorvickGames::EASING_BACK_OUT);
        starSprites_[static_cast<size_t>(i)]->SetScale(starScales_[static_cast<size_t>(i)] * grown);
    }
    // Stops one gap after the last star has finished growing: for three stars at 0.35 + 0.75 + 0.2
    // = 1.30 s, while the third is full at 1.05 s. By then each star has had its final scale set.
    if (starsArrived_ == static_cast<int>(starSprites_.size()) &&
        starClock_ >=
            kFirstStarSeconds + kStarGapSeconds * static_cast<float>(starSprites_.size()) + kStarPopSeconds) {
        starClock_ = -1.0f;
        UnscheduleUpdate();
    }
}

// Click returns false for a button the panel does not have, so each pair falls through to the one
// that was built. Presses with Ctrl are left to the caller.
bool GameplayWinLayer::PressKey(const eng::KeyPress& press) {
    if (press.ctrl) return false;
    if (press.key == eng::Key::Return || press.key == eng::Key::Space)
        return Click(kNextLevelTag) || Click(kMenuTag);
    if (press.key == eng::Key::R) return Click(kRetryTag);
    if (press.key == eng::Key::Escape) return Click(kLevelsTag) || Click(kMenuTag);
    return false;
}

// Looks among the direct children only and passes over a button that is not registered, so a key
// cannot press what a tap could not. The sound is played here because no touch event comes before
// a key press. Nothing walks the child list after the action, which may change it.
bool GameplayWinLayer::Click(int tag) {
    for (eng::Node* child : Children()) {
        auto* button = dynamic_cast<ig_interface::Button*>(child);
        if (!button || button->Tag() != tag || !button->IsRegistered()) continue;
        SoundManager::Inst()->PlayButtonClick();
        onClickAction(button);
        return true;
    }
    return false;
}

// Call after Init: the fade covers the nodes that exist now, and a node added later would show at
// full opacity at once.
void GameplayWinLayer::PlayEntrance() {
    // Scaled about the middle of the screen: the panel is laid out in window units, so
    // a node the size of the window anchored at its centre scales it in place.
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    SetContentSize(window);
    SetAnchor(eng::Vec2(0.5f, 0.5f));
    SetPosition(window.width / 2, window.height / 2);

    // Opacity is a node's own: every node of the panel fades.
    entranceOpacity_.clear();
    // Walks the whole tree with a stack of its own, noting each built opacity so that the fade
    // ends on it: a node built at 200 has 100 halfway. The list holds plain pointers, so no node
    // of the panel may be removed before the fade has ended and cleared it.
    std::vector<eng::Node*> pending(Children().begin(), Children().end());
    while (!pending.empty()) {
        eng::Node* node = pending.back();
        pending.pop_back();
        entranceOpacity_.emplace_back(node, node->Opacity());
        pending.insert(pending.end(), node->Children().begin(), node->Children().end());
    }
    auto show = [this](float t) {
        // Only the scale takes the eased value, which may pass 1: 1.1 gives 0.8 + 0.2 * 1.1 =
        // 1.02. The opacity follows plain t, because 255 times more than 1 would not fit in a
        // uint8_t.
        const float grown = MorvickGames::EasingCurves::eval(t, MorvickGames::EASING_BACK_OUT);
        SetScale(kEntranceScale + (1.0f - kEntranceScale) * grown);
        for (auto& [node, opacity] : entranceOpacity_) node->SetOpacity(static_cast<uint8_t>(opacity * t));
        if (t >= 1.0f) entranceOpacity_.clear();
    };
    // Applied at once, so the panel is not drawn at full size and opacity before the action's
    // first step.
    show(0.0f);
    RunAction(CCCallLambdaEasingUpdate::Create(kEntranceSeconds, show, 0.0f, 1.0f));

    // The stars wait, then arrive one by one.
    for (eng::Sprite* star : starSprites_) star->SetScale(0.0f);
    starsArrived_ = 0;
    starClock_ = 0.0f;
    // An unjudged win has no stars, so it needs no updates.
    if (!starSprites_.empty()) ScheduleUpdate();
}

// The sound belongs to the press, the action to the click that follows.
void GameplayWinLayer::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
}

void GameplayWinLayer::onClickAction(ig_interface::Button* button) {
    switch (button->Tag()) {
        case kNextLevelTag:
            // Run from an action of the panel a moment later, so a callback that removes the panel
            // does not do so while the button is still handling its click. The back and retry
            // callbacks below are put off in the same way.
            RunAction(CCCallLambda::Create(0.01f, [this] {
                if (nextLevelCallback_) nextLevelCallback_();
            }));
            break;
        case kFacebookTag:
            ScreenParts::ShareOnFacebook();
            break;
        case kTwitterTag:
            ScreenParts::ShareOnTwitter();
            break;
        case kEmailTag:
            ScreenParts::ShareByEmail();
            break;
        case kMenuTag:
            // A level from outside the sequence returns through its caller's callback; the others
            // go to level selection.
            if (outside_) {
                RunAction(CCCallLambda::Create(0.01f, [this] {
                    if (backCallback_) backCallback_();
                }));
                break;
            }
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelSelectLevelLayer::GetScene());
            break;
        case kLevelsTag:
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelSelectLevelLayer::GetScene());
            break;
        case kRetryTag:
            RunAction(CCCallLambda::Create(0.01f, [this] {
                if (retryCallback_) retryCallback_();
            }));
            break;
        default:
            break;
    }
}
