#pragma once
// What every pipeline of the media library shares: starting GStreamer once, the text of a
// pipeline's error, and the set-up of decoders that need more than their defaults (the MIDI
// synthesiser's sound font).

#include <string>

typedef struct _GstElement GstElement;

namespace qlx {

// Initialises GStreamer on first use; false when it cannot start.
bool EnsureGStreamer();
// The first error waiting on the pipeline's bus (taken off it), or empty.
std::string BusErrorText(GstElement* pipeline);
// Plays a pipeline that writes something (a file) to its end; false on an error or after
// `limitSeconds` of real time. The pipeline is stopped after.
bool RunPipelineToEnd(GstElement* pipeline, int limitSeconds);
// Called for every element a decoder adds: the MIDI synthesiser gets the General MIDI sound font.
void ConfigureDecoderElement(GstElement* element);
// The sound font MIDI files play with: $QLX_SOUNDFONT, else the first General MIDI font of the
// system's sound-font folder that exists; empty when none does.
std::string SoundFontPath();

} // namespace qlx
