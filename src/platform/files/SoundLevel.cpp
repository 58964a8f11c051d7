/*
 * Reads the sound settings into one value, clamping the volume as 64 bits before it is narrowed to
 * int.
 */
#include "platform/files/SoundLevel.h"

#include "platform/files/PlayerSettings.h"

#include <algorithm>

namespace qlx {

SSoundLevel ReadSoundLevel(const CPlayerSettings& settings)
{
    SSoundLevel level;
    level.volume = int(std::clamp<int64_t>(settings.Integer("sound", "volume", 100), 0, 100));
    level.mute = settings.Bool("sound", "mute", false);
    return level;
}

} // namespace qlx
