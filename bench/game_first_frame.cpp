// The game's start-up, for the start-up benchmark: the desktop program itself, as a
// player starts it (the window, the launch hook, the main menu), with its progress in
// the data folder given as the first argument. It stamps the time once the main menu's
// first frame is on the screen and stops after that frame.
#include <string>
#include <vector>

#include "app/DesktopProgram.h"
#include "first_frame_backend.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    firstframe::FirstFrameBackend window;
    return RunDesktopProgram({"--data-dir", argv[1], "--frames", "1"}, argv[0], &window);
}
