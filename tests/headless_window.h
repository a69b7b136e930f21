// The platform core's tests open the game's one window on the headless host
// and hand its messages on as the main loop does.
#pragma once
#include "platform/platform.h"

inline Window* OpenHeadlessWindow(const char* name, WindowProc proc) {
  WindowClass windowClass;
  windowClass.className = name;
  windowClass.windowProc = proc;
  RegisterClassA(&windowClass);
  return CreateWindowExA(name, name, kScreenWidth, kScreenHeight);
}

// What the main loop does with every message waiting.
inline void DispatchAllMessages() {
  Message message;
  while (PeekMessageA(&message)) {
    GetMessageA(&message);
    DispatchMessageA(&message);
  }
}
