#pragma once
// The effect types of Effect objects (their style value).

namespace qlx {

enum EEffectType : int {
    kEffectPlasma = 0,
    kEffectClouds = 1,
    kEffectFire = 2,
    kEffectWarp = 3,     // the picture warped by a plasma
    kEffectRelief = 4,   // the picture as a turning relief of points
    kEffectLight = 5,    // a light moving over the picture
    kEffectZoom = 6,     // the picture tiled, turning and zooming
};

// Types from the warp on need the object's picture.
constexpr bool EffectNeedsPicture(int type)
{
    return type >= kEffectWarp;
}

} // namespace qlx
