// The desktop host: runs the game headless or in a window. See host/README.md.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "host/HostMain.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return host::HostMain::run(args, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}
