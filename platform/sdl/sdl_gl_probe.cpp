// Which GL the X display offers, asked in a short-lived child process: a
// software rasterizer loaded into the game would stay loaded, with its
// threads and libraries, even if the game never drew with it.
#include "platform/sdl/sdl_gl_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstring>

namespace {

// A display that takes longer than this to answer is not waited for; the
// game then takes it that GL does not work there.
constexpr int kProbeDeadlineMs = 3000;
constexpr int kGlxRgba = 4;                   // GLX_RGBA
constexpr unsigned kGlRendererName = 0x1F01;  // GL_RENDERER

using ChooseVisual = XVisualInfo* (*)(Display*, int, int*);
using CreateContext = void* (*)(Display*, XVisualInfo*, void*, Bool);
using MakeCurrent = Bool (*)(Display*, XID, void*);
using GetString = const unsigned char* (*)(unsigned);

// The probe under way, if any: its child and the pipe its answer comes by.
struct Probe {
  pid_t child = 0;
  int answer = -1;
};
Probe probe;

// The child shares the game's display connection and terminal: it must never
// exit through the game's exit handlers, nor print what the game does not.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
int EndOnXConnectionLoss(Display*) { _exit(1); }

// In the child: a context on an unmapped window of its own display
// connection, and the renderer's name written to `fd`.
void WriteRendererName(int fd) {
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) dup2(quiet, STDERR_FILENO);
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(EndOnXConnectionLoss);
  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (gl == nullptr) return;
  auto choose = reinterpret_cast<ChooseVisual>(dlsym(gl, "glXChooseVisual"));
  auto create = reinterpret_cast<CreateContext>(dlsym(gl, "glXCreateContext"));
  auto makeCurrent = reinterpret_cast<MakeCurrent>(dlsym(gl, "glXMakeCurrent"));
  auto getString = reinterpret_cast<GetString>(dlsym(gl, "glGetString"));
  if (choose == nullptr || create == nullptr || makeCurrent == nullptr || getString == nullptr) return;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int attributes[] = {kGlxRgba, None};
  XVisualInfo* visual = choose(display, DefaultScreen(display), attributes);
  if (visual == nullptr) return;
  void* context = create(display, visual, nullptr, True);
  if (context == nullptr) return;
  XSetWindowAttributes settings{};
  settings.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
  ::Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 1, 1, 0, visual->depth,
                                  InputOutput, visual->visual, CWColormap | CWBorderPixel, &settings);
  if (!makeCurrent(display, window, context)) return;
  const unsigned char* name = getString(kGlRendererName);
  if (name == nullptr) return;
  const size_t length = std::strlen(reinterpret_cast<const char*>(name));
  if (write(fd, name, length) != static_cast<ssize_t>(length)) return;
}

}  // namespace

void StartX11GlProbe() {
  if (probe.child > 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // A game killed while it waits takes the probe with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    WriteRendererName(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return;
  }
  probe.child = child;
  probe.answer = fds[0];
}

bool ReadX11GlRendererName(char* name, size_t size) {
  if (size == 0) return false;
  name[0] = '\0';
  StartX11GlProbe();
  if (probe.child <= 0) return false;
  size_t length = 0;
  pollfd readable{probe.answer, POLLIN, 0};
  bool answered = false;
  // Waited for on the clock: a child that writes slowly still ends by the deadline.
  const uint32_t end = SDL_GetTicks() + kProbeDeadlineMs;
  for (int left = kProbeDeadlineMs; length + 1 < size && left > 0 && poll(&readable, 1, left) > 0;
       left = static_cast<int>(end - SDL_GetTicks())) {
    const ssize_t got = read(probe.answer, name + length, size - 1 - length);
    if (got <= 0) {
      answered = true;  // the child has finished
      break;
    }
    length += static_cast<size_t>(got);
  }
  name[length] = '\0';
  if (!answered) kill(probe.child, SIGKILL);
  ForgetX11GlProbe();
  return answered && length > 0;
}

void ForgetX11GlProbe() {
  if (probe.child <= 0) return;
  kill(probe.child, SIGKILL);
  close(probe.answer);
  waitpid(probe.child, nullptr, 0);
  probe.child = 0;
}
