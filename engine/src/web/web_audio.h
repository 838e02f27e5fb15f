// Sound in the browser: the AudioDevice on Web Audio. The page's script keeps the audio
// context and the decoded sounds (the browser decodes the Ogg files itself); this class
// hands it each request. Files are fetched when first played, never before, so the
// first frame waits for no sound. Browsers start sound only after a user's gesture: an
// effect asked for before then is not heard, and the music asked for starts at the first
// touch, click or key.
// Depends on audio.h and the page's script (web/site/varnoth-page.js).
#pragma once

#include <string>

#include "eng/audio.h"

namespace eng::web {

class WebAudio : public AudioDevice {
public:
    void PlayMusic(const std::string& path, bool loop) override;
    void StopMusic(bool release) override;
    void SetMusicVolume(float volume) override;
    void PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void StopEffect(int id) override;
    void SetEffectsVolume(float volume) override;
    // A hidden page makes no sound; it picks up where it was when shown again.
    void Suspend(bool suspended);
};

}  // namespace eng::web
