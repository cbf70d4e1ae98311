// fontconfig, under the toolkit, keeps a cache it never frees; that is not ours to report.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
