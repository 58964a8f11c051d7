#pragma once
// The drawers of the object kinds this library paints, one per kind, and the table that installs
// them in a compositor. Each works in page coordinates with the object's rectangle first moved
// by its drawing offset.

#include "render/page/Compositor.h"

namespace qlx {

void DrawTextObject(SDrawContext& context, CPageObject& object);      // Text 1
void DrawRectangleObject(SDrawContext& context, CPageObject& object); // Rectangle 2
void DrawBitmapObject(SDrawContext& context, CPageObject& object);    // Bitmap 3
void DrawBitmapButton(SDrawContext& context, CPageObject& object);    // BitmapButton 5
void DrawLineObject(SDrawContext& context, CPageObject& object);      // Line 6
void DrawCircleObject(SDrawContext& context, CPageObject& object);    // Circle 7
void DrawTextButton(SDrawContext& context, CPageObject& object);      // TextButton 11
void DrawVideoStill(SDrawContext& context, CPageObject& object);      // Video 12
void DrawPolygonObject(SDrawContext& context, CPageObject& object);   // Polygon 13
void DrawMetafileObject(SDrawContext& context, CPageObject& object);  // Metafile 14
void DrawParagraph(SDrawContext& context, CPageObject& object);       // Paragraph 15
void DrawMatrix(SDrawContext& context, CPageObject& object);          // Matrix 19
void DrawExternalWindowPlaceholder(SDrawContext& context, CPageObject& object);   // ExternalWindow 24

// Installs the drawer of every kind above, and of edit and list boxes, in the compositor. The kinds whose drawing needs a
// running player (AnimatedGif, Effect) are installed by their own objects' RegisterDrawers.
void RegisterDrawers(CCompositor& compositor);

// The object's rectangle as drawn this time (moved by its drawing offset).
inline SRect DrawRect(const CPageObject& object)
{
    return object.rect.Offset(object.drawOffset.x, object.drawOffset.y);
}

} // namespace qlx
