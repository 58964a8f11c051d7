#pragma once
// The logical-font record projects store for every text (the 60-byte record of the original
// platform: five 32-bit values, eight bytes, a 32-byte face name). One type for the model, the
// renderer and the platform alike, kept as plain fields; CFont turns it into a font that draws.

#include <cstdint>
#include <string>

namespace qlx {

enum EFontWeight : int32_t {
    kFwDontCare = 0,   // the default weight (normal)
    kFwThin = 100, kFwExtraLight = 200, kFwLight = 300, kFwNormal = 400, kFwMedium = 500,
    kFwSemiBold = 600, kFwBold = 700, kFwExtraBold = 800, kFwHeavy = 900,
};

enum EFontCharSet : uint8_t {
    kAnsiCharSet = 0, kDefaultCharSet = 1, kSymbolCharSet = 2, kShiftJisCharSet = 128,
    kHangulCharSet = 129, kGb2312CharSet = 134, kChineseBig5CharSet = 136, kOemCharSet = 255,
    kGreekCharSet = 161, kTurkishCharSet = 162, kHebrewCharSet = 177, kArabicCharSet = 178,
    kBalticCharSet = 186, kRussianCharSet = 204, kEastEuropeCharSet = 238,
};

struct SLogFont {
    // Negative: the character height (em height, without internal leading) in pixels. Positive:
    // the cell height (ascent + descent) in pixels. 0: the default size.
    int32_t height = 0;
    // Average character width in pixels; 0 keeps the face's own proportions.
    int32_t width = 0;
    int32_t escapement = 0;    // angle of the text line, tenths of a degree, counter-clockwise
    int32_t orientation = 0;   // angle of each character; the player draws with escapement only
    int32_t weight = kFwNormal;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = kAnsiCharSet;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;   // low 2 bits pitch (1 fixed, 2 variable), high 4 bits family
    std::string faceName;         // bytes in the project's code page, at most 31 characters

    friend bool operator==(const SLogFont&, const SLogFont&) = default;
};

// Family bits of pitchAndFamily.
enum EFontFamily : uint8_t {
    kFfDontCare = 0x00, kFfRoman = 0x10, kFfSwiss = 0x20, kFfModern = 0x30, kFfScript = 0x40,
    kFfDecorative = 0x50,
};

} // namespace qlx
