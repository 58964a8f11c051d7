#pragma once
// Colours of projects (0x00BBGGRR) as Qt paints them.

#include "platform/Geometry.h"

#include <QColor>

namespace qlx {

inline QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace qlx
