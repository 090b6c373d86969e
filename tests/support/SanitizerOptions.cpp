// Options the sanitizer runtimes read at start-up in a test program built with
// -DTAVROLIN_SANITIZE=ON, whatever environment the test is given; ASAN_OPTIONS, LSAN_OPTIONS and
// UBSAN_OPTIONS in the environment still take precedence.

extern "C" {

// Full unwinding on every allocation, so that a leak's stack reaches the third-party library
// that made it and the suppressions can name that library.
const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:detect_leaks=1";
}

const char* __lsan_default_options()
{
    return "suppressions=" TAVROLIN_LSAN_SUPPRESSIONS;
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}
