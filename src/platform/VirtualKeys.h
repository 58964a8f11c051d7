#pragma once
// Key codes as the player's projects know them (the Windows virtual-key numbers): scripts bind
// keys by names built from these codes, so every back end reports keys in this numbering.
// Letters are their upper-case ASCII code ('A' = 65), digits their ASCII code ('0' = 48).

#include <cstdint>

namespace qlx {

enum EVirtualKey : int {
    kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04,
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D,
    kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,   // Menu is the Alt key
    kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
    kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,   // Prior/Next: page up/down
    kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
    kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E,
    kVkNumpad0 = 0x60,   // .. kVkNumpad0 + 9
    kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F,
    kVkF1 = 0x70,        // .. kVkF1 + 23 (F24)
    kVkNumLock = 0x90, kVkScroll = 0x91,
    kVkOemPlus = 0xBB, kVkOemMinus = 0xBD,   // the main keyboard's = + and - _ keys
};

// Button and modifier state passed with mouse and key events. The values of the first five are
// those of the original mouse messages' key-state word.
enum EKeyState : uint32_t {
    kStateLButton = 0x01,
    kStateRButton = 0x02,
    kStateShift = 0x04,
    kStateControl = 0x08,
    kStateMButton = 0x10,
    kStateAlt = 0x20,
};

} // namespace qlx
