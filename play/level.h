// The brick field and its level maps.
#pragma once
#include <cstdint>

// Codes 1 to 10 are bricks; every other value is an empty cell that balls pass
// through and that never blocks a cleared level.
constexpr int32_t kLowestBrickCode = 1;
constexpr int32_t kHighestBrickCode = 10;
// The tough bricks step 8 -> 9 -> 10 -> gone; every other brick goes at once.
constexpr int32_t kThreeHitBrick = 8;
constexpr int32_t kTwoHitBrick = 9;
constexpr int32_t kLastHitBrick = 10;
constexpr int32_t kNoBrick = 0;

constexpr int32_t kBallsPerLevel = 7;
constexpr int32_t kLastLevel = 30;

inline bool IsBrickCode(int32_t code) { return code >= kLowestBrickCode && code <= kHighestBrickCode; }

void StartLevel();
void LoadLevelMap(int32_t level);
int32_t IsLevelCleared();
