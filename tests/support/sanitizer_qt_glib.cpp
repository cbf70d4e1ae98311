// For Qt test programs that run GLib: fontconfig, under the toolkit, keeps a cache it never frees;
// GLib's blocks from its library constructors live as long as the process. Neither is ours to
// report. A full unwind on allocation lets the second suppression see the constructor's frame.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:_dl_init\n";
}
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif
