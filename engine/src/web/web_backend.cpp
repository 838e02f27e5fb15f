#include "eng/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "../sdl/gl_renderer.h"
#include "eng/audio.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/runtime.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "page.h"
#include "web_audio.h"

namespace eng {
namespace {

// Plays a script exactly as the headless back end does; its screenshots come to us.
class ScriptPlayer : public HeadlessBackend {
public:
    explicit ScriptPlayer(Backend& owner) : owner_(owner) {}
    bool Screenshot(const std::string& path) override { return owner_.Screenshot(path); }

protected:
    // The solver's answers come in the page's message events, between frames.
    bool WaitBlocks() const override { return false; }

private:
    Backend& owner_;
};

// A frame that took longer than this (a tab in the background, a debugger stop) counts
// as this long, so that nothing jumps.
constexpr double kLongestFrame = 0.25;

// One input event as the browser gave it, waiting for the frame's input step.
struct PendingInput {
    enum class Kind { Touch, Key, Text, Cancel, Pointer } kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 pixel;  // frame pixels, top left origin
    KeyPress key;
    std::string text;
};

// The key of a DOM KeyboardEvent.key that the engine knows.
bool KeyOf(const EmscriptenKeyboardEvent& event, KeyPress& press) {
    const std::string name = event.key;
    Key key = Key::Return;
    if (name == "Enter") {
        key = Key::Return;
    } else if (name == "Escape") {
        key = Key::Escape;
    } else if (name == "Backspace") {
        key = Key::BackSpace;
    } else if (name == " ") {
        key = Key::Space;
    } else if (name == "ArrowUp") {
        key = Key::Up;
    } else if (name == "ArrowDown") {
        key = Key::Down;
    } else if (name == "ArrowLeft") {
        key = Key::Left;
    } else if (name == "ArrowRight") {
        key = Key::Right;
    } else if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        if (!KeyFromLetter(static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))), key))
            return false;
    } else {
        return false;
    }
    press = KeyPress(key, event.ctrlKey != 0, event.shiftKey != 0);
    return true;
}

// A DOM key value names a key ("Enter", "Shift") or is the one character it types
// ("a", "é"): one UTF-8 sequence, as long as its first byte says.
bool IsOneCharacter(const char* key) {
    const std::size_t length = std::strlen(key);
    const auto first = static_cast<unsigned char>(key[0]);
    const std::size_t expected = first < 0x80    ? 1
                                 : first >= 0xF0 ? 4
                                 : first >= 0xE0 ? 3
                                 : first >= 0xC0 ? 2
                                                 : 0;
    return length > 0 && length == expected;
}

}  // namespace

struct WebBackend::Parts {
    explicit Parts(Backend& owner) : script(owner) {}
    WebOptions options;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<sdl::GlRenderer> renderer;
    web::WebAudio audio;
    bool audioOn = false;
    ScriptPlayer script;
    std::vector<PendingInput> pending;
    bool mouseDown = false;
    Vec2 mousePixel;
    struct Finger {
        long identifier;
        int id;
        Vec2 pixel;
    };
    std::vector<Finger> fingers;
    int playing = 0;  // the finger whose touches the game gets (0: none)
    Size css;         // the canvas's CSS size
    Size pixels;      // its drawing buffer
    bool textInput = false;

    Vec2 ToPixel(double cssX, double cssY) const {
        const float sx = css.width > 0 ? pixels.width / css.width : 1.0f;
        const float sy = css.height > 0 ? pixels.height / css.height : 1.0f;
        return Vec2(static_cast<float>(cssX) * sx, static_cast<float>(cssY) * sy);
    }
    int FingerId(long identifier) const {
        for (const Finger& f : fingers)
            if (f.identifier == identifier) return f.id;
        return -1;
    }
    int NewFingerId(long identifier, Vec2 pixel) {
        int id = 1;  // the lowest free id: touch 0 is the mouse
        while (std::any_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; }))
            ++id;
        fingers.push_back({identifier, id, pixel});
        return id;
    }
};

