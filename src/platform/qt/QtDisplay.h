#pragma once
// Whether a real window can be opened at all, asked before the Qt application object is made:
// without a display Qt's platform plug-in ends the process on its own, with nothing said.

namespace qlx {

// True when Qt is told to use a platform that needs no display (offscreen, minimal, vnc, ...),
// when a Wayland display is named, or when the X display DISPLAY names accepts a connection.
bool DisplayAvailable();

} // namespace qlx
