// The game's sounds, synthesised: a calm looping piece of music and short, soft effects.
// The gem-moved sounds come in families (green/pink/cerulean, blue/orange, yellow,
// white); the files of one family are variations of one sound, the families differ.
// Depends on audio.h.
#pragma once

#include "audio.h"

#include <string>
#include <vector>

namespace assetgen {

struct SoundAsset {
    std::string path;  // below the asset root, e.g. "sound/win.ogg"
    Pcm pcm;
    float quality;  // Vorbis quality, -0.1..1
};

constexpr double kMusicSeconds = 40.0;  // twelve bars at 72 beats a minute

std::vector<SoundAsset> MakeSounds();
Pcm MakeMusic();

}  // namespace assetgen