namespace {

WebBackend* Self(void* user) {
    return static_cast<WebBackend*>(user);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    WebBackend::Parts& p = Self(user)->GetParts();
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        const Vec2 pixel = p.ToPixel(t.targetX, t.targetY);
        PendingInput in;
        in.pixel = pixel;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // The first finger down plays; one that lands while another is down only
            // rests on the glass until every finger is up.
            std::erase_if(p.fingers,
                          [&](const auto& f) { return f.identifier == t.identifier; });  // a lost end
            const bool first = p.fingers.empty();
            in.id = p.NewFingerId(t.identifier, pixel);
            if (!first) continue;
            in.phase = TouchPhase::Began;
        } else {
            const int id = p.FingerId(t.identifier);
            if (id < 0) continue;
            const bool playing = id == p.playing;
            in.id = id;
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                in.phase = TouchPhase::Moved;
                for (auto& f : p.fingers)
                    if (f.id == id) f.pixel = pixel;
            } else {
                in.phase = type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended : TouchPhase::Cancelled;
                std::erase_if(p.fingers, [&](const auto& f) { return f.identifier == t.identifier; });
                if (playing) p.playing = 0;
            }
            if (!playing) continue;
        }
        if (in.phase == TouchPhase::Began) p.playing = in.id;
        p.pending.push_back(in);
    }
    web::page::UnlockAudio();  // browsers let sound start only inside a user's gesture
    return EM_TRUE;            // no scrolling, zooming or mouse events made up from it
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    WebBackend::Parts& p = Self(user)->GetParts();
    const Vec2 pixel = p.ToPixel(event->targetX, event->targetY);
    PendingInput in;
    in.id = 0;
    in.pixel = pixel;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (event->button != 0) return EM_FALSE;
            p.mouseDown = true;
            in.phase = TouchPhase::Began;
            web::page::UnlockAudio();
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!p.mouseDown) {
                // With no button down the mouse only points (the editor shows the cell
                // under it); the page keeps the event as it was.
                in.kind = PendingInput::Kind::Pointer;
                p.pending.push_back(in);
                return EM_FALSE;
            }
            in.phase = TouchPhase::Moved;
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (event->button != 0 || !p.mouseDown) return EM_FALSE;
            p.mouseDown = false;
            in.phase = TouchPhase::Ended;
            break;
        default:
            return EM_FALSE;
    }
    p.mousePixel = pixel;
    p.pending.push_back(in);
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* user) {
    WebBackend::Parts& p = Self(user)->GetParts();
    web::page::UnlockAudio();
    KeyPress press;
    const bool known = KeyOf(*event, press);
    // Held down, BackSpace repeats as in any text field and an arrow walks on as a
    // cursor does; every other key acts once.
    const bool repeats = press.key == Key::BackSpace || press.key == Key::Up || press.key == Key::Down ||
                         press.key == Key::Left || press.key == Key::Right;
    if (known && !(event->repeat && !repeats)) {
        PendingInput in;
        in.kind = PendingInput::Kind::Key;
        in.key = press;
        p.pending.push_back(in);
    }
    // A character typed for the attached field. The page's text box, when it has the
    // focus (it brings up a phone's keyboard), hands it over as text from its own input
    // event, which the key must reach; without the box, the key itself is the text.
    const bool character = IsOneCharacter(event->key) && !event->ctrlKey && !event->altKey && !event->metaKey;
    if (p.textInput && character) {
        if (web::page::TextBoxFocused()) return EM_FALSE;
        PendingInput text;
        text.kind = PendingInput::Kind::Text;
        text.text = event->key;
        p.pending.push_back(text);
        return EM_TRUE;
    }
    // The page does nothing of its own with the game's keys (BackSpace: no going back).
    return known ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Self(user)->Resized();
    return EM_FALSE;
}

EM_BOOL OnOrientation(int, const EmscriptenOrientationChangeEvent*, void* user) {
    Self(user)->Resized();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    Self(user)->VisibilityChanged(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    // A finger or button held when the page loses focus never comes up: cancel it.
    WebBackend::Parts& p = Self(user)->GetParts();
    if (p.mouseDown) {
        p.mouseDown = false;
        PendingInput in;
        in.kind = PendingInput::Kind::Cancel;
        in.id = 0;
        in.pixel = p.mousePixel;
        p.pending.push_back(in);
    }
    for (const auto& f : p.fingers) {
        if (f.id != p.playing) continue;
        PendingInput in;
        in.kind = PendingInput::Kind::Cancel;
        in.id = f.id;
        in.pixel = f.pixel;
        p.pending.push_back(in);
    }
    p.fingers.clear();
    p.playing = 0;
    return EM_FALSE;
}

EM_BOOL OnAnimationFrame(double now, void* user) {
    return Self(user)->Frame(now) ? EM_TRUE : EM_FALSE;
}

}  // namespace

WebBackend::WebBackend() : parts_(std::make_unique<Parts>(*this)) {}

WebBackend::~WebBackend() {
    if (parts_->context) {
        if (Textures::Inst().AttachedRenderer() == parts_->renderer.get())
            Textures::Inst().AttachRenderer(nullptr);
        Programs::Clear();
        parts_->renderer.reset();
        emscripten_webgl_destroy_context(parts_->context);
    }
}

