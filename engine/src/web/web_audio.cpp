/*
 * Turns each request into one js_audio call: a method name, a path and five numbers whose meaning
 * depends on the method. Flags travel as 1 or 0, unused slots as 0, and a null path as an empty
 * string. Nothing comes back, so a missing script object or method goes unreported.
 */
#include "web_audio.h"

#include <emscripten.h>

namespace eng::web {
namespace {

// JavaScript, not C++:
// clang-format off
EM_JS(void, js_audio,
      (const char* method, const char* path, double a, double b, double c, double d, double e), {
          const audio = Module["varnothAudio"];
          const fn = audio && audio[UTF8ToString(method)];
          if (fn) fn.call(audio, path ? UTF8ToString(path) : "", a, b, c, d, e);
      });
// clang-format on

}  // namespace

void WebAudio::PlayMusic(const std::string& path, bool loop) {
    js_audio("playMusic", path.c_str(), loop ? 1 : 0, 0, 0, 0, 0);
}

void WebAudio::StopMusic(bool release) {
    js_audio("stopMusic", nullptr, release ? 1 : 0, 0, 0, 0, 0);
}

void WebAudio::SetMusicVolume(float volume) {
    js_audio("setMusicVolume", nullptr, volume, 0, 0, 0, 0);
}

// The script receives the numbers by position: id 7, looped, pitch 1, pan 0, gain 0.5 arrives as
// 7, 1, 1, 0, 0.5.
void WebAudio::PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) {
    js_audio("playEffect", path.c_str(), id, loop ? 1 : 0, pitch, pan, gain);
}

void WebAudio::StopEffect(int id) {
    js_audio("stopEffect", nullptr, id, 0, 0, 0, 0);
}

void WebAudio::SetEffectsVolume(float volume) {
    js_audio("setEffectsVolume", nullptr, volume, 0, 0, 0, 0);
}

void WebAudio::Suspend(bool suspended) {
    js_audio("suspend", nullptr, suspended ? 1 : 0, 0, 0, 0, 0);
}

}  // namespace eng::web
