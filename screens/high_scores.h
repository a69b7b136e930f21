// The screen that shows the high-score table, as its file holds it.
#pragma once

void HighScoresTick();
