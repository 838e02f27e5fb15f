#include "eng/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/audio.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/runtime.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "gl_renderer.h"
#include "input.h"
#include "mixer_audio.h"
#include "window.h"

namespace eng {
namespace {

// Plays a script exactly as the headless back end does; its screenshots come to us.
class ScriptPlayer : public HeadlessBackend {
public:
    explicit ScriptPlayer(Backend& owner) : owner_(owner) {}
    bool Screenshot(const std::string& path) override { return owner_.Screenshot(path); }

private:
    Backend& owner_;
};

bool TakesScreenshots(const Script& script) {
    return std::any_of(script.Commands().begin(), script.Commands().end(),
                       [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::Screenshot; });
}

// A frame that took longer than this (a debugger stop, a dragged window) counts as this
// long, so that nothing jumps.
constexpr double kLongestFrame = 0.25;

}  // namespace

struct SdlBackend::Parts {
    explicit Parts(Backend& owner) : script(owner) {}
    sdl::Window window;
    std::unique_ptr<sdl::GlRenderer> renderer;
    sdl::MixerAudio mixer;
    bool audio = false;
    sdl::Input input;
    ScriptPlayer script;
    std::vector<SDL_Event> pending;  // input events waiting for the frame's input step
};

SdlBackend::SdlBackend() : parts_(std::make_unique<Parts>(*this)) {
    parts_->pending.reserve(64);
    parts_->input.SetFullScreenToggle([this] { SetFullScreen(!FullScreen()); });
}

void SdlBackend::ResizeWindow(Size pixels) {
    parts_->window.Resize(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
}

bool SdlBackend::SetFullScreen(bool on) {
    return parts_->window.SetFullScreen(on);
}

bool SdlBackend::FullScreen() const {
    return parts_->window.FullScreen();
}

SdlBackend::~SdlBackend() {
    Shutdown();
}

bool SdlBackend::Init(const SdlOptions& options, std::string* reason) {
    if (Ready()) return true;
    int width = static_cast<int>(options.frame.width), height = static_cast<int>(options.frame.height);
    if (width <= 0 || height <= 0) {
        const std::string why =
            "a window needs a positive size, not " + std::to_string(width) + "x" + std::to_string(height);
        if (reason) {
            *reason = why;
        } else {
            log::Console("SdlBackend: " + why, log::Priority::Error);
        }
        return false;
    }
    // The images the scene already asked for decode while the window and its GL
    // context are made, which takes a good part of the start.
    auto renderer = std::make_unique<sdl::GlRenderer>();
    renderer->DecodeAhead(Textures::Inst().WithoutPixels());
    if (!parts_->window.Open(options, reason)) return false;  // it said why
    if (!renderer->Init()) {
        renderer.reset();
        parts_->window.Close();
        if (reason) *reason = "no OpenGL ES 2.0 renderer";  // the renderer has logged the details
        return false;
    }
    parts_->renderer = std::move(renderer);
    // Game controllers: the pads already plugged in arrive as events at the first frame.
    // Without the subsystem the game is played with the keyboard and the mouse alone.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::Console(std::string("SdlBackend: no game controllers: ") + SDL_GetError());
    // Text input is on by default on the desktop; only an attached text field wants it.
    SDL_StopTextInput();
    textInput_ = false;
    // The audio device opens once the first frame is shown (OpenAudio): it is slow to
    // open on some systems, and the first frame plays no sound.
    parts_->audio = options.audio;
    audioPending_ = options.audio;
    closed_ = false;
    Runtime& runtime = Runtime::Inst();
    UpdateFrameSize(runtime);
    // A window manager that gave another shape than asked for: the screens may have
    // been laid out for the one asked for already, so they show whole, beside bars.
    Size frame = runtime.FrameSize();
    if (std::abs(frame.width * options.frame.height - frame.height * options.frame.width) >
        0.01f * frame.height * options.frame.height)
        runtime.SetScalePolicy(Runtime::ScalePolicy::Fit);
    return true;
}

void SdlBackend::OpenAudio() {
    if (!audioPending_) return;
    audioPending_ = false;
    parts_->mixer.Open();  // without a device it logs and stays silent
    // The audio front hands the open device the volumes and the music already asked for.
    Audio& audio = Audio::Inst();
    if (audio.Device() == &parts_->mixer) audio.SetDevice(&parts_->mixer);
}

void SdlBackend::Shutdown() {
    if (!parts_->renderer && !parts_->window.IsOpen()) return;
    // Nothing may keep pixels or programs of a context that is going away.
    if (Textures::Inst().AttachedRenderer() == parts_->renderer.get())
        Textures::Inst().AttachRenderer(nullptr);
    Programs::Clear();
    parts_->renderer.reset();
    parts_->mixer.Close();
    parts_->input.CloseControllers();
    parts_->window.Close();
    parts_->pending.clear();
    SDL_Quit();
}

bool SdlBackend::Ready() const {
    return parts_->renderer != nullptr;
}

void SdlBackend::SetScript(Script script) {
    keepFrames_ = keepFrames_ || TakesScreenshots(script);
    parts_->script.SetScript(std::move(script));
    scripted_ = true;
    if (!pacedSet_) paced_ = false;
}

void SdlBackend::SetMaxFrames(long frames) {
    maxFrames_ = frames;
    parts_->script.SetMaxFrames(frames);
}

void SdlBackend::SetPaced(bool paced) {
    paced_ = paced;
    pacedSet_ = true;
}

void SdlBackend::SetKeepFrames(bool keep) {
    keepFrames_ = keep;
    if (parts_->renderer) parts_->renderer->SetKeepFrames(keep);
}

long SdlBackend::FramesRun() const {
    return scripted_ ? parts_->script.FramesRun() : framesRun_;
}

const std::string& SdlBackend::VideoDriver() const {
    return parts_->window.Driver();
}

sdl::GlRenderer* SdlBackend::Gl() {
    return parts_->renderer.get();
}

sdl::MixerAudio* SdlBackend::Mixer() {
    return parts_->audio ? &parts_->mixer : nullptr;
}

Renderer* SdlBackend::GetRenderer() {
    return parts_->renderer.get();
}

AudioDevice* SdlBackend::GetAudio() {
    return parts_->audio ? &parts_->mixer : nullptr;
}

void SdlBackend::UpdateFrameSize(Runtime& runtime) {
    int width = 0, height = 0;
    parts_->window.DrawableSize(width, height);
    if (width > 0 && height > 0)
        runtime.SetFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
}

bool SdlBackend::Open(Runtime& runtime) {
    if (!Ready()) {
        log::Console("SdlBackend: Init did not succeed; nothing to run on", log::Priority::Warn);
        return false;
    }
    closed_ = false;
    framesRun_ = 0;
    presented_ = 0;
    parts_->pending.clear();
    parts_->renderer->SetKeepFrames(keepFrames_);
    parts_->window.SetVsync(paced_);
    UpdateFrameSize(runtime);
    if (scripted_) parts_->script.Open(runtime);
    // A field may still be attached from an earlier run.
    SetTextInputActive(runtime.KeyboardTarget() != nullptr);
    // The first frame is due at once, one interval after an imagined one before it.
    lastFrame_ =
        SDL_GetPerformanceCounter() -
        static_cast<uint64_t>(runtime.FrameInterval() * static_cast<double>(SDL_GetPerformanceFrequency()));
    return true;
}

void SdlBackend::Close(Runtime& runtime) {
    if (scripted_) parts_->script.Close(runtime);
    if (textInput_) SetTextInputActive(false);
}

void SdlBackend::PumpEvents(Runtime& runtime) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // The game may first ask about unsaved work and end the run itself.
                if (runtime.RequestQuit()) closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Laid out for the old shape, the screens show whole in the new one,
                    // beside bars, rather than cut at the edges, until the game lays
                    // them out again for it (its frame handlers run before the draw).
                    runtime.SetScalePolicy(Runtime::ScalePolicy::Fit);
                    UpdateFrameSize(runtime);
                }
                if (event.window.event == SDL_WINDOWEVENT_CLOSE && runtime.RequestQuit()) closed_ = true;
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !scripted_)
                    parts_->input.CancelAll(runtime);
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) EnterBackground(true);
                if (event.window.event == SDL_WINDOWEVENT_RESTORED) EnterBackground(false);
                break;
            case SDL_APP_DIDENTERBACKGROUND:
                EnterBackground(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                EnterBackground(false);
                break;
            default:
                // A scripted run hears only its script.
                if (!scripted_ && sdl::Input::IsInput(event)) parts_->pending.push_back(event);
                break;
        }
    }
}

