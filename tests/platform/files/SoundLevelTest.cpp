// The level of the player's sound as the settings give it.

#include "platform/files/PlayerSettings.h"
#include "platform/files/SoundLevel.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Each case begins with a fresh settings object, so the first row shows the default of full
// volume. Numbers outside 0 to 100 are held to the nearer end, and a value that is no number
// leaves 100. Mute keeps the volume that was read, 40, and brings only the gain down to 0.0.
TEST(SoundLevel, ComesFromTheSoundSettings)
{
    struct SCase {
        std::vector<SSettingAssignment> settings;
        int volume;
        bool mute;
        double gain;
    };
    const SCase cases[] = {
        {{}, 100, false, 1.0},
        {{{"sound", "volume", "35"}}, 35, false, 0.35},
        {{{"Sound", "Volume", "150"}}, 100, false, 1.0},
        {{{"sound", "volume", "-3"}}, 0, false, 0.0},
        {{{"sound", "volume", "loud"}}, 100, false, 1.0},
        {{{"sound", "volume", "40"}, {"sound", "mute", "yes"}}, 40, true, 0.0},
    };
    for (const SCase& c : cases) {
        CPlayerSettings settings;
        for (const SSettingAssignment& assignment : c.settings)
            settings.Override(assignment);
        const SSoundLevel level = ReadSoundLevel(settings);
        EXPECT_EQ(level.volume, c.volume);
        EXPECT_EQ(level.mute, c.mute);
        EXPECT_DOUBLE_EQ(level.Gain(), c.gain);
    }
}

} // namespace
} // namespace qlx
