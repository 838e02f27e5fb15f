/*
 * Keeps the frame clock in static values that Update advances by the raw frame time; limits apply
 * only when a reader asks for them.
 */
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"

#include <sys/time.h>

float TotalTimeCounter::_timeScale = 1.0f;
float TotalTimeCounter::_deltaTime = 0.0f;
float TotalTimeCounter::_totalTime = 0.0f;
int32_t TotalTimeCounter::_frameNumber = 0;

void TotalTimeCounter::Update(float dt) {
    _deltaTime = dt;
    _totalTime += dt;
    _frameNumber += 1;
}

float TotalTimeCounter::NormalizeDeltaTime(float dt) {
    return dt > kMaxDeltaTime ? kMaxDeltaTime : dt;
}

float TotalTimeCounter::ScaleTime(float dt) {
    // The limit comes before the scale: at scale 2 a frame of 0.2 s is cut to about 0.05 and gives
    // about 0.1, above kMaxDeltaTime.
    return _timeScale * NormalizeDeltaTime(dt);
}

namespace {
const float* g_testNow = nullptr;
}  // namespace

void TotalTimeCounter::SetRealTimeForTests(const float* now) {
    g_testNow = now;
}

float TotalTimeCounter::GetRealTime() {
    if (g_testNow) return *g_testNow;
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0) return 0.0f;
    // A float keeps about seven digits: the seconds are cut to three so that the
    // microseconds still count.
    return static_cast<float>(now.tv_sec % 1000) + static_cast<float>(now.tv_usec) / 1000000.0f;
}
