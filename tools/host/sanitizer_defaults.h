// Sanitizer runtime defaults for the programs that host the JVM (the test programs, the runner,
// the benchmarks through sanitizer_defaults.cpp): include once per program. Nothing in a plain
// build. The sanitizer runtime asks for these at start-up; a *SAN_OPTIONS variable still adds to
// them.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GAMEBOX_SANITIZER_DEFAULT __attribute__((used, visibility("default")))

extern "C" {

#if defined(__SANITIZE_ADDRESS__)
// The JVM (and SpiderMonkey) take SIGSEGV, SIGBUS and SIGFPE for their own use: implicit null
// checks, safepoint polls, stack banging. Those signals stay theirs. Allocation stacks are taken
// by the unwinder that reads unwind tables, so a stack through libraries built without frame
// pointers (zlib) still shows who called them.
GAMEBOX_SANITIZER_DEFAULT const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=1:"
           "fast_unwind_on_malloc=0";
}
GAMEBOX_SANITIZER_DEFAULT const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
// Leaks at exit that are the JVM's: its own allocations (all through os::malloc) are reachable
// only from its mapped heap and code areas, which the leak check does not scan, and the zlib
// streams of java.util.zip stay with their Java objects until those are collected.
GAMEBOX_SANITIZER_DEFAULT const char* __lsan_default_suppressions() {
    return "leak:os::malloc\n"
           "leak:Java_java_util_zip_Inflater_\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
GAMEBOX_SANITIZER_DEFAULT const char* __tsan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:halt_on_error=1:"
           "second_deadlock_stack=1";
}
// Libraries that are not instrumented synchronise in ways the race check cannot see (the JVM's
// lock-free queues and its reads of the runtime image, the loopback server's threads inside
// cpp-httplib): the memory accesses made by their own calls into the C library are not checked.
// Their locking still counts, and our code stays fully checked. zlib's own
// copies are left out too: the JDK reads the class path's jars through it under Java monitors, so
// two threads loading classes one after the other look like a race.
GAMEBOX_SANITIZER_DEFAULT const char* __tsan_default_suppressions() {
    return "called_from_lib:libjvm.so\n"
           "called_from_lib:libjimage.so\n"
           "called_from_lib:libz.so.1\n"
           "called_from_lib:libcpp-httplib.so\n";
}
#endif

}  // extern "C"

#undef GAMEBOX_SANITIZER_DEFAULT
#endif
