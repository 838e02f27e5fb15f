#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen {

namespace {

constexpr int kRate = 44100;

Pcm Silence(double seconds, int channels = 1) {
    Pcm pcm;
    pcm.rate = kRate;
    pcm.channels = channels;
    pcm.samples.assign(static_cast<size_t>(seconds * kRate) * channels, 0.0f);
    return pcm;
}

// Adds `voice(t)` for t from 0 to `length` seconds starting at `start`; with `wrap` the
// part that runs past the end continues at the start (for loops).
template <typename Voice>
void Add(Pcm& pcm, double start, double length, double panLeft, Voice voice, bool wrap = false) {
    const size_t frames = pcm.Frames();
    const size_t first = static_cast<size_t>(start * pcm.rate);
    const size_t count = static_cast<size_t>(length * pcm.rate);
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        const float v = static_cast<float>(voice(static_cast<double>(i) / pcm.rate));
        if (pcm.channels == 1) {
            pcm.samples[at] += v;
        } else {
            pcm.samples[at * 2] += static_cast<float>(v * panLeft);
            pcm.samples[at * 2 + 1] += static_cast<float>(v * (1 - panLeft));
        }
    }
}

// A soft FM bell: the modulation fades faster than the tone, so it starts bright and
// settles into a pure sine.
auto Bell(double hz, double decay, double ratio, double index) {
    return [=](double t) {
        const double env = Pluck(t, 0.004, decay);
        const double mod = index * std::exp(-t / (decay * 0.35)) * Sine(hz * ratio * t);
        return env * Sine(hz * t + mod / (2 * M_PI));
    };
}

// A glassy mallet: fundamental with a quickly dying fourth and tenth partial.
auto Mallet(double hz, double decay, double brightness) {
    return [=](double t) {
        const double env = Pluck(t, 0.002, decay);
        return env * (Sine(hz * t) + brightness * 0.35 * std::exp(-t / (decay * 0.3)) * Sine(hz * 3.98 * t) +
                      brightness * 0.08 * std::exp(-t / (decay * 0.12)) * Sine(hz * 10.1 * t));
    };
}

// A soft knock of wood or stone: the pitch falls a little in the first moments.
auto Knock(double hz, double decay, uint32_t seed) {
    return [=](double t) mutable {
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((seed >> 9) / 4194304.0 - 1.0) * std::exp(-t / 0.006) * 0.25;
        const double env = Pluck(t, 0.0015, decay);
        const double phase = hz * (t + 0.45 * 0.012 * (1 - std::exp(-t / 0.012)));
        return env * (Sine(phase) + 0.3 * Sine(phase * 2.71) * std::exp(-t / (decay * 0.4))) + noise;
    };
}

Pcm Finish(Pcm pcm, double peak) {
    FadeEnds(pcm, 0.004);
    Normalise(pcm, peak);
    return pcm;
}

Pcm GreenPinkCerulean(int variant) {
    // Five notes of a pentatonic scale; the second is also the button click, so all stay
    // short and light.
    static const double notes[] = {81, 83, 86, 88, 90};
    Pcm pcm = Silence(0.32);
    const double hz = MidiToHz(notes[variant - 1]);
    Add(pcm, 0, 0.32, 0.5, Mallet(hz, 0.075 + 0.006 * variant, 0.8 + 0.05 * variant));
    return Finish(pcm, 0.42);
}

Pcm BlueOrange(int variant) {
    static const double notes[] = {62, 64, 67};
    Pcm pcm = Silence(0.3);
    Add(pcm, 0, 0.3, 0.5, Knock(MidiToHz(notes[variant - 1]), 0.07, 977u * variant));
    return Finish(pcm, 0.45);
}

Pcm Yellow() {
    // Three quick high sparkles.
    Pcm pcm = Silence(0.42);
    const double notes[] = {93, 97, 100};
    for (int i = 0; i < 3; ++i) Add(pcm, i * 0.035, 0.35, 0.5, Bell(MidiToHz(notes[i]), 0.07, 2.0, 0.8));
    return Finish(pcm, 0.38);
}

