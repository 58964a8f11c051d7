#pragma once
// The compositing pass: turns the current page, with its master page behind and its master layer in
// front, into the picture the player window shows. The window's paint handler calls ComposePage
// with a device that draws on the window's frame image, clipped to the invalid region; the pass
// draws straight into it (the frame image already is the off-screen surface, so no second buffer
// is made). Objects whose rectangle is not visible in the clip are skipped before any work.
//
// Each object kind is drawn by the drawer registered for it in the compositor's kind table; kinds
// without a drawer draw nothing. Each drawer is installed with SetDrawer by a RegisterDrawers:
// the table of render/objects/ObjectDrawers and those of the AnimatedGif and Effect objects.

#include "model/PageManager.h"
#include "platform/ChildWindows.h"
#include "platform/DrawDevice.h"
#include "platform/Font.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qlx {

class CCompositor;

struct SComposeOptions {
    int32_t pageWidth = 0;           // the project's page size
    int32_t pageHeight = 0;
    SSize client;                    // the window's client area (page pixels); empty: the page's size
    bool noBackgroundFill = false;   // the window's no-background-fill (see-through) mode
    bool windowFrame = false;        // the project's 1-pixel frame line around the client area
    bool transitionRunning = false;  // the transition window covers the page: draw nothing
    bool printer = false;            // pictures are drawn from their RGB images, stretched backgrounds
};

// What a drawer is given for one object.
struct SDrawContext {
    CDrawDevice& dc;
    CCompositor& compositor;
    CPageManager* pages = nullptr;   // for look-ups (linked objects); may be null in tests
    bool printer = false;
};

using TObjectDrawer = std::function<void(SDrawContext&, CPageObject&)>;

class CCompositor {
public:
    CCompositor();
    ~CCompositor();
    CCompositor(const CCompositor&) = delete;
    CCompositor& operator=(const CCompositor&) = delete;

    // The window paint: background fill, page layers, window frame. `clip` is the bounding box of
    // the region the device is clipped to (page coordinates).
    void ComposePage(CDrawDevice& dc, CPageManager& pages, const SComposeOptions& options, const SRect& clip);
    // Objects that take their size while they are drawn (a Text whose text was set, an edit box
    // that grows with its text) may reach past the clip of the pass that sized them; the area they
    // cover now, and covered before, where it lay outside that clip (page coordinates). Reset by
    // each ComposePage; the window paints it next.
    SRect ResizedOutsideClip() const { return m_resizedOutsideClip; }

    // The page layers alone: background (unless skipBackground), master page, current page,
    // master layer. Printing uses this with a printer device.
    void DrawPageLayers(CDrawDevice& dc, CPageManager& pages, const SComposeOptions& options, bool skipBackground);
    // One page's background: colour over the page, then its picture tiled or once at (0, 0).
    void DrawPageBackground(CDrawDevice& dc, CPage& page, const SComposeOptions& options);
    // The object pass of one page in list order (linked objects, kind dispatch, child-window
    // clipping after each object that owns a child window).
    void DrawPageObjects(CDrawDevice& dc, CPageManager* pages, CPage& page, bool printer);
    // Kind dispatch for one object: skipped when its rectangle (moved by its drawing offset) is
    // not visible on the device, or when it is hidden or not drawable unless `force`.
    void DrawObject(SDrawContext& context, CPageObject& object, bool force = false);

    // The kind table. Kinds 0..kMaxKind; others draw nothing.
    static constexpr int kMaxKind = 31;
    void SetDrawer(int kind, TObjectDrawer drawer);
    bool HasDrawer(int kind) const;

    // Fonts made from logical-font records are kept for the compositor's life: making one is far
    // dearer than drawing with it.
    const CFont& FontFor(const SLogFont& record);
    // Shapes whose pixels follow from nothing but their rectangle and a style and colour (the 3-D
    // circles, a dozen outlines each) are drawn once onto a picture of the pixels they set, at
    // the same device pixels, and copied from it afterwards.
    struct SShapeKey {
        SRect rect;
        int style = 0;
        TColor colour = 0;
        SPoint origin;   // the device's (filled in by DrawCachedShape)
        bool operator==(const SShapeKey&) const = default;
    };
    void DrawCachedShape(CDrawDevice& dc, const SShapeKey& key, const std::function<void(CDrawDevice&)>& draw);
    // Extent of one line of text in a font, measured on a screen-like device of its own.
    SSize MeasureText(const SLogFont& record, std::string_view text);
    // The code page of project text, given to every device this compositor draws or measures
    // with (it must outlive the compositor); nullptr: Windows-1252.
    void SetCodePage(const CCodePage* codePage) { m_codePage = codePage; }
    const CCodePage* CodePage() const { return m_codePage; }

    // Child windows (scroll bars of Bitmap objects). Null: none are made.
    void SetChildWindowFactory(IChildWindowFactory* factory) { m_children = factory; }
    IChildWindowFactory* ChildWindowFactory() const { return m_children; }

    // Sets the window region of every child window shown by an object of the page (and, for the
    // page's child windows, the ones above it on the master layer and current page).
    void ClipChildWindows(CPageManager* pages, CPage& page);

private:
    void DrawLinked(SDrawContext& context, CPageObject& linked);

    std::array<TObjectDrawer, kMaxKind + 1> m_drawers;
    CFontCache m_fonts{64};
    struct SShapeEntry {
        SShapeKey key;
        QImage pixels;   // the pixels the shape set (fourth byte not zero), top-left at `at`
        SPoint at;
    };
    std::vector<SShapeEntry> m_shapes;
    QImage m_measureImage;
    std::unique_ptr<CDrawDevice> m_measure;
    const CCodePage* m_codePage = nullptr;
    IChildWindowFactory* m_children = nullptr;
    SRect m_resizedOutsideClip;
};

// The repaint contract of commands that change how an object looks: its rectangle enlarged by 2
// on every side joins the run's dirty rectangle.
inline SRect DirtyRectOf(const SRect& objectRect) { return objectRect.Inflated(2, 2); }
// What a run invalidates when it ends: the dirty rectangle enlarged by 1 more pixel (nothing when
// empty).
inline SRect InvalidRectOfDirty(const SRect& dirty) { return dirty.IsEmpty() ? SRect{} : dirty.Inflated(1, 1); }
// The strips a frame-line window invalidates when it is resized, maximised or restored.
void FrameLineStrips(const SSize& client, SRect& right, SRect& bottom);

// Whether objects of the kind show a child window of their own (video, external window, web
// browser, Flash, list box).
bool ShowsChildWindow(int kind);
// An object's rectangle as the objects painted above a child window see it: a Rectangle one pixel
// wider and higher (its border lies on its right and bottom edge), attached scroll bars included.
SRect PaintedBounds(const CPageObject& object);
// The union of the painted bounds of every object drawn above object `index` of `page`: the later
// objects of its page, plus the master layer when the page is current, plus the master layer and
// the current page when it is the master page. Hidden, Script and Group objects do not count.
CRegion RegionAbove(CPageManager* pages, const CPage& page, size_t index);

} // namespace qlx
