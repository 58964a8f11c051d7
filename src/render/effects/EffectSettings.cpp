// The Effect object's fields as the engine reads them.

#include "model/PageObject.h"
#include "model/KindValues.h"
#include "render/effects/EffectEngine.h"

namespace qlx {

// Copies the fields of an Effect object into one plain settings struct, so the effect engine reads
// its size, limits, type, colours, actions and timing from there.
SEffectSettings SEffectSettings::FromObject(const CPageObject& object)
{
    SEffectSettings s;
    s.objectWidth = object.rect.Width();
    s.objectHeight = object.rect.Height();
    s.maxWidth = EffectMaxWidth(object);
    s.maxHeight = EffectMaxHeight(object);
    s.type = object.styleValue;
    s.colourMode = object.value4;
    s.colourA = object.colour1;
    s.colourB = object.colour2;
    s.colour3 = object.colour3;
    s.hoverAction = uint32_t(object.hoverAction);
    s.pressAction = uint32_t(object.pressAction);
    if (object.HasPicture(0)) {
        const CPicture& picture = object.pictures[0];
        // data() gives a pointer into the object's own picture, so it must not be used after that
        // picture is changed or destroyed.
        s.pictureRgb = picture.rgb.data();
        s.pictureWidth = picture.width;
        s.pictureHeight = picture.height;
    }
    s.periodMs = object.countValue;
    s.paused = object.value3 != 0;
    return s;
}

} // namespace qlx
