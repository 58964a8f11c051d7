// Leak reports the sanitizer build of the tests leaves out: memory that libraries outside the
// project keep for the life of the process. GLib allocates its own tables when it is loaded, before
// main, and never frees them; GStreamer brings GLib into every test program that plays media.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\n";
}
