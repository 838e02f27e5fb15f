// TotalTimeCounter: the game's frame clock. GlobalUpdater feeds it the engine's frame
// time once per frame, ahead of every screen; screens read it and clamp long frames
// with NormalizeDeltaTime so that motion never jumps after a stall. GetRealTime reads
// the wall clock for short intervals (how long a finger stayed down); it is the game's
// one real-time clock, which tests replace with their own (a test never waits on time).
// Class-wide values only, no instances. Depends on the C library's clock.
#pragma once

#include <cstdint>

class TotalTimeCounter {
public:
    TotalTimeCounter() = delete;

    // The longest frame that motion is allowed to see: the float just above 0.05 s.
    static constexpr float kMaxDeltaTime = 0.050000004f;

    // Counts a frame in full: the last duration, the running total, the frame number.
    static void Update(float dt);
    // dt, or kMaxDeltaTime when dt is longer than that.
    static float NormalizeDeltaTime(float dt);
    // The time scale times the normalised frame time.
    static float ScaleTime(float dt);
    // Wall-clock seconds: (whole seconds modulo 1000) + microseconds / 10^6, or 0 when
    // the clock cannot be read. It wraps every 1000 s, so only differences of nearby
    // readings mean anything.
    static float GetRealTime();
    // For tests: GetRealTime answers the value at `now` (the test's own clock, which it
    // sets as it likes); null puts the wall clock back.
    static void SetRealTimeForTests(const float* now);

    static float GetDeltaTime() { return _deltaTime; }
    static float GetTotalTime() { return _totalTime; }
    static int32_t GetFrameNumber() { return _frameNumber; }
    static float GetTimeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale; }

private:
    static float _timeScale;
    static float _deltaTime;
    static float _totalTime;
    static int32_t _frameNumber;
};
