// The desktop host: runs the game headless or in a window. See host/README.md.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "host/HostMain.h"

int main(int argc, char** argv) {
    // The store opens before the game's entry point, which ignores the signal too: a write past
    // the file-size limit fails like one on a full disk instead of ending the host.
    signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return host::HostMain::run(args, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}
