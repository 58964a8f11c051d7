/*
 * Wraps the GStreamer steps that the media code shares: one-time start-up, reading errors from a
 * pipeline's bus, running a pipeline to its end, and giving the MIDI decoder a sound font.
 * EnsureGStreamer has to succeed before the functions that take a pipeline or an element are of
 * use. None of them takes over the caller's reference.
 */
#include "media/GstSupport.h"

#include <gst/gst.h>

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace qlx {

bool EnsureGStreamer()
{
    // The first result is kept for the whole process: a failed start is not tried again.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = gst_init_check(nullptr, nullptr, nullptr); });
    return ready;
}

std::string BusErrorText(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    if (!bus)
        return {};
    std::string text;
    // Does not wait. Messages queued ahead of the error are discarded by the filtered pop.
    if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        text = error && error->message ? error->message : "decoding failed";
        if (error)
            g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return text;
}

bool RunPipelineToEnd(GstElement* pipeline, int limitSeconds)
{
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // The limit is widened before multiplying, as 30 seconds are already 30000000000 nanoseconds.
    // Running out of time gives no message, which counts as failure.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, GstClockTime(limitSeconds) * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return ok;
}

std::string SoundFontPath()
{
    auto isFile = [](const char* path) {
        struct stat info {};
        return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
    };
    // A value that names no regular file is passed over, and the search goes on below.
    if (const char* chosen = std::getenv("QLX_SOUNDFONT"); isFile(chosen))
        return chosen;
    // The small TimGM6mb font is the one scripts/setup installs; the others are taken when present.
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (isFile(path))
            return path;
    return {};
}

void ConfigureDecoderElement(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory)
        return;
    const std::string name = GST_OBJECT_NAME(factory);
    if (name == "fluiddec") {
        // Looked up once, at the first such decoder; a later change of the environment has no
        // effect.
        static const std::string font = SoundFontPath();
        if (!font.empty())
            g_object_set(element, "soundfont", font.c_str(), nullptr);
    }
}

} // namespace qlx
