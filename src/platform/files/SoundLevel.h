#pragma once
// The level of every sound the player makes, from the player's settings: [sound] volume (0 to
// 100, default 100) and mute (default off), which --volume and --mute set for one run. The player
// makes it the master level of its media mix.

#include <cstdint>

namespace qlx {

class CPlayerSettings;

struct SSoundLevel {
    int volume = 100;   // 0 to 100
    bool mute = false;

    // The factor every sample is scaled by: 0 when muted, else the volume as a fraction.
    double Gain() const { return mute ? 0.0 : volume / 100.0; }
};

// A volume outside 0 to 100 is brought into it; a value that is not a number reads as 100.
SSoundLevel ReadSoundLevel(const CPlayerSettings& settings);

} // namespace qlx