void SdlBackend::SetLifecycleHandlers(std::function<void()> toBackground,
                                      std::function<void()> toForeground) {
    toBackground_ = std::move(toBackground);
    toForeground_ = std::move(toForeground);
}

void SdlBackend::EnterBackground(bool background) {
    // A restore of a window that was maximised, not minimised, is no return from the
    // background; each change is told once.
    if (background == inBackground_) return;
    inBackground_ = background;
    const auto& handler = background ? toBackground_ : toForeground_;
    if (handler) handler();
}

void SdlBackend::WaitForFrame(Runtime& runtime, float& dt) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double interval = runtime.FrameInterval();
    uint64_t now = SDL_GetPerformanceCounter();
    double elapsed = static_cast<double>(now - lastFrame_) / frequency;
    if (elapsed < interval) {
        SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000.0));
        now = SDL_GetPerformanceCounter();
        elapsed = static_cast<double>(now - lastFrame_) / frequency;
    }
    lastFrame_ = now;
    dt = static_cast<float>(std::min(elapsed, kLongestFrame));
}

bool SdlBackend::NextFrame(Runtime& runtime, float& dt) {
    // Events are read here too, so that a run stopped in the background still sees the
    // window close.
    PumpEvents(runtime);
    if (closed_) return false;
    if (scripted_) {
        if (!parts_->script.NextFrame(runtime, dt)) return false;  // fixed dt, the script's end
        if (presented_ > 0) OpenAudio();
        if (paced_) {
            float real = 0.0f;
            WaitForFrame(runtime, real);
        }
        return true;
    }
    if (maxFrames_ >= 0 && framesRun_ >= maxFrames_) return false;
    if (presented_ > 0) OpenAudio();
    ++framesRun_;
    if (paced_) {
        WaitForFrame(runtime, dt);
    } else {
        dt = static_cast<float>(runtime.FrameInterval());
    }
    return true;
}

void SdlBackend::PollInput(Runtime& runtime) {
    PumpEvents(runtime);
    Size window, drawable;
    {
        int w = 0, h = 0;
        parts_->window.WindowSize(w, h);
        window = Size(static_cast<float>(w), static_cast<float>(h));
        parts_->window.DrawableSize(w, h);
        drawable = Size(static_cast<float>(w), static_cast<float>(h));
    }
    for (const SDL_Event& event : parts_->pending) parts_->input.Deliver(event, runtime, window, drawable);
    parts_->pending.clear();
    if (scripted_) parts_->script.PollInput(runtime);
}

void SdlBackend::Present() {
    parts_->window.Swap();
    ++presented_;
}

bool SdlBackend::Screenshot(const std::string& path) {
    bool written = parts_->renderer && parts_->renderer->Screenshot(path);  // the renderer logs why not
    if (!parts_->renderer)
        log::Console("SdlBackend: screenshot " + path + " not written: no renderer", log::Priority::Warn);
    Trace::Emit("screenshot", {{"path", path}, {"written", written}});
    return written;
}

void SdlBackend::SetTextInputActive(bool active) {
    if (!parts_->window.IsOpen()) return;
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
    textInput_ = active;
}

}  // namespace eng
