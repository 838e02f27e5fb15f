/*
 * Translates the game's level indices into the package's string ids and forwards level, gate,
 * score and play-time calls with them. The only state kept here is the level count; ids are asked
 * of the current package on each use. init must run first, because the count is 0 until then and
 * every level index is rejected.
 */
#include "Bridges/SWLevelUp.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "Bridges/ServiceLog.h"

namespace sk {
namespace {

constexpr const char* kPrefix = "SWLevelUp:";

// Serves both as the world's own score and as the template for each level's score; the name comes
// out as "Score (name)".
ScoreDefinition GameScore() {
    return ScoreDefinition{SWLevelUp::kScoreId, std::string(SWLevelUp::kScoreId) + " (name)", true};
}

}  // namespace

SWLevelUp* SWLevelUp::shared() {
    return &ProcessHome::Current().Get<SWLevelUp>();
}

void SWLevelUp::releaseShared() {
    ProcessHome::Current().Drop<SWLevelUp>();
}

void SWLevelUp::init(unsigned int count) {
    levelCount_ = count;
    ServicesPackage& package = ServicesPackage::Current();
    // The world is handed over before AddLevels, which refers to it by id.
    WorldDefinition world{kWorldId, GameScore()};
    package.StartLevelStatistics(world, {});
    ScheduleGate gate{kGateId, true, true};
    package.AddLevels(kWorldId, static_cast<int>(count), GameScore(), gate);
}

bool SWLevelUp::CheckIndex(unsigned int index, const char* call) const {
    // With a count of 3, indices 0 to 2 pass and 3 is logged and refused. A negative number
    // converted to unsigned becomes huge, so it is refused too.
    if (index < levelCount_) return true;
    ServiceLog("%s %s call with incorrect level index.", kPrefix, call);
    return false;
}

// Does no range check itself, so callers check the index or bound their loop first. The ids are
// empty when the package has no such level.
LevelIds SWLevelUp::Ids(unsigned int index) const {
    return ServicesPackage::Current().Level(kWorldId, static_cast<int>(index));
}

void SWLevelUp::forceOpenAllLevels() {
    ServicesPackage& package = ServicesPackage::Current();
    for (unsigned int i = 0; i < levelCount_; ++i) package.ForceOpenGate(Ids(i).gate);
    ServiceLog("%s All levels are force opened.", kPrefix);
}

void SWLevelUp::openLevel(unsigned int index) {
    if (!CheckIndex(index, "openLevel")) return;
    ServicesPackage::Current().ForceOpenGate(Ids(index).gate);
}

void SWLevelUp::onLevelStarted(unsigned int index) {
    if (!CheckIndex(index, "onLevelStarted")) return;
    if (ServicesPackage::Current().StartLevel(Ids(index).level)) {
        ServiceLog("%s Started level with index: %d.", kPrefix, static_cast<int>(index));
    } else {
        ServiceLog("%s Failed to start level with index: %d.", kPrefix, static_cast<int>(index));
    }
}

void SWLevelUp::onLevelEnded(unsigned int index, bool completed) {
    if (!CheckIndex(index, "onLevelEnded")) return;
    ServicesPackage::Current().EndLevel(Ids(index).level, completed);
    ServiceLog("%s Ended level with index: %d.", kPrefix, static_cast<int>(index));
}

bool SWLevelUp::isLevelRunning(unsigned int index) {
    if (!CheckIndex(index, "isLevelRunning")) return false;
    // A paused level counts as not running.
    return ServicesPackage::Current().GetLevelState(Ids(index).level) == LevelState::Running;
}

double SWLevelUp::getGlobalBestScore() {
    // A score without a value reads as 0.0, so callers cannot tell it from a real zero.
    return ServicesPackage::Current().ScoreRecord(kScoreId).value_or(0.0);
}

double SWLevelUp::getGlobalLastScore() {
    return ServicesPackage::Current().ScoreLatest(kScoreId).value_or(0.0);
}

void SWLevelUp::setGlobalLastScore(double score, bool commit) {
    ServicesPackage& package = ServicesPackage::Current();
    package.SetScorePending(kScoreId, score);
    // Without commit the value stays pending and the getters still return the old scores. With
    // latest 300 and record 500, setting 700 uncommitted still reads 300; committing makes both
    // 700.
    if (commit) package.CommitScore(kScoreId);
}

double SWLevelUp::getLevelBestScore(unsigned int index) {
    if (!CheckIndex(index, "getLevelBestScore")) return 0.0;
    return ServicesPackage::Current().ScoreRecord(Ids(index).score).value_or(0.0);
}

double SWLevelUp::getLevelLastScore(unsigned int index) {
    if (!CheckIndex(index, "getLevelLastScore")) return 0.0;
    return ServicesPackage::Current().ScoreLatest(Ids(index).score).value_or(0.0);
}

void SWLevelUp::setLevelLastScore(unsigned int index, double score, bool commit) {
    if (!CheckIndex(index, "setLevelLastScore")) return;
    ServicesPackage& package = ServicesPackage::Current();
    const std::string scoreId = Ids(index).score;
    package.SetScorePending(scoreId, score);
    if (commit) package.CommitScore(scoreId);
}

long long SWLevelUp::getFastestPlayTime(unsigned int index) {
    if (!CheckIndex(index, "getFastestTime")) return 0;
    // 0 stands for a refused index as well as for a level with no completed play.
    return ServicesPackage::Current().FastestPlayMs(Ids(index).level);
}

long long SWLevelUp::getCurrentPlayTime(unsigned int index) {
    if (!CheckIndex(index, "getLastTime")) return 0;
    return ServicesPackage::Current().CurrentPlayMs(Ids(index).level);
}

long long SWLevelUp::getSlowestPlayTime(unsigned int index) {
    if (!CheckIndex(index, "getSlowestTime")) return 0;
    return ServicesPackage::Current().SlowestPlayMs(Ids(index).level);
}

}  // namespace sk
