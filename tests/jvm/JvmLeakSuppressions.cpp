// Leak suppressions for the executables that run a real Java VM, and only for those (linked into
// each of them; the sanitizer asks the executable for them at start).
// JNI_CreateJavaVM works once per process and the VM is never destroyed, so everything it
// allocates for itself (class metadata, JNI ids, the JDK's zip inflaters reading the class path)
// is still held when the process ends. The inflaters are called from JIT-compiled code, so their
// stacks end in zlib with no frame of ours. None of it is the game's memory.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libz.so\n";
}
