// For test programs that run GLib: under AddressSanitizer, GLib's blocks from its library
// constructors (kept for the life of the process by design) are not leaks. A full unwind on
// allocation lets the suppression see the constructor's frame.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
#endif
