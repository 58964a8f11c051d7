#pragma once
// The Windows logical-font record as projects store it.

#include <cstdint>
#include <string>

namespace qlx {

struct CLogFont {
    int32_t height = 20;          // negative: character height in pixels; positive: cell height
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 32;
    std::string faceName = "Arial";   // at most 31 characters

    friend bool operator==(const CLogFont&, const CLogFont&) = default;
};

} // namespace qlx
