// Sound building blocks: sample buffers, a few synthesis helpers (sine table, envelopes,
// a small reverb), Ogg Vorbis encoding with a fixed stream serial (so a sound always
// encodes to the same bytes) and decoding back for checks.
// Depends on libvorbis, libvorbisenc, libvorbisfile and libogg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Pcm {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const { return rate ? static_cast<double>(Frames()) / rate : 0; }
};

double MidiToHz(double note);
float Sine(double phase);  // phase in turns (1.0 = one period), from a table

// Attack in seconds, then an exponential fall with the given time constant.
double Pluck(double t, double attack, double decay);

// Scales the buffer so that its loudest sample is `peak`.
void Normalise(Pcm& pcm, double peak);
// Short fades at both ends so that a one-shot sound never starts or stops with a click.
void FadeEnds(Pcm& pcm, double seconds);

// A small stereo-capable reverb (parallel combs into all-passes). With `loop` the input
// is treated as endlessly repeating, so the tail of its end rings on into its start.
void Reverb(Pcm& pcm, double wet, double roomSeconds, bool loop);

bool EncodeVorbis(const Pcm& pcm, uint32_t serial, float quality, std::string& bytes, std::string& error);
bool DecodeVorbis(const std::string& bytes, Pcm& pcm, std::string& error);

// A stream serial derived from a name: fixed per file, different between files.
uint32_t SerialFor(const std::string& name);

}  // namespace assetgen
