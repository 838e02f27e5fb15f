// The environment every test of the desktop back end runs in, set before main so that
// SDL and Mesa find it: SDL's offscreen video driver (no display needed, and no window
// popping up on a developer's screen), the dummy audio driver (a real mixer that plays
// to nothing), and one llvmpipe thread unless the caller chose a number.
#include <dlfcn.h>

#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LP_NUM_THREADS", "1", 0);
        // Mesa unloads its driver when the last GL display closes; what the driver kept
        // could then not be traced to it. Held here, it stays loaded until exit.
        const char* const libraries[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL.so.1",
                                         "libEGL_mesa.so.0"};
        for (const char* library : libraries) dlopen(library, RTLD_NOW | RTLD_NODELETE);
    }
} environment;

}  // namespace

// What the GL driver, LLVM and the sound and font libraries keep until the process ends
// is theirs, not a leak of ours; the sanitizer build's leak check skips it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libEGL_mesa\n"
           "leak:libglapi\n"
           "leak:libdrm\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libasound\n";
}
