// How the parts of the web host meet. Private to the host; the platform core
// sees host.h, the game platform.h, surface.h and audio.h.
#pragma once

struct HostDisplayCalls;

// The page's canvas as the surfaces show frames on it (web_display.cpp).
const HostDisplayCalls* WebDisplay();
