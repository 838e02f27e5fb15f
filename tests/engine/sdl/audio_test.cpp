// Sound on the desktop through SDL2_mixer, on SDL's dummy audio driver (set by
// test_environment.cpp: a real mixer with no sound card). The Ogg
// files are made here with the asset generator's Vorbis encoder.
#include "mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>

#include "assetgen/audio.h"
#include "eng/audio.h"
#include "eng/runtime.h"
#include "eng/sdl_backend.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "sdl_fixture.h"

namespace {

using eng::sdl::MixerAudio;

// A tone long enough to be still playing when a test looks, however slow the machine.
std::string Tone(const testsupport::TempDir& dir, const std::string& name, double seconds) {
    assetgen::Pcm pcm;
    pcm.rate = 22050;
    pcm.samples.resize(static_cast<std::size_t>(seconds * pcm.rate));
    for (std::size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.1f);
    std::string bytes, error;
    EXPECT_TRUE(assetgen::EncodeVorbis(pcm, 1, 0.1f, bytes, error)) << error;
    return dir.Write(name, bytes);
}

class MixerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        tone = Tone(dir, "tone.ogg", 10.0);
        other = Tone(dir, "other.ogg", 10.0);
        broken = dir.Write("broken.ogg", "OggS but nothing after it that decodes");
        ASSERT_TRUE(mixer.Open()) << (logLines.empty() ? "" : logLines.back());
    }
    void TearDown() override {
        mixer.Close();
        EngineTest::TearDown();
    }
    int LinesAbout(const std::string& part) const {
        int n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }

    testsupport::TempDir dir;
    std::string tone, other, broken;
    MixerAudio mixer;
};

TEST_F(MixerTest, MusicLoopsAtTheMixersVolumeAndTheSameMusicGoesOn) {
    mixer.SetMusicVolume(0.5f);
    mixer.PlayMusic(tone, true);
    EXPECT_TRUE(mixer.MusicPlaying());
    EXPECT_EQ(mixer.MusicPath(), tone);
    EXPECT_EQ(mixer.MusicVolume(), 64);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_OGG);
    mixer.PlayMusic(tone, true);  // asked again while it plays: it goes on
    EXPECT_TRUE(mixer.MusicPlaying());
    mixer.PlayMusic(other, false);  // another piece replaces it
    EXPECT_EQ(mixer.MusicPath(), other);
    // Stopping without releasing keeps the music loaded; releasing forgets it.
    mixer.StopMusic(false);
    EXPECT_FALSE(mixer.MusicPlaying());
    EXPECT_EQ(mixer.MusicPath(), other);
    mixer.StopMusic(true);
    EXPECT_EQ(mixer.MusicPath(), "");
    EXPECT_TRUE(logLines.empty());
}

TEST_F(MixerTest, EffectsPlayOnFreeChannelsWithTheirPanAndGain) {
    mixer.SetEffectsVolume(0.25f);
    EXPECT_EQ(mixer.EffectsVolume(), 32);
    mixer.PlayEffect(1, tone, true, 1.0f, -1.0f, 0.5f);
    mixer.PlayEffect(2, tone, true, 2.0f, 0.5f, 1.0f);  // pitch has no effect on the mixer
    int first = mixer.ChannelOf(1), second = mixer.ChannelOf(2);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(mixer.ChannelVolume(first), 64);
    EXPECT_EQ(mixer.ChannelVolume(second), 128);
    EXPECT_EQ(mixer.ChannelPan(first).left, 255);
    EXPECT_EQ(mixer.ChannelPan(first).right, 0);
    EXPECT_EQ(mixer.ChannelPan(second).left, 128);
    EXPECT_EQ(mixer.ChannelPan(second).right, 255);
    mixer.StopEffect(1);
    EXPECT_EQ(mixer.ChannelOf(1), -1);
    EXPECT_FALSE(Mix_Playing(first));
    EXPECT_EQ(mixer.ChannelOf(2), second);
    mixer.StopEffect(99);  // no such effect: nothing happens
    EXPECT_EQ(mixer.ChannelOf(2), second);
}

TEST_F(MixerTest, WhenEveryChannelIsBusyANewEffectIsDropped) {
    for (int id = 1; id <= MixerAudio::kChannels; ++id) mixer.PlayEffect(id, tone, true, 1, 0, 1);
    for (int id = 1; id <= MixerAudio::kChannels; ++id) EXPECT_GE(mixer.ChannelOf(id), 0) << id;
    mixer.PlayEffect(100, tone, false, 1, 0, 1);
    EXPECT_EQ(mixer.ChannelOf(100), -1);
    for (int id = 1; id <= MixerAudio::kChannels; ++id) EXPECT_GE(mixer.ChannelOf(id), 0) << id;
    // A channel that is stopped is free again.
    mixer.StopEffect(3);
    mixer.PlayEffect(101, tone, false, 1, 0, 1);
    EXPECT_GE(mixer.ChannelOf(101), 0);
}

TEST_F(MixerTest, AMissingOrDamagedFileLogsOnceAndPlaysNothing) {
    const std::string missing = dir / "sound/missing.ogg";
    for (int i = 0; i < 3; ++i) mixer.PlayEffect(i + 1, missing, false, 1, 0, 1);
    for (int i = 0; i < 3; ++i) mixer.PlayEffect(i + 10, broken, false, 1, 0, 1);
    EXPECT_EQ(LinesAbout(missing), 1);
    EXPECT_EQ(LinesAbout(broken), 1);
    EXPECT_EQ(mixer.ChannelOf(1), -1);
    EXPECT_EQ(mixer.ChannelOf(10), -1);
    // Music that cannot be played ends the music that was playing: silence, not the old.
    mixer.PlayMusic(tone, true);
    mixer.PlayMusic(broken, true);
    EXPECT_FALSE(mixer.MusicPlaying());
    EXPECT_EQ(mixer.MusicPath(), "");
    EXPECT_EQ(LinesAbout(broken), 2);
    // A good file still plays afterwards.
    mixer.PlayEffect(20, tone, false, 1, 0, 1);
    EXPECT_GE(mixer.ChannelOf(20), 0);
}

