#pragma once
// How the player window has its pages composed: the options follow from the project's window
// settings and the window's client area (page pixels), the same for painting the window and for
// the new page a transition reveals.

#include "model/ProjectSettings.h"
#include "render/page/Compositor.h"

namespace qlx {

inline SComposeOptions WindowComposeOptions(const CProjectSettings& settings, SSize client)
{
    SComposeOptions options;
    options.pageWidth = settings.pageWidth;
    options.pageHeight = settings.pageHeight;
    options.client = client;
    options.noBackgroundFill = settings.seeThrough;
    options.windowFrame = settings.frameLine;
    return options;
}

} // namespace qlx
