// Metafile objects: the stored vector picture played into the object's rectangle; the count value
// mirrors it (1 upside down, 2 left to right, 3 both).

#include "render/formats/MetafilePlayer.h"
#include "render/objects/ObjectDrawers.h"

#include <utility>

namespace qlx {

void DrawMetafileObject(SDrawContext& ctx, CPageObject& o)
{
    if (!o.metafile || o.metafile->bits.empty())
        return;
    SRect r = DrawRect(o);
    if (o.countValue == 1 || o.countValue == 3)
        std::swap(r.top, r.bottom);
    if (o.countValue == 2 || o.countValue == 3)
        std::swap(r.left, r.right);
    CMetafilePlayer::Play(ctx.dc, o.metafile->bits, r, ctx.compositor.CodePage());
}

} // namespace qlx
