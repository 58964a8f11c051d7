#pragma once
// The six kind values of an object mean something different for each kind. Their slots are named
// here (slot 0 holds kind value 1), and code reads them through the accessors below rather than
// through bare indexes.

#include "model/PageObject.h"

#include <cstddef>
#include <cstdint>

namespace qlx {

namespace kind_value {

inline constexpr size_t kScriptKeyAlt = 0;       // Script: the key binding wants Alt held
inline constexpr size_t kTextAntiAlias = 0;      // Text: drawn smoothed
inline constexpr size_t kButtonFrame3D = 0;      // BitmapButton: a 3-D frame around the picture
inline constexpr size_t kButtonAlphaMode = 1;    // BitmapButton: state pictures with alpha masks
inline constexpr size_t kGifLoop = 0;            // AnimatedGif: starts again after the last frame
inline constexpr size_t kGifHideAtEnd = 1;       // AnimatedGif: hidden after the last frame
inline constexpr size_t kGifScriptAtEnd = 2;     // AnimatedGif: its main script runs after the last frame
inline constexpr size_t kGifSpeedPercent = 3;    // AnimatedGif: frame delays scaled by 100 / this
inline constexpr size_t kVideoFullScreen = 1;    // Video
inline constexpr size_t kVideoEndAction = 2;
inline constexpr size_t kVideoSound = 3;
inline constexpr size_t kVideoLoop = 4;
inline constexpr size_t kVideoSpeed = 5;         // thousandths of the normal speed
inline constexpr size_t kEditBoxConversion = 2;  // EditBox: 1 integer, 2 real, else text only
inline constexpr size_t kEffectMaxWidth = 2;     // Effect: the largest frame computed
inline constexpr size_t kEffectMaxHeight = 3;
inline constexpr size_t kExternalInset = 2;      // ExternalWindow: the host 2 pixels inside the rectangle
inline constexpr size_t kExternalCloseOnHide = 3; // ExternalWindow: the program ends when the object hides
inline constexpr size_t kExternalPoliteClose = 4; // ExternalWindow: asked to close rather than ended
inline constexpr size_t kListBoxAddDropped = 5;  // ListBox: files dropped on it become items
inline constexpr size_t kPointerShape = 5;       // the pointer shape over the object

} // namespace kind_value

inline bool ScriptKeyWantsAlt(const CPageObject& o)
{
    return o.kindValues[kind_value::kScriptKeyAlt] != 0;
}

inline bool TextIsAntiAliased(const CPageObject& o)
{
    return o.kindValues[kind_value::kTextAntiAlias] != 0;
}

inline bool ButtonHas3DFrame(const CPageObject& o)
{
    return o.kindValues[kind_value::kButtonFrame3D] != 0;
}

inline bool ButtonUsesAlphaMode(const CPageObject& o)
{
    return o.kindValues[kind_value::kButtonAlphaMode] != 0;
}

inline bool GifLoops(const CPageObject& o)
{
    return o.kindValues[kind_value::kGifLoop] != 0;
}

inline bool GifHidesAtEnd(const CPageObject& o)
{
    return o.kindValues[kind_value::kGifHideAtEnd] != 0;
}

inline bool GifRunsScriptAtEnd(const CPageObject& o)
{
    return o.kindValues[kind_value::kGifScriptAtEnd] != 0;
}

inline int32_t GifSpeedPercent(const CPageObject& o)
{
    return o.kindValues[kind_value::kGifSpeedPercent];
}

inline int32_t EditBoxConversion(const CPageObject& o)
{
    return o.kindValues[kind_value::kEditBoxConversion];
}

inline int32_t EffectMaxWidth(const CPageObject& o)
{
    return o.kindValues[kind_value::kEffectMaxWidth];
}

inline int32_t EffectMaxHeight(const CPageObject& o)
{
    return o.kindValues[kind_value::kEffectMaxHeight];
}

inline bool ExternalWindowInset(const CPageObject& o)
{
    return o.kindValues[kind_value::kExternalInset] != 0;
}

inline bool ExternalWindowClosesOnHide(const CPageObject& o)
{
    return o.kindValues[kind_value::kExternalCloseOnHide] == 1;
}

inline bool ExternalWindowClosesPolitely(const CPageObject& o)
{
    return o.kindValues[kind_value::kExternalPoliteClose] != 0;
}

inline bool ListBoxAddsDroppedFiles(const CPageObject& o)
{
    return o.kindValues[kind_value::kListBoxAddDropped] != 0;
}

inline int32_t PointerShape(const CPageObject& o)
{
    return o.kindValues[kind_value::kPointerShape];
}

} // namespace qlx
