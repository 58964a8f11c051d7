#pragma once
// Qt key codes to the virtual-key numbers projects bind their keys with.

#include <Qt>

namespace qlx {

// The virtual-key code of a Qt key, or 0 for keys without one. Shifted symbols of the US layout
// give the code of their unshifted key ('!' is the key '1'), since the code names a key, not a
// character; keys of the numeric keypad give the keypad codes.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace qlx
