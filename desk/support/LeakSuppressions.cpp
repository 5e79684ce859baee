// The font library keeps its configuration for the life of the process; the leak checker of sanitizer builds
// is told so, so that a snapshot does not count as a leak.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
