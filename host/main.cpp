// The desktop host: runs the game headless or in a window. See host/README.md.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "host/HostMain.h"

int main(int argc, char** argv) {
    // Pictures come and go with every screen. glibc raises its mmap threshold to the largest
    // block freed so far, so after the first screen every picture lands in the heap, whose
    // freed holes it keeps: a fixed threshold gives each picture its own mapping, returned
    // when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The store opens before the game's entry point, which ignores the signal too: a write past
    // the file-size limit fails like one on a full disk instead of ending the host.
    signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return host::HostMain::run(args, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}
