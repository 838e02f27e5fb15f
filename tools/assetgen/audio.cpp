/*
 * Generates tones and envelopes, processes buffers of interleaved float samples, and carries them
 * to and from Ogg Vorbis held in memory. The processing functions change the Pcm in place and keep
 * its length, so they can be chained. Encoding feeds the buffer to libvorbis in chunks and
 * collects libogg's pages in a string; decoding runs libvorbisfile over such a string through
 * callbacks that share one read position.
 */
#include "audio.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assetgen {

double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

float Sine(double phase) {
    constexpr int kSize = 8192;
    static const std::vector<float> table = [] {
        // One entry more than kSize, so that interpolating from the last slot can still read
        // table[i + 1].
        std::vector<float> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = static_cast<float>(std::sin(2 * M_PI * i / kSize));
        return t;
    }();
    // The fractional part without std::floor, which is a library call on plain x86-64
    // and was most of the music's synthesis time.
    auto whole = static_cast<int64_t>(phase);
    // The cast rounds towards zero, so a negative phase needs one step down: -0.25 gives whole =
    // -1 and a fraction of 0.75, which is entry 6144.
    if (phase < static_cast<double>(whole)) --whole;
    const double p = (phase - static_cast<double>(whole)) * kSize;
    // A tiny negative phase can round to a fraction of exactly 1.0, making p 8192; the clamp keeps
    // i + 1 inside the table.
    const int i = std::min(static_cast<int>(p), kSize - 1);
    const float f = static_cast<float>(p - i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// Both parts meet at 1 when t equals attack. An attack of 0 divides nothing, because t = 0 already
// falls through to the exponential.
double Pluck(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void Normalise(Pcm& pcm, double peak) {
    float loudest = 0;
    for (float s : pcm.samples) loudest = std::max(loudest, std::abs(s));
    // Silence has no peak to scale, and dividing by it would spoil the buffer.
    if (loudest <= 0) return;
    const float k = static_cast<float>(peak / loudest);
    for (float& s : pcm.samples) s *= k;
}

void FadeEnds(Pcm& pcm, double seconds) {
    const size_t frames = pcm.Frames();
    // At most half the frames, so the two ramps don't overlap in a short sound. With n = 4 the
    // gains are 0, 0.25, 0.5 and 0.75, counted inwards from either end.
    const size_t n = std::min(frames / 2, static_cast<size_t>(seconds * pcm.rate));
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        for (int c = 0; c < pcm.channels; ++c) {
            pcm.samples[i * pcm.channels + c] *= k;
            pcm.samples[(frames - 1 - i) * pcm.channels + c] *= k;
        }
    }
}

namespace {

// A feedback delay whose returning signal is low-passed in low, so high frequencies die away
// sooner. The line must hold at least one sample, since at wraps by its size.
struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float feedback = 0, damp = 0, low = 0;
    float Run(float in) {
        const float out = line[at];
        low = out * (1 - damp) + low * damp;
        line[at] = in + low * feedback;
        at = (at + 1) % line.size();
        return out;
    }
};

struct AllPass {
    std::vector<float> line;
    size_t at = 0;
    float Run(float in) {
        const float delayed = line[at];
        const float out = -in + delayed;
        line[at] = in + delayed * 0.5f;
        at = (at + 1) % line.size();
        return out;
    }
};

}  // namespace

void Reverb(Pcm& pcm, double wet, double roomSeconds, bool loop) {
    const size_t frames = pcm.Frames();
    if (frames == 0) return;
    static const int combMs[] = {29, 37, 41, 44};
    static const int allMs[] = {5, 2};
    std::vector<float> out(pcm.samples.size(), 0.0f);
    for (int c = 0; c < pcm.channels; ++c) {
        std::vector<Comb> combs;
        for (int ms : combMs) {
            Comb comb;
            // Slightly different lengths per channel give the tail its width.
            comb.line.assign(static_cast<size_t>((ms + 1.3 * c) * pcm.rate / 1000), 0.0f);
            // The trips made within roomSeconds multiply to 0.001, a fall of 60 dB before damping:
            // a 29 ms line in a 1 s room gets about 0.82.
            comb.feedback = static_cast<float>(std::pow(0.001, (ms / 1000.0) / roomSeconds));
            comb.damp = 0.3f;
            combs.push_back(comb);
        }
        std::vector<AllPass> alls;
        for (int ms : allMs)
            alls.push_back(
                AllPass{std::vector<float>(static_cast<size_t>((ms + 0.7 * c) * pcm.rate / 1000), 0.0f)});
        // For a loop the input runs twice and the second pass is kept: by then the tail
        // of the end has reached the start.
        const int passes = loop ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass)
            for (size_t i = 0; i < frames; ++i) {
                const float in = pcm.samples[i * pcm.channels + c] * 0.25f;
                float sum = 0;
                for (Comb& comb : combs) sum += comb.Run(in);
                for (AllPass& a : alls) sum = a.Run(sum);
                if (pass == passes - 1) out[i * pcm.channels + c] = sum;
            }
    }
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = static_cast<float>(pcm.samples[i] * (1 - wet * 0.5) + out[i] * wet);
}

