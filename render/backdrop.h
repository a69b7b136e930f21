// The three scrolling backdrop layers.
#pragma once

void DrawBackdrop();