bool WebBackend::Init(const WebOptions& options) {
    if (Ready()) return true;
    Parts& p = *parts_;
    p.options = options;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.alpha = options.alpha;
    attributes.depth = options.depth;
    attributes.stencil = options.stencil;
    attributes.antialias = EM_FALSE;  // the renderer draws quads on whole pixels; edges need none
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    const char* canvas = p.options.canvas.c_str();
    p.context = emscripten_webgl_create_context(canvas, &attributes);
    if (p.context <= 0) {
        log::Console("WebBackend: no WebGL on " + p.options.canvas + " (error " + std::to_string(p.context) +
                     ")");
        p.context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(p.context);
    // The page may have made the context already, while the program was arriving: it
    // must be the one asked for here.
    EmscriptenWebGLContextAttributes made;
    emscripten_webgl_get_context_attributes(p.context, &made);
    if (!made.alpha != !attributes.alpha || !made.depth != !attributes.depth ||
        !made.stencil != !attributes.stencil || !made.antialias != !attributes.antialias ||
        !made.premultipliedAlpha != !attributes.premultipliedAlpha ||
        !made.preserveDrawingBuffer != !attributes.preserveDrawingBuffer)
        log::Console("WebBackend: the canvas's WebGL context has other attributes than asked for (alpha " +
                     std::to_string(made.alpha) + ", depth " + std::to_string(made.depth) + ", stencil " +
                     std::to_string(made.stencil) + ", antialias " + std::to_string(made.antialias) + ")");
    Resized();
    // The program compiles in the browser's GL while the game starts; Open waits for it.
    auto renderer = std::make_unique<sdl::GlRenderer>();
    if (!renderer->BeginInit()) {
        emscripten_webgl_destroy_context(p.context);
        p.context = 0;
        return false;
    }
    // The first screen's images, decoded by the browser while the program was arriving.
    renderer->SetImageSource([](const std::string& path, sdl::GlImage& image) {
        if (!web::page::DecodedImage(path, image.width, image.height, image.opaque)) return false;
        image.fill = [path] { return web::page::FillFromDecoded(path); };
        return true;
    });
    p.renderer = std::move(renderer);
    p.audioOn = options.audio;

    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    // Moves and the button's release count wherever the pointer is, as in a window.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
    emscripten_set_orientationchange_callback(this, EM_FALSE, OnOrientation);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnBlur);
    web::page::OnText([this](const std::string& text) {
        if (!parts_->textInput) return;
        PendingInput in;
        in.kind = PendingInput::Kind::Text;
        in.text = text;
        parts_->pending.push_back(in);
    });
    return true;
}

bool WebBackend::Ready() const {
    return parts_->renderer != nullptr;
}

void WebBackend::SetScript(Script script) {
    parts_->script.SetScript(std::move(script));
    scripted_ = true;
}

void WebBackend::SetMaxFrames(long frames) {
    maxFrames_ = frames;
    parts_->script.SetMaxFrames(frames);
}

void WebBackend::SetLifecycleHandlers(std::function<void()> toBackground,
                                      std::function<void()> toForeground) {
    toBackground_ = std::move(toBackground);
    toForeground_ = std::move(toForeground);
}

void WebBackend::SetInputHeld(bool held) {
    inputHeld_ = held;
}

long WebBackend::FramesRun() const {
    return scripted_ ? parts_->script.FramesRun() : framesRun_;
}

sdl::GlRenderer* WebBackend::Gl() {
    return parts_->renderer.get();
}

Vec2 WebBackend::WorldToPage(Vec2 world) const {
    const Runtime& runtime = Runtime::Inst();
    const View view = runtime.CurrentView();
    const Vec2 v = runtime.WorldToView(world);
    const Vec2 pixel(view.offset.x + v.x * view.scale, view.offset.y + v.y * view.scale);
    const Parts& p = *parts_;
    const float sx = p.pixels.width > 0 ? p.css.width / p.pixels.width : 1.0f;
    const float sy = p.pixels.height > 0 ? p.css.height / p.pixels.height : 1.0f;
    return Vec2(pixel.x * sx, pixel.y * sy);
}

Renderer* WebBackend::GetRenderer() {
    return parts_->renderer.get();
}

AudioDevice* WebBackend::GetAudio() {
    return parts_->audioOn ? &parts_->audio : nullptr;
}

