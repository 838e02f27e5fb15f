// VarnothApp: the game's entry, the four hooks the platform calls: the graphics
// context to ask for before the surface is made, the launch (the start-up sequence,
// ending with the first screen), going to the background and coming back. Nothing
// else of the game runs before the launch hook.
//
// Start-up, in this order: the games-services wrappers and the rewarded-video network
// are configured; "assets" is appended to the file search paths; the high-resolution
// images flag is set; the virtual screen is sized from the device frame; the engine's
// frame statistics are switched off; the message boxes take the game's look; the frame
// interval is 1/60 s; then SceneManager::RunAtFirst brings up the per-frame services,
// the icons, the progress keeper, the settings and the main menu (without a fade).
// When the progress store cannot be written, when it had to put a damaged file aside,
// or when another copy of the game has it open, a message box says so over the first
// screen.
// The platform's back end is made by the program (the desktop program opens its window
// right after the launch, so that the first screen's images decode while it opens): the
// engine has no separate view object to create here. The launch needs the frame size
// only, which the program sets first.
// Depends on eng/runtime.h, eng/files.h, eng/store.h, CommonProperties, ScreenViewHelper,
// ScreenParts, SceneManager and the game configuration (gamemetadata).
#pragma once

#include "ZorbelGame/Screens/SceneBase.h"

class VarnothApp {
public:
    // The context the game draws into: 8 bits per colour channel and alpha, a 24-bit
    // depth buffer and an 8-bit stencil buffer.
    struct ContextAttributes {
        int redBits = 8;
        int greenBits = 8;
        int blueBits = 8;
        int alphaBits = 8;
        int depthBits = 24;
        int stencilBits = 8;
    };
    static constexpr double kFrameInterval = 0.016666666666666666;
    // The notice shown once at launch when the progress store cannot be written.
    static constexpr const char* kCannotSaveTitle = "PROGRESS CANNOT BE SAVED";
    static constexpr const char* kCannotSaveMessage =
        "The data folder cannot be written.\nYour progress so far is shown,\nbut nothing new will be kept.";
    // Shown once at launch when the progress file was damaged and put aside.
    static constexpr const char* kDamagedTitle = "PROGRESS FILE DAMAGED";
    static constexpr const char* kDamagedMessage =
        "The progress file was damaged.\nIt was put aside, and the game\nstarts again from the beginning.";
    // Shown once at launch when another copy of the game runs on the same data folder.
    static constexpr const char* kSharedTitle = "ANOTHER COPY IS RUNNING";
    static constexpr const char* kSharedMessage =
        "Another copy of the game uses\nthe same data folder. Both keep\nwhat they win; best play in one.";

    static ContextAttributes GetContextAttributes() { return {}; }

    // The start-up sequence; true when it ran. The first screen is the main menu, or
    // the scene `makeFirstScene` makes (the level editor's). Runs once per process: a
    // second call changes nothing and returns false with one log line.
    bool OnLaunch(SceneBase* (*makeFirstScene)() = nullptr);
    // Only the frame loop stops and starts again: the screen, its state, the progress,
    // the settings and the music are left as they are.
    void OnEnterBackground();
    void OnEnterForeground();

    bool Launched() const { return launched_; }

private:
    bool launched_ = false;
};
