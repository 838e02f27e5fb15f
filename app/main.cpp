// varnoth: the desktop program (DesktopProgram.h says what it does).
#include <string>
#include <vector>

#include "app/DesktopProgram.h"

int main(int argc, char** argv) {
    return RunDesktopProgram(std::vector<std::string>(argv + 1, argv + argc), argv[0]);
}
