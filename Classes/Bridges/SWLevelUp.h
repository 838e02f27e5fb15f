// Level statistics for the game's levels through the games-services package: one
// world "GlobalWorld" with its score, and one level per game level with a score and a
// gate that never holds it closed (the game's own progress decides what is playable).
// Reports levels started and ended and reads and writes scores and play times. Level
// indices are 0-based; an index at or past the level count is logged and ignored.
// Depends on ServicesPackage.h. Main thread only.
#pragma once

#include <string>

#include "Bridges/ServicesPackage.h"

class ProcessHome;

namespace sk {

class SWLevelUp {
public:
    static constexpr const char* kWorldId = "GlobalWorld";
    static constexpr const char* kScoreId = "Score";
    static constexpr const char* kGateId = "LevelGate";

    static SWLevelUp* shared();
    static void releaseShared();

    // Builds the world with `count` levels and starts the level-statistics service.
    void init(unsigned int count);
    unsigned int levelCount() const { return levelCount_; }

    void forceOpenAllLevels();
    void openLevel(unsigned int index);
    void onLevelStarted(unsigned int index);
    void onLevelEnded(unsigned int index, bool completed);
    bool isLevelRunning(unsigned int index);

    double getGlobalBestScore();
    double getGlobalLastScore();
    void setGlobalLastScore(double score, bool commit);
    double getLevelBestScore(unsigned int index);
    double getLevelLastScore(unsigned int index);
    void setLevelLastScore(unsigned int index, double score, bool commit);

    // Milliseconds, as the package keeps them.
    long long getFastestPlayTime(unsigned int index);
    long long getCurrentPlayTime(unsigned int index);
    long long getSlowestPlayTime(unsigned int index);

private:
    friend class ::ProcessHome;  // makes the one instance
    SWLevelUp() = default;
    // True for a valid index; otherwise logs "SWLevelUp: <call> call with incorrect
    // level index." and returns false.
    bool CheckIndex(unsigned int index, const char* call) const;
    LevelIds Ids(unsigned int index) const;

    unsigned int levelCount_ = 0;
};

}  // namespace sk