void WebBackend::Resized() {
    Parts& p = *parts_;
    double cssWidth = 0, cssHeight = 0;
    const char* canvas = p.options.canvas.c_str();
    emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    const bool first = p.pixels.width == 0;
    const bool changed =
        width != static_cast<int>(p.pixels.width) || height != static_cast<int>(p.pixels.height);
    p.css = Size(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
    if (!changed) return;
    emscripten_set_canvas_element_size(canvas, width, height);
    p.pixels = Size(static_cast<float>(width), static_cast<float>(height));
    Runtime& runtime = Runtime::Inst();
    // Laid out for the old shape, the screens show whole in the new one, beside bars,
    // rather than cut at the edges, until the game lays them out again for it.
    if (!first) runtime.SetScalePolicy(Runtime::ScalePolicy::Fit);
    runtime.SetFrameSize(p.pixels);
    Trace::Emit("resize", {{"width", width}, {"height", height}, {"ratio", ratio}});
}

void WebBackend::VisibilityChanged(bool hidden) {
    if (hidden == inBackground_) return;
    inBackground_ = hidden;
    parts_->audio.Suspend(hidden);
    const auto& handler = hidden ? toBackground_ : toForeground_;
    if (handler) handler();
}

bool WebBackend::Open(Runtime& runtime) {
    if (!Ready()) {
        log::Console("WebBackend: Init did not succeed; nothing to run on");
        return false;
    }
    if (!parts_->renderer->FinishInit()) {
        log::Console("WebBackend: the renderer did not start; nothing to run on");
        return false;
    }
    framesRun_ = 0;
    lastFrame_ = -1.0;
    parts_->pending.clear();
    // A script's screenshots show the frame the script has just drawn.
    parts_->renderer->SetKeepFrames(scripted_);
    if (scripted_) parts_->script.Open(runtime);
    SetTextInputActive(runtime.KeyboardTarget() != nullptr);
    return true;
}

void WebBackend::Close(Runtime& runtime) {
    if (scripted_) parts_->script.Close(runtime);
    if (parts_->textInput) SetTextInputActive(false);
}

bool WebBackend::NextFrame(Runtime& runtime, float& dt) {
    // The frame's time was set by Frame() from the browser's clock.
    if (scripted_) return parts_->script.NextFrame(runtime, dt);
    if (maxFrames_ >= 0 && framesRun_ >= maxFrames_) return false;
    ++framesRun_;
    const double now = emscripten_get_now();
    double elapsed = lastFrame_ < 0 ? runtime.FrameInterval() : (now - lastFrame_) / 1000.0;
    lastFrame_ = now;
    dt = static_cast<float>(std::clamp(elapsed, 0.0, kLongestFrame));
    return true;
}

void WebBackend::PollInput(Runtime& runtime) {
    Parts& p = *parts_;
    if (scripted_) {
        p.pending.clear();  // a scripted run hears only its script
        p.script.PollInput(runtime);
        return;
    }
    if (inputHeld_) return;
    std::vector<PendingInput> events;
    events.swap(p.pending);
    for (const PendingInput& in : events) {
        switch (in.kind) {
            case PendingInput::Kind::Touch:
                runtime.InjectTouch(in.phase, in.id, runtime.PixelToView(in.pixel));
                break;
            case PendingInput::Kind::Cancel:
                runtime.InjectTouch(TouchPhase::Cancelled, in.id, runtime.PixelToView(in.pixel));
                break;
            case PendingInput::Kind::Key:
                runtime.InjectKey(in.key);
                break;
            case PendingInput::Kind::Text:
                runtime.InjectText(in.text);
                break;
            case PendingInput::Kind::Pointer:
                runtime.InjectPointer(runtime.PixelToView(in.pixel));
                break;
        }
    }
}

void WebBackend::Present() {
    // The browser shows the drawing buffer when the animation frame returns.
    web::page::FramePresented(Runtime::Inst().FrameNumber());
}

bool WebBackend::Screenshot(const std::string& path) {
    bool written = parts_->renderer && parts_->renderer->Screenshot(path);  // the renderer logs why not
    if (written) web::page::ScreenshotWritten(path);
    Trace::Emit("screenshot", {{"path", path}, {"written", written}});
    return written;
}

void WebBackend::SetTextInputActive(bool active) {
    parts_->textInput = active;
    web::page::SetTextBoxActive(active);
}

void WebBackend::RunInBrowser(Runtime& runtime, std::function<void()> ended) {
    ended_ = std::move(ended);
    if (!runtime.Start(*this)) {
        runtime.Finish();
        if (ended_) ended_();
        return;
    }
    // The first frame at once, as on the desktop: the page shows it at its next paint.
    if (!Frame(emscripten_get_now())) return;
    emscripten_request_animation_frame_loop(OnAnimationFrame, this);
}

bool WebBackend::Frame(double) {
    Runtime& runtime = Runtime::Inst();
    if (runtime.Step()) return true;
    runtime.Finish();
    if (ended_) ended_();
    return false;
}

}  // namespace eng
