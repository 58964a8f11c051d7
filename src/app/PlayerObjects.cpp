/*
 * Passes page events, input and queries on to the parts that handle scroll bars, list boxes and
 * edit boxes. The constructor builds the edit and list controllers from the shared services; after
 * that each event is sorted by the object's kind and handed over. Windows are made in
 * PrepareWindows, for page and master objects alike, and taken down in OnObjectsLeave. The class
 * itself keeps little state beyond the number sequence for list shuffles.
 */
#include "app/PlayerObjects.h"

#include "platform/ListViewWindow.h"
#include "platform/VirtualKeys.h"
#include "render/objects/BitmapObject.h"

namespace qlx {

// m_random is seeded from m_services, since the parameter is already moved from; this needs
// m_services to be declared first.
CPlayerObjects::CPlayerObjects(SServices services) : m_services(std::move(services)), m_random(m_services.randomSeed)
{
    SEditBoxServices edit;
    edit.runner = m_services.runner;
    edit.compositor = m_services.compositor;
    edit.loop = m_services.loop;
    edit.clipboard = m_services.clipboard;
    edit.codePage = m_services.codePage;
    IHostWindow* window = m_services.window;
    // The width is asked for at each call, so edit boxes see the window's present size and not the
    // one at start.
    edit.clientWidth = [window] { return window->ClientSize().cx; };
    m_editBoxes = std::make_unique<CEditBoxController>(edit);

    SListBoxServices lists;
    lists.runner = m_services.runner;
    lists.listViews = m_services.listViews;
    lists.files = m_services.files;
    // Shuffles draw from the player's own sequence, seeded like the script's random numbers.
    lists.random = [this](uint32_t bound) {
        // A linear congruential step that wraps at 32 bits. The low 8 bits are dropped because
        // they repeat with short periods. From 1 the state becomes 1103527590, shifted 4310654, so
        // a bound of 10 gives 4. A bound of 0 gives 0, avoiding a division by zero, yet still
        // advances the sequence.
        m_random = m_random * 1103515245u + 12345u;
        return bound == 0 ? 0u : (m_random >> 8) % bound;
    };
    lists.doubleClicked = m_services.listDoubleClicked;
    m_listBoxes = std::make_unique<CListBoxController>(lists);
    m_listBoxes->RegisterCommands(*m_services.runner);
}

void CPlayerObjects::PrepareWindows(CPageObject& object)
{
    if (object.kind == kKindBitmap) {
        IMessageLoop* loop = m_services.loop;
        CreateScrollBars(object, m_services.childWindows, [loop](const SRect& rect) { loop->Invalidate(rect); });
    } else if (object.kind == kKindListBox) {
        m_listBoxes->CreateWindow(object);
    }
}

void CPlayerObjects::OnObjectSetUp(CPage&, CPageObject& object)
{
    PrepareWindows(object);
    // Variables are published for edit boxes set up with a page; the master path below prepares
    // windows only.
    if (object.kind == kKindEditBox)
        m_editBoxes->PublishVariables(object);
}

void CPlayerObjects::OnMasterObjectPrepared(CPage&, CPageObject& object)
{
    PrepareWindows(object);
}

void CPlayerObjects::OnObjectsLeave(CPage& page)
{
    for (auto& object : page.objects) {
        if (object->kind == kKindBitmap)
            DestroyScrollBars(*object);
    }
    m_listBoxes->DestroyWindows(page);
    // Edit boxes have no window to destroy here, but one holding the focus must give it up before
    // the page goes.
    m_editBoxes->UnfocusAll(page);
}

void CPlayerObjects::OnShowChildWindows(CPageObject& object, bool visible)
{
    // A list's window is shown and hidden by its controller, so the scroll bar handling below is
    // for the other kinds.
    if (object.kind == kKindListBox) {
        m_listBoxes->ShowWindow(object, visible);
        return;
    }
    for (const auto& bar : object.scrollBars)
        if (bar)
            bar->SetVisible(visible);
    // The bars lie beside the frame, outside the rectangle that the caller repaints.
    if (const SRect area = RectWithScrollBars(object); area != object.rect.Normalized())
        m_services.loop->Invalidate(area);
}

bool CPlayerObjects::OnEditBoxMouse(CPageObject& object, SPoint point, EEditBoxMouse what)
{
    switch (what) {
    case EEditBoxMouse::Press:
        // The Shift state is read at the moment of the press and handed over with it; the other
        // mouse steps do not need it.
        m_editBoxes->OnMouseDown(object, point, m_services.loop->IsKeyDown(kVkShift));
        break;
    case EEditBoxMouse::DoubleClick:
        m_editBoxes->OnDoubleClick(object, point);
        break;
    case EEditBoxMouse::Move:
        m_editBoxes->OnMouseMove(object, point);
        break;
    case EEditBoxMouse::Release:
        m_editBoxes->OnMouseUp(object, point);
        break;
    }
    // Each of the four steps counts as handled, whatever the controller did with it.
    return true;
}

void CPlayerObjects::OnEditBoxFocusLost(CPageObject& object)
{
    m_editBoxes->Unfocus(object);
}

bool CPlayerObjects::OnKeyDown(int virtualKey, uint32_t keyState)
{
    return m_editBoxes->OnKeyDown(virtualKey, keyState);
}

bool CPlayerObjects::OnChar(char32_t character)
{
    return m_editBoxes->OnChar(character);
}

std::optional<double> CPlayerObjects::QueryObject(std::string_view name, CPageObject& object, std::string_view)
{
    // Bitmaps and Video stills may show their re-fitted display picture; other kinds show their
    // first picture (a BitmapButton's normal state, a Matrix cell).
    const bool placed = object.kind == kKindBitmap || object.kind == kKindVideo;
    // Bound by reference, so asking for a size does not copy the picture.
    const CPicture& picture = placed ? DisplayedPicture(object) : object.pictures[0];
    if (name == "imagewidth")
        return picture.width;
    if (name == "imageheight")
        return picture.height;
    // The origin is answered for objects of any kind, not just for those that can be panned.
    if (name == "imagescrollx")
        return object.pictureOrigin.x;
    if (name == "imagescrolly")
        return object.pictureOrigin.y;
    if (name == "scrollbarsize") {
        // Only a list has a window of its own with a scroll bar; it counts while it shows.
        const IListViewWindow* list = object.kind == kKindListBox && object.listBox ? object.listBox->Window() : nullptr;
        // Kinds other than lists, and lists without a window or a vertical bar, answer 0 and not
        // an empty result: the name is known, there is just no bar.
        return list && list->HasVerticalScrollBar() ? list->VerticalScrollBarWidth() : 0;
    }
    return std::nullopt;
}

void CPlayerObjects::VideoMoved(CPageObject& object)
{
    if (m_services.videoMoved)
        m_services.videoMoved(object);
}

bool CPlayerObjects::PlaceWindow(CPageObject& object)
{
    // False tells the caller that nothing was placed here; only list windows are moved through
    // this hook.
    if (object.kind != kKindListBox)
        return false;
    m_listBoxes->MoveWindow(object);
    return true;
}

} // namespace qlx
