// When the sound library is loaded: not with the program but when the audio opens, after
// the first frame; and what a missing or incomplete library does (no sound, one line).
// This binary does not link SDL2_mixer itself, so that the library is in the process only
// if the back end loaded it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "eng/audio.h"
#include "eng/runtime.h"
#include "eng/sdl_backend.h"
#include "mixer_audio.h"
#include "mixer_library.h"
#include "sdl_fixture.h"

namespace {

bool MixerInProcess() {
    void* library = dlopen(eng::sdl::kMixerLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);  // only the count NOLOAD added
    return library != nullptr;
}

class MixerLoadTest : public enginetest::EngineTest {};

TEST_F(MixerLoadTest, TheSoundLibraryIsLoadedOnlyOnceTheFirstFrameIsShown) {
    ASSERT_FALSE(MixerInProcess()) << "something linked the sound library into the test";
    eng::SdlBackend backend;
    eng::SdlOptions options;
    options.frame = eng::Size(32, 32);
    ASSERT_TRUE(backend.Init(options));
    bool loadedInFirst = true;
    eng::Runtime::Inst().AddFrameHandler(0, [&](float) {
        if (eng::Runtime::Inst().FrameNumber() == 1) loadedInFirst = MixerInProcess();
    });
    EXPECT_FALSE(MixerInProcess()) << "loaded with the window";
    backend.SetPaced(false);
    backend.SetMaxFrames(2);
    eng::Runtime::Inst().Run(backend);
    EXPECT_FALSE(loadedInFirst) << "loaded before the first frame was shown";
    EXPECT_TRUE(MixerInProcess());
    ASSERT_NE(backend.Mixer(), nullptr);
    EXPECT_TRUE(backend.Mixer()->IsOpen()) << (logLines.empty() ? "" : logLines.back());
    backend.Shutdown();
}

TEST_F(MixerLoadTest, AMissingOrIncompleteSoundLibraryLeavesTheSoundOffWithOneLineEachOpen) {
    struct Case {
        const char* file;
        const char* reason;  // part of the line
    };
    const Case cases[] = {
        {"libvarnoth-no-such-sound-library.so.0", "libvarnoth-no-such-sound-library.so.0"},
        {"libSDL2-2.0.so.0", "it has no Mix_OpenAudio"},  // a library, but not the sound one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        logLines.clear();
        eng::sdl::MixerAudio mixer(c.file);
        mixer.SetMusicVolume(0.25f);
        EXPECT_FALSE(mixer.Open());
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("sound is off"), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find(c.reason), std::string::npos) << logLines[0];
        // Every request is dropped quietly, and what was set is still told.
        mixer.PlayMusic("music.ogg", true);
        mixer.PlayEffect(1, "click.ogg", false, 1.0f, 0.0f, 1.0f);
        mixer.StopEffect(1);
        mixer.StopMusic(true);
        EXPECT_FALSE(mixer.IsOpen());
        EXPECT_FALSE(mixer.MusicPlaying());
        EXPECT_EQ(mixer.MusicVolume(), 32);
        EXPECT_EQ(mixer.ChannelOf(1), -1);
        EXPECT_EQ(logLines.size(), 1u);
        // Tried again, it fails the same way, with its line.
        EXPECT_FALSE(mixer.Open());
        EXPECT_EQ(logLines.size(), 2u);
        mixer.Close();
    }
}

}  // namespace