TEST(MixerLevels, VolumesAndPansBecomeMixerLevels) {
    struct Volume {
        float in;
        int out;
    };
    const Volume volumes[] = {{0.0f, 0}, {1.0f, 128}, {0.5f, 64}, {2.0f, 128}, {-1.0f, 0}, {NAN, 0}};
    for (const Volume& v : volumes) EXPECT_EQ(eng::sdl::MixerVolume(v.in), v.out) << v.in;
    struct PanCase {
        float pan;
        int left, right;
    };
    const PanCase pans[] = {{0.0f, 255, 255},   {-1.0f, 255, 0}, {1.0f, 0, 255}, {0.5f, 128, 255},
                            {-0.25f, 255, 191}, {3.0f, 0, 255},  {NAN, 255, 255}};
    for (const PanCase& p : pans) {
        MixerAudio::Pan levels = eng::sdl::PanLevels(p.pan);
        EXPECT_EQ(levels.left, p.left) << p.pan;
        EXPECT_EQ(levels.right, p.right) << p.pan;
    }
}

// Switches the audio driver for one test and puts the tests' own back afterwards.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        saved_ = old ? old : "";
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() { setenv("SDL_AUDIODRIVER", saved_.c_str(), 1); }

private:
    std::string saved_;
};

class DesktopAudioTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(eng::Store::Inst().Open(dir / "store.db"));  // the volumes live there
        eng::Audio::Inst().Reset();
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
        tone = Tone(dir, "tone.ogg", 10.0);
    }
    int TraceCount(const std::string& part) const {
        int n = 0;
        for (const std::string& line : trace) n += line.find(part) != std::string::npos;
        return n;
    }
    // Two frames on the SDL back end, the music asked for before them (as the game's
    // launch does) and an effect in the second. The device opens as the second frame
    // starts; `openInFirst` tells whether it already was during the first.
    int PlayTwoFrames(eng::SdlBackend& backend, bool& openInFirst) {
        int effect = 0;
        eng::Audio::Inst().PlayMusic(tone);
        eng::Runtime::Inst().AddFrameHandler(0, [&](float) {
            if (eng::Runtime::Inst().FrameNumber() == 1) {
                openInFirst = backend.Mixer() && backend.Mixer()->IsOpen();
            } else {
                effect = eng::Audio::Inst().PlayEffect(tone, false, 1.0f, 0.5f, 0.5f);
            }
        });
        backend.SetPaced(false);
        backend.SetMaxFrames(2);
        eng::Runtime::Inst().Run(backend);
        return effect;
    }
    testsupport::TempDir dir;
    std::vector<std::string> trace;
    std::string tone;
};

TEST_F(DesktopAudioTest, TheBackendPlaysWhatTheGameAsksAtTheStoredVolumes) {
    eng::Audio::Inst().SetMusicVolume(0.5f);
    eng::SdlBackend backend;
    eng::SdlOptions options;
    options.frame = eng::Size(32, 32);
    ASSERT_TRUE(backend.Init(options));
    bool openInFirst = true;
    int effect = PlayTwoFrames(backend, openInFirst);
    EXPECT_FALSE(openInFirst) << "the first frame waits for no audio device";
    MixerAudio* mixer = backend.Mixer();
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->IsOpen());
    // The music asked for before the device could sound is heard once it can.
    EXPECT_TRUE(mixer->MusicPlaying());
    EXPECT_EQ(mixer->MusicPath(), tone);
    EXPECT_EQ(mixer->MusicVolume(), 64);  // given to the device when it opened
    int channel = mixer->ChannelOf(effect);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(mixer->ChannelVolume(channel), 64);
    EXPECT_EQ(mixer->ChannelPan(channel).left, 128);
    EXPECT_EQ(TraceCount("\"type\":\"music\""), 1);
    EXPECT_EQ(TraceCount("\"type\":\"effect\""), 1);
    backend.Shutdown();
}

TEST_F(DesktopAudioTest, WithoutAnAudioDeviceTheGameRunsSilentWithOneLogLineAndTheTraceGoesOn) {
    AudioDriver none("no-such-driver");
    eng::SdlBackend backend;
    eng::SdlOptions options;
    options.frame = eng::Size(32, 32);
    logLines.clear();
    ASSERT_TRUE(backend.Init(options));  // sound is not needed to run
    EXPECT_TRUE(logLines.empty());       // nor looked for before the first frame
    bool openInFirst = true;
    PlayTwoFrames(backend, openInFirst);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("sound is off"), std::string::npos) << logLines[0];
    EXPECT_FALSE(backend.Mixer()->IsOpen());
    EXPECT_FALSE(backend.Mixer()->MusicPlaying());
    EXPECT_EQ(TraceCount("\"type\":\"music\""), 1);
    EXPECT_EQ(TraceCount("\"type\":\"effect\""), 1);
    EXPECT_EQ(logLines.size(), 1u);  // the requests themselves add nothing
    backend.Shutdown();
}

}  // namespace
