// Leak reports the sanitizer build of the tests leaves out: memory that libraries outside the
// project keep for the life of the process. GLib allocates its own tables when it is loaded, before
// main, and never frees them; GStreamer brings GLib into every test program that plays media. Qt
// WebEngine (Chromium) keeps some of its objects, and fontconfig some of its own, to the end of the
// programs that show web pages.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\nleak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