Pcm White() {
    // A small crystal bowl: partials that are not harmonics, with a slow shimmer.
    Pcm pcm = Silence(0.7);
    const double hz = MidiToHz(81);
    Add(pcm, 0, 0.7, 0.5, [=](double t) {
        const double shimmer = 1 + 0.004 * Sine(5.5 * t);
        return Pluck(t, 0.003, 0.22) *
               (Sine(hz * shimmer * t) + 0.45 * Sine(hz * 2.76 * t) * std::exp(-t / 0.1) +
                0.2 * Sine(hz * 5.4 * t) * std::exp(-t / 0.05));
    });
    Reverb(pcm, 0.25, 0.6, false);
    return Finish(pcm, 0.4);
}

Pcm GemSelect() {
    Pcm pcm = Silence(0.3);
    Add(pcm, 0, 0.25, 0.5, Bell(MidiToHz(88), 0.05, 2.0, 1.0));
    Add(pcm, 0.045, 0.25, 0.5, Bell(MidiToHz(95), 0.06, 2.0, 0.8));
    return Finish(pcm, 0.35);
}

Pcm Denied() {
    // Two muted low notes going down: "no" without a buzzer.
    Pcm pcm = Silence(0.38);
    auto tone = [](double hz) {
        return [=](double t) {
            const double fall = hz * (t - 0.35 * 0.04 * (1 - std::exp(-t / 0.04)));
            return Pluck(t, 0.006, 0.06) * (Sine(fall) + 0.25 * Sine(fall * 2));
        };
    };
    Add(pcm, 0, 0.2, 0.5, tone(MidiToHz(57)));
    Add(pcm, 0.12, 0.26, 0.5, tone(MidiToHz(53)));
    return Finish(pcm, 0.45);
}

Pcm Win() {
    Pcm pcm = Silence(2.4);
    const double notes[] = {74, 78, 81, 86, 90};
    for (int i = 0; i < 5; ++i)
        Add(pcm, i * 0.09, 2.0, 0.5, Bell(MidiToHz(notes[i]), 0.45 + 0.1 * i, 2.0, 1.2));
    for (double n : {62.0, 66.0, 69.0})
        Add(pcm, 0.36, 2.0, 0.5,
            [=](double t) { return 0.25 * Pluck(t, 0.15, 0.6) * Sine(MidiToHz(n) * t); });
    Reverb(pcm, 0.3, 1.2, false);
    return Finish(pcm, 0.45);
}

// A star arriving on the level-complete panel: a bright chime, each star a step higher
// than the one before, so that three read as a little rising phrase.
Pcm Star(int star) {
    static const double notes[] = {79, 83, 86};
    Pcm pcm = Silence(0.7);
    const double hz = MidiToHz(notes[star - 1]);
    Add(pcm, 0, 0.6, 0.5, Bell(hz, 0.16 + 0.04 * star, 2.0, 1.4));
    Add(pcm, 0.03, 0.5, 0.5, Bell(hz * 2, 0.1, 3.0, 0.6));
    Reverb(pcm, 0.2, 0.5, false);
    return Finish(pcm, 0.4);
}

// A star the win did not earn: a soft, low tap as its dark outline arrives.
Pcm StarMissed() {
    Pcm pcm = Silence(0.25);
    Add(pcm, 0, 0.25, 0.5, Knock(MidiToHz(60), 0.05, 4242u));
    return Finish(pcm, 0.3);
}

}  // namespace