// 32-bit FNV-1a over the name's bytes. The top bit is cleared so that the value stays non-negative
// when EncodeVorbis casts it to int.
uint32_t SerialFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h & 0x7fffffff;
}

bool EncodeVorbis(const Pcm& pcm, uint32_t serial, float quality, std::string& bytes, std::string& error) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refuses " + std::to_string(pcm.channels) + " channels at " +
                std::to_string(pcm.rate) + " Hz";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    bytes.clear();
    ogg_page page;
    // A page points into the stream's own buffers, which later libogg calls reuse, so its bytes
    // are copied out at once.
    auto appendPage = [&] {
        bytes.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // The three headers must come first and in this order. Flushing them ends their page, so that
    // audio starts on a fresh one, as Vorbis in Ogg requires.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) appendPage();

    // Moves what the encoder has ready into bytes, from blocks to packets to pages, and returns
    // once the encoder needs more samples.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage();
            }
        }
    };
    const size_t frames = pcm.Frames();
    const size_t chunk = 4096;
    for (size_t start = 0; start < frames; start += chunk) {
        const size_t n = std::min(chunk, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < pcm.channels; ++c) buffer[c][i] = pcm.samples[(start + i) * pcm.channels + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero samples marks the end of the stream, which lets the last drain fetch the
    // remaining blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) appendPage();

    // Released in reverse order of set-up, since the block refers to dsp and dsp to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

namespace {

// Borrows the string, which must outlive the decoder. ReadMemory's subtraction relies on at
// staying within its size.
struct Memory {
    const std::string* bytes;
    size_t at = 0;
};

size_t ReadMemory(void* into, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t want = size * count;
    const size_t n = std::min(want, m->bytes->size() - m->at);
    std::memcpy(into, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                            : static_cast<ogg_int64_t>(m->bytes->size());
    const ogg_int64_t to = base + offset;
    // Landing exactly on the size is allowed, because libvorbisfile seeks to the end to measure
    // the stream. A refused seek leaves the position alone.
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->at);
}

}  // namespace

bool DecodeVorbis(const std::string& bytes, Pcm& pcm, std::string& error) {
    Memory memory{&bytes, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    pcm.rate = static_cast<int>(info->rate);
    pcm.channels = info->channels;
    pcm.samples.clear();
    int section = 0;
    while (true) {
        float** data = nullptr;
        // n counts frames, not single samples, and data holds one array per channel, so the loop
        // below interleaves them. After damage, pcm keeps what was decoded before it.
        const long n = ov_read_float(&file, &data, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ov_clear(&file);
            error = "damaged Ogg Vorbis data";
            return false;
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(data[c][i]);
    }
    ov_clear(&file);
    if (pcm.samples.empty()) {
        error = "an Ogg Vorbis stream without samples";
        return false;
    }
    return true;
}

}  // namespace assetgen