Pcm MakeMusic() {
    // Twelve bars in D major, 72 beats a minute: a soft pad, a round bass and a bell
    // that wanders over the pentatonic scale. Every note that rings past the end is
    // folded back to the start, and the reverb runs over the loop, so it repeats seamlessly.
    const double beat = 60.0 / 72.0, bar = beat * 4;
    Pcm pcm = Silence(kMusicSeconds, 2);
    struct Chord {
        int bass;
        int pad[4];
    };
    const Chord dmaj9{50, {57, 61, 64, 66}}, bm9{47, {57, 61, 62, 66}}, gmaj7{43, {59, 62, 66, 69}},
        em9{40, {55, 59, 62, 66}}, a7sus{45, {57, 62, 64, 67}}, a7{45, {57, 61, 64, 67}};
    const Chord bars[12] = {dmaj9, dmaj9, bm9, bm9, gmaj7, gmaj7, em9, a7sus, dmaj9, bm9, gmaj7, a7};
    const int scale[] = {74, 76, 78, 81, 83, 86, 88, 90};  // D E F# A B D E F#

    uint32_t seed = 7u;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    int step = 3;
    for (int b = 0; b < 12; ++b) {
        const Chord& chord = bars[b];
        const double start = b * bar;
        for (int i = 0; i < 4; ++i) {
            const double hz = MidiToHz(chord.pad[i]);
            const double pan = 0.3 + 0.13 * i;
            Add(
                pcm, start, bar + 2.2, pan,
                [=](double t) {
                    const double attack = std::min(1.0, t / 1.1);
                    const double release = t < bar ? 1.0 : std::exp(-(t - bar) / 0.7);
                    const double swell = 0.85 + 0.15 * Sine(0.23 * t + i * 0.25);
                    return 0.05 * attack * release * swell *
                           (Sine(hz * 0.997 * t) + Sine(hz * 1.003 * t) + 0.3 * Sine(hz * 2 * t));
                },
                true);
        }
        const double bassHz = MidiToHz(chord.bass);
        for (double at : {0.0, 2.5 * beat}) {
            Add(
                pcm, start + at, 2.6, 0.5,
                [=](double t) {
                    return 0.2 * Pluck(t, 0.02, 0.9) * (Sine(bassHz * t) + 0.25 * Sine(bassHz * 2 * t));
                },
                true);
        }
        // Bell line: about five eighth notes a bar, moving by small steps.
        for (int e = 0; e < 8; ++e) {
            if (e != 0 && random() < 0.4) continue;
            step = std::clamp(step + static_cast<int>(random() * 5) - 2, 0, 7);
            const double hz = MidiToHz(scale[step]);
            const double velocity = 0.1 + 0.05 * random() + (e == 0 ? 0.03 : 0);
            const double pan = 0.35 + 0.3 * random();
            Add(
                pcm, start + e * beat / 2, 2.4, pan,
                [=](double t) { return velocity * Bell(hz, 0.55, 2.0, 0.9)(t); }, true);
        }
    }
    Reverb(pcm, 0.35, 2.2, true);
    Normalise(pcm, 0.5);
    return pcm;
}

std::vector<SoundAsset> MakeSounds() {
    std::vector<SoundAsset> sounds;
    sounds.push_back({"sound/music.ogg", MakeMusic(), 0.3f});
    sounds.push_back({"sound/gem_select.ogg", GemSelect(), 0.4f});
    sounds.push_back({"sound/denied.ogg", Denied(), 0.4f});
    sounds.push_back({"sound/win.ogg", Win(), 0.4f});
    for (int star = 1; star <= 3; ++star)
        sounds.push_back({"sound/star_" + std::to_string(star) + ".ogg", Star(star), 0.4f});
    sounds.push_back({"sound/star_missed.ogg", StarMissed(), 0.4f});
    for (int v = 1; v <= 5; ++v)
        sounds.push_back(
            {"sound/gem_move/green_pink_cerulean/" + std::to_string(v) + ".ogg", GreenPinkCerulean(v), 0.4f});
    for (int v = 1; v <= 3; ++v)
        sounds.push_back({"sound/gem_move/blue_orange/" + std::to_string(v) + ".ogg", BlueOrange(v), 0.4f});
    sounds.push_back({"sound/gem_move/yellow.ogg", Yellow(), 0.4f});
    sounds.push_back({"sound/gem_move/white.ogg", White(), 0.4f});
    return sounds;
}

}  // namespace assetgen
