// Mouse, cursors and click actions of the player window.

#include "app/PlayerWnd.h"

#include "app/PlayerObjects.h"
#include "app/PlayerWndBridges.h"
#include "model/KindValues.h"
#include "platform/VirtualKeys.h"
#include "render/forms/TooltipTracker.h"
#include "render/objects/BitmapObject.h"
#include "render/objects/HitTest.h"
#include "render/objects/Matrix.h"
#include "render/objects/ObjectDrawers.h"
#include "render/objects/Paragraph.h"

namespace qlx {

namespace {

// The cursors of pointer shape numbers 1 to 11 and 17 (the player's own cursor set).
struct SShapeCursor {
    int number;
    ECursorShape shape;
};
// Numbers 12 to 16 have no row because CursorFor takes them from the custom cursors.
constexpr SShapeCursor kShapeCursors[] = {
    {1, ECursorShape::Hand},     {2, ECursorShape::Cross},    {3, ECursorShape::IBeam},
    {4, ECursorShape::Wait},     {5, ECursorShape::Help},     {6, ECursorShape::SizeAll},
    {7, ECursorShape::UpArrow},  {8, ECursorShape::No},       {9, ECursorShape::AppStarting},
    {10, ECursorShape::SizeNS},  {11, ECursorShape::SizeWE},  {17, ECursorShape::Blank},
};
// Lies outside the range 1 to 17 that UpdateCursor passes on as tags, so the hand set through
// m_handPointer stays distinct from shape number 1.
constexpr int kHandPointerTag = 18015;

bool UsesPointerShape(int32_t kind)
{
    // Kinds not listed, such as paragraphs, do not apply a pointer shape of their own; over them
    // UpdateCursor uses the page's shape.
    switch (kind) {
    case kKindText: case kKindRectangle: case kKindBitmap: case kKindHotSpot: case kKindBitmapButton:
    case kKindCircle: case kKindTextButton: case kKindPolygon: case kKindMatrix: case kKindEditBox:
    case kKindPictureShape:
        return true;
    default:
        return false;
    }
}

bool PictureDraggable(const CPageObject& object)
{
    // A picture fitted to its frame has nothing to pan, so it is excluded along with locked ones.
    // OnMouseDown starts a picture drag only when all these conditions hold.
    return object.kind == kKindBitmap && object.scrollBarsAllowed && !object.fitToFrame && !object.panningLock
        && object.panByDragging;
}

} // namespace

std::array<CPage*, 3> CPlayerWnd::InputPages() const
{
    if (!m_pages)
        return {nullptr, nullptr, nullptr};
    // The order is the order of input: the master layer gets the first chance at a point, then the
    // current page, then the master page. Any entry may be null, so callers test each one.
    return {m_pages->masterLayer.get(), m_pages->CurrentPage(), m_pages->masterPage.get()};
}

CPlayerWnd::SPageInput& CPlayerWnd::InputOf(const CPage& page)
{
    // Indexing creates an empty record the first time a page is used. The key is the page's
    // address, so a record has meaning only while that page object lives.
    return m_pageInput[&page];
}

CPageObject* CPlayerWnd::TargetOnPage(CPage& page, const std::string& name) const
{
    // An empty name means no target. The search covers the given page alone, so an object cannot
    // name a target on another layer.
    return name.empty() ? nullptr : page.FindObject(name, true);
}

void CPlayerWnd::Repaint(const SRect& rect, int grow)
{
    // With grow above 0 even an empty rectangle is repainted, since growing gives it an area: a
    // point at 10,10 grown by 2 covers 8,8 to 12,12. Normalizing comes first, so that swapped
    // edges grow outward and not inward.
    if (!rect.IsEmpty() || grow > 0)
        m_services.loop->Invalidate(rect.Normalized().Inflated(grow, grow));
}

SCursor CPlayerWnd::CursorFor(int shapeNumber) const
{
    SCursor cursor;
    cursor.tag = shapeNumber;
    // Numbers 12 to 16 map to slots 0 to 4, so 14 reads slot 2. An empty slot gives the default
    // shape with tag 0, so the tag does not claim a cursor that is absent.
    if (shapeNumber >= 12 && shapeNumber <= 16) {
        if (m_customCursors[shapeNumber - 12])
            return *m_customCursors[shapeNumber - 12];
        cursor.tag = 0;
        return cursor;
    }
    // A number without a row keeps the default shape but still carries its number as the tag.
    for (const SShapeCursor& entry : kShapeCursors)
        if (entry.number == shapeNumber)
            cursor.shape = entry.shape;
    return cursor;
}

void CPlayerWnd::UpdateCursor()
{
    IHostWindow& window = *m_services.window;
    // The hand has priority over object and page shapes until m_handPointer is cleared, which a
    // left press does.
    if (m_handPointer) {
        SCursor hand;
        hand.shape = ECursorShape::Hand;
        hand.tag = kHandPointerTag;
        window.SetCursor(hand);
        return;
    }
    CPage* page = m_pages ? m_pages->CurrentPage() : nullptr;
    // An object under the pointer with a shape of its own wins over the page's.
    for (CPage* p : InputPages()) {
        // Relies on the hoverObject that Hover keeps for each page, so Hover must have run for the
        // current point first.
        if (!p || !p->hoverObject)
            continue;
        const CPageObject& object = *p->hoverObject;
        int shape = PointerShape(object);
        if (UsesPointerShape(object.kind) && shape >= 1 && shape <= 17) {
            window.SetCursor(CursorFor(shape));
            return;
        }
        // The frontmost hovered object decides alone. If it has no usable shape, objects on the
        // layers behind it are not tried and the page's shape applies.
        break;
    }
    // Numbers beyond 17, and custom cursors that were not loaded, leave the default pointer.
    int pageShape = page ? page->pointerShape : 0;
    // The custom slot is tested here as well, so a page with shape 13 and an empty slot 1 falls
    // through to the plain default cursor below.
    bool known = pageShape >= 1 && pageShape <= 17 && (pageShape < 12 || pageShape > 16 || m_customCursors[pageShape - 12]);
    if (known) {
        window.SetCursor(CursorFor(pageShape));
        return;
    }
    window.SetCursor(SCursor{});
}

// ---------------------------------------------------------------------------------------------
// Press

void CPlayerWnd::HideMenus(CPage& page, SPoint point, CPageObject* underPoint)
{
    // Closes the open menus of one page, recognized by their name prefix, when a press lands
    // elsewhere.
    for (auto& object : page.objects) {
        if (!object->name.starts_with("CBK_Menu") || object->hidden)
            continue;
        if (object->rect.Normalized().Contains(point))
            continue;
        // The menu that the pressed object controls is left to its press action. With toggle
        // action 10, hiding an open menu here would make the toggle show it again, and a second
        // press could never close it.
        if (underPoint && !underPoint->pressTarget.empty()
            && TargetOnPage(page, underPoint->pressTarget) == object.get())
            continue;
        SetHiddenWithWindow(*object, page, true);
        Repaint(object->rect, 2);
    }
}

void CPlayerWnd::ApplyPressAction(CPage& page, CPageObject& target, int action, bool second, bool hasSecond)
{
    // Actions that last as long as the button is down store their target in a held slot of the
    // page; ReleaseOnPage hides what it finds there. The first and second target have separate
    // slots, so one press can hold both.
    SPageInput& input = InputOf(page);
    CPageObject*& held = second ? input.heldPressTarget2 : input.heldPressTarget;
    switch (action) {
    case 0:
        // Action 0 shows the target for the duration of the press, while action 8 shows it and
        // leaves it visible.
        SetHiddenWithWindow(target, page, false);
        held = &target;
        break;
    case 8:
        SetHiddenWithWindow(target, page, false);
        break;
    case 9:
        // Action 9 hides the target. With a second target present, the first one disappears at
        // once to make room for it; otherwise the target is only noted and disappears on release.
        if (!second && hasSecond)
            SetHiddenWithWindow(target, page, true);
        else
            held = &target;
        break;
    case 10:
        SetHiddenWithWindow(target, page, !target.hidden);
        break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        if (second && action == 1)
            m_services.window->SetFocus();
        // Actions 1 to 7 are passed to all extensions without stopping at the first, as the call
        // gives no sign of who handled it.
        for (IPlayerExtension* extension : m_extensions)
            extension->OnVideoOperation(target, action);
        break;
    default:
        break;
    }
    Repaint(target.rect, 0);
}

void CPlayerWnd::PressOnPage(CPage& page, CPageObject& object, SPoint point)
{
    SPageInput& input = InputOf(page);
    // A press on another object of the same page ends the earlier edit box press, and the
    // extensions hear of it before the new press is handled.
    if (input.pressedEditBox && input.pressedEditBox != &object) {
        for (IPlayerExtension* extension : m_extensions)
            extension->OnEditBoxFocusLost(*input.pressedEditBox);
        input.pressedEditBox = nullptr;
    }
    if (object.kind == kKindEditBox) {
        input.pressedEditBox = &object;
        // The first extension that accepts the press ends the round. Edit boxes return here, so
        // their press targets and mouse state are not touched.
        for (IPlayerExtension* extension : m_extensions)
            if (extension->OnEditBoxMouse(object, point, IPlayerExtension::EEditBoxMouse::Press))
                break;
        return;
    }
    if (object.kind == kKindParagraph && object.paragraph) {
        // Remembered so that OnMouseMove can pass on drags and ReleaseOnPage can end the press
        // even when the pointer has left the paragraph.
        input.pressedParagraph = &object;
        SParagraphResponse response = object.paragraph->Press(point, DrawRect(object));
        if (response.invalidate)
            Repaint(object.rect, 0);
        // The response carries the timer period itself, and 0 means that no timer is wanted.
        if (response.startTimer)
            m_services.loop->SetTimer(kTimerParagraph, response.startTimer);
        if (response.killTimer)
            m_services.loop->KillTimer(kTimerParagraph);
    }
    // The mouse state is 2 while pressed, 1 with the pointer over the object and 0 once it has
    // left. Just the three kinds tested below are repainted for it here.
    object.mouseState = 2;
    if (object.kind == kKindText || object.kind == kKindBitmapButton || object.kind == kKindTextButton)
        Repaint(object.rect, 0);
    // Judged by the name alone, so a second target that does not exist on the page still makes
    // action 9 hide the first target at once.
    const bool hasSecond = !object.pressTarget2.empty();
    if (CPageObject* target = TargetOnPage(page, object.pressTarget))
        ApplyPressAction(page, *target, object.pressAction, false, hasSecond);
    if (CPageObject* target = TargetOnPage(page, object.pressTarget2))
        ApplyPressAction(page, *target, object.pressAction2, true, hasSecond);
}

void CPlayerWnd::SetMatrixCell(CPageObject& object, SPoint point)
{
    SMatrixCell cell = MatrixCellFromPoint(object, point);
    // Publishes the cell as evaluator variables. Callers do this before running the object's
    // script, so the script can read which cell was meant.
    m_evaluator.SetNumber("MXCOL", cell.column);
    m_evaluator.SetNumber("MXROW", cell.row);
}

void CPlayerWnd::OnMouseDown(EMouseButton button, SPoint point, uint32_t keyState)
{
    CollectRetired();
    m_mousePoint = point;
    m_buttons = keyState;
    // The pointer position and button state are stored before this, so queries such as "mousex"
    // are right even when an extension claims the press.
    for (IPlayerExtension* extension : m_extensions)
        if (extension->OnMouseButton(button, true))
            return;
    if (button != EMouseButton::Left)
        return;
    // A press on the transition window shows the new page at once.
    if (m_transition->OnMouseDown())
        return;
    if (!m_pages || !m_pages->CurrentPage())
        return;
    for (IPlayerExtension* extension : m_extensions) {
        if (extension->OnPagePress(point)) {
            // The press belongs to the extension. Clearing the pressed object keeps the later
            // release from matching it and being taken for a click.
            m_pressedObject = nullptr;
            m_pressedPage = nullptr;
            return;
        }
    }
    m_handPointer = false;
    CPageObject* pressed = nullptr;
    CPage* pressedPage = nullptr;
    // Goes from front to back and stops at the first page with a hit. Menus on pages behind that
    // one stay open, because the loop does not reach them.
    for (CPage* page : InputPages()) {
        if (!page)
            continue;
        CPageObject* hit = HitTestPage(*page, point);
        // Menus close before the press is applied, so that a menu shown by the press action is not
        // hidden again straight away.
        HideMenus(*page, point, hit);
        if (hit) {
            PressOnPage(*page, *hit, point);
            pressed = hit;
            pressedPage = page;
            break;
        }
    }
    if (m_tooltips)
        m_tooltips->HideBubble();
    // A press anywhere but on the focused edit box takes the focus from it.
    if (CPageObject* focused = m_objects->EditBoxes().Focused(); focused && focused != pressed)
        m_objects->EditBoxes().Unfocus(*focused);
    m_pressPoint = point;
    m_pressedObject = pressed;
    m_pressedPage = pressedPage;
    // An edit box press ends here, without mouse capture, window focus or a mouse-down script.
    if (pressed && pressed->kind == kKindEditBox)
        return;

    IHostWindow& window = *m_services.window;
    if (pressed && PictureDraggable(*pressed)) {
        m_pictureDrag = true;
        // The drag is measured from this origin and m_pressPoint, so both must stay unchanged
        // until the button is released.
        m_pictureOriginAtPress = pressed->pictureOrigin;
        window.CaptureMouse(true);
    }
    // A window without a caption can be moved by its background, but only when the press hit no
    // object and the setting allows it.
    if (!pressed && !m_settings.caption && m_settings.dragByBackground) {
        m_windowDrag = true;
        // The cursor is taken in screen coordinates, because client coordinates shift along with
        // the window while it is being moved.
        m_dragCursorStart = window.CursorScreenPos();
        m_dragWindowRect = window.WindowRect();
        window.CaptureMouse(true);
    }
    window.SetFocus();
    if (!pressed)
        return;
    if (pressed->kind == kKindTextButton || pressed->kind == kKindBitmapButton) {
        // Capture lets a button receive the release even when the pointer has left the window by
        // then.
        m_buttonCapture = true;
        window.CaptureMouse(true);
    }
    if (pressed->kind == kKindMatrix)
        SetMatrixCell(*pressed, point);
    // The script runs last, when the pressed object, drag state and matrix cell are already in
    // place for it.
    RunScript(pressed->scripts[kScriptMouseDown], pressed->name);
}

void CPlayerWnd::OnMouseDoubleClick(EMouseButton button, SPoint point, uint32_t keyState)
{
    if (button == EMouseButton::Left && m_pages && m_pages->CurrentPage()) {
        // Looks for the frontmost object. An edit box gets a double click of its own; anything
        // else is treated as another press, so fast repeated clicks on a button all count.
        for (CPage* page : InputPages()) {
            CPageObject* hit = page ? HitTestPage(*page, point) : nullptr;
            if (!hit)
                continue;
            if (hit->kind == kKindEditBox) {
                for (IPlayerExtension* extension : m_extensions)
                    if (extension->OnEditBoxMouse(*hit, point, IPlayerExtension::EEditBoxMouse::DoubleClick))
                        break;
                return;
            }
            break;
        }
    }
    OnMouseDown(button, point, keyState);
}

// ---------------------------------------------------------------------------------------------
// Release and click actions

bool CPlayerWnd::ReleaseOnPage(CPage& page, SPoint point)
{
    // Ends the press on one page and returns true only when a click was completed there, that is,
    // when press and release hit the same object.
    SPageInput& input = InputOf(page);
    CPageObject* hit = HitTestPage(page, point);
    if (input.pressedEditBox && hit == input.pressedEditBox) {
        for (IPlayerExtension* extension : m_extensions)
            extension->OnEditBoxMouse(*hit, point, IPlayerExtension::EEditBoxMouse::Release);
    }
    if (input.pressedParagraph && input.pressedParagraph->paragraph) {
        SParagraphResponse response = input.pressedParagraph->paragraph->Release();
        if (response.invalidate)
            Repaint(input.pressedParagraph->rect, 0);
        if (response.killTimer)
            m_services.loop->KillTimer(kTimerParagraph);
        input.pressedParagraph = nullptr;
    }
    // The targets are hidden wherever the release happens, so dragging off the object does not
    // leave them on the screen.
    for (CPageObject** held : {&input.heldPressTarget, &input.heldPressTarget2}) {
        if (*held) {
            SetHiddenWithWindow(**held, page, true);
            Repaint((*held)->rect, 0);
        }
    }
    // After a completed click the pointer is still over the object, so its hover target is shown
    // again in place of the held one. This test needs the held slots, which is why they are
    // cleared only afterwards.
    if ((input.heldPressTarget || input.heldPressTarget2) && m_pressedObject && hit == m_pressedObject
        && input.shownHoverTarget) {
        SetHiddenWithWindow(*input.shownHoverTarget, page, false);
        Repaint(input.shownHoverTarget->rect, 0);
    }
    input.heldPressTarget = nullptr;
    input.heldPressTarget2 = nullptr;
    if (!hit)
        return false;
    // The button is up but the pointer is still over the object, so the state goes back from
    // pressed to hovered.
    hit->mouseState = 1;
    if (hit->kind == kKindTextButton)
        Repaint(hit->rect, 0);
    if (hit != m_pressedObject)
        return false;
    // A click: the user is active, so a page timer waiting for idleness gives up.
    if (m_runner->PageTimerAction() == CScriptRunner::kTimerGoToPage && m_runner->PageTimerTarget() == "IF_IDLE") {
        // The timer and its stored action go together. Page timers with another action or target
        // keep running through a click.
        m_services.loop->KillTimer(kTimerPage);
        m_runner->ClearPageTimerAction();
    }
    // The action comes last and neither the page nor the object is used after it, since it may
    // open another project.
    ClickAction(page, *hit, point);
    return true;
}

void CPlayerWnd::OnMouseUp(EMouseButton button, SPoint point, uint32_t keyState)
{
    CollectRetired();
    m_mousePoint = point;
    m_buttons = keyState;
    for (IPlayerExtension* extension : m_extensions)
        if (extension->OnMouseButton(button, false))
            return;
    if (button != EMouseButton::Left)
        return;
    IHostWindow& window = *m_services.window;
    // Only the drag ends here. The release continues below, so a draggable picture can still
    // receive its click.
    if (m_pictureDrag) {
        m_pictureDrag = false;
        window.CaptureMouse(false);
    }
    // A window drag starts only when no object was pressed, so there is no click to complete and
    // the method can return.
    if (m_windowDrag) {
        m_windowDrag = false;
        window.CaptureMouse(false);
        return;
    }
    if (m_tooltips)
        m_tooltips->HideBubble();
    if (m_buttonCapture) {
        m_buttonCapture = false;
        window.CaptureMouse(false);
    }
    if (!m_pages || !m_pages->CurrentPage())
        return;
    // Pages are released in input order until one reports a click. A page without a click still
    // had its held targets hidden and its paragraph released.
    for (CPage* page : InputPages()) {
        if (page && ReleaseOnPage(*page, point))
            break;
        // A click action may have replaced the project or closed the window.
        if (!m_pages || m_closed)
            break;
    }
    m_pressedObject = nullptr;
    m_pressedPage = nullptr;
}

void CPlayerWnd::ClickAction(CPage& page, CPageObject& object, SPoint point)
{
    // Carries out the built-in action of the object. Launch actions and unlisted values go on to
    // the object's main script; all other actions return without running it.
    const int32_t action = object.action;
    switch (action) {
    case kActionLaunch1: case kActionLaunch2: case kActionLaunch3: case kActionLaunch4: {
        uint32_t result = m_services.launcher
            ? m_services.launcher->LaunchTarget(object.actionTarget, object.actionParameters, action) : 0;
        m_runner->SystemVariables().PublishReturnValue(result);
        break;
    }
    case kActionOpenProject: {
        // Matches the bare word or the word followed by a comma, so "NEW_WINDOW, Start" opens a
        // new window but "NEW_WINDOWS" does not.
        std::string parameters(CScriptParser::Trim(object.actionParameters));
        if (parameters == "NEW_WINDOW" || parameters.starts_with("NEW_WINDOW,")) {
            uint32_t result = m_services.launcher
                ? m_services.launcher->LaunchTarget(ExpandPathMacros(object.actionTarget), parameters, 5) : 0;
            m_runner->SystemVariables().PublishReturnValue(result);
        } else {
            OpenProjectAction(object);
        }
        return;
    }
    case kActionExit:
        OnOK();
        return;
    case kActionFirstPage:
        ChangePage(kPageFirst, {});
        return;
    case kActionLastPage:
        ChangePage(kPageLast, {});
        return;
    case kActionNextPage:
        ChangePage(kPageNext, {});
        return;
    case kActionPreviousPage:
        ChangePage(kPagePrevious, {});
        return;
    case kActionGoToPage:
        ChangePage(kPageByName, object.actionTarget);
        return;
    case kActionMinimise:
        SystemCommand(EWindowCommand::Minimize);
        return;
    default:
        break;
    }
    // The cell is taken again from the release point, which may lie in a different cell of the
    // same matrix than the press did.
    if (object.kind == kKindMatrix)
        SetMatrixCell(object, point);
    RunScript(object.scripts[kScriptMain], object.name);
}

void CPlayerWnd::OpenProjectAction(CPageObject& object)
{
    // The path and start page are copied out first, because the object belongs to the project that
    // is about to be replaced.
    const std::string path = ExpandPathMacros(object.actionTarget);
    const std::string& parameters = object.actionParameters;
    std::size_t comma = parameters.find(',');
    // The start page is the text after the first comma, or the whole text without one: "x, Intro"
    // and "Intro" both give "Intro".
    std::string startPage(CScriptParser::TrimLeft(comma == std::string::npos ? parameters : parameters.substr(comma + 1)));

    // The old picture is copied before the exit script or the new project can change the frame;
    // the transition starts from it.
    QImage oldPicture = m_services.window->Frame().copy();
    if (CPage* page = m_pages->CurrentPage())
        RunScript(page->exitScript, page->name);
    // On failure the method stops here, but the exit script of the old page has already run.
    if (!OpenProjectFile(path))
        return;
    if (!startPage.empty())
        m_pages->GoToPage(startPage, true);
    // The old page's timers are stopped before the new page is set up, so they cannot fire into
    // it.
    m_runner->KillPageAndScriptTimers();
    m_runner->ClearPageTimerAction();
    PrepareTransition(&oldPicture);
    SetUpPage();
    StartTransition();
    StartPage(1);
}

// ---------------------------------------------------------------------------------------------
// Moves

void CPlayerWnd::Hover(SPoint point)
{
    if (m_tooltips)
        m_tooltips->OnMouseMove(point);
    CPage* hitPage = nullptr;
    CPageObject* hit = nullptr;
    // Finds the one frontmost object under the pointer. The tooltip and the enter and leave steps
    // below all work from this single hit.
    for (CPage* page : InputPages()) {
        if (!page)
            continue;
        if ((hit = HitTestPage(*page, point))) {
            hitPage = page;
            break;
        }
    }
    if (m_tooltips) {
        if (hit && hit->hasTooltip)
            m_tooltips->OnObjectTooltip(hit->tooltipText, point);
        else
            m_tooltips->OnNoTooltip();
    }
    if (hit && hit->kind == kKindEditBox) {
        for (IPlayerExtension* extension : m_extensions)
            if (extension->OnEditBoxMouse(*hit, point, IPlayerExtension::EEditBoxMouse::Move))
                break;
        return;
    }
    const bool leftHeld = (m_buttons & kStateLButton) != 0;
    // Each page remembers its own hover object. Moving from an object on the master layer to one
    // on the current page is a leave on the first and an enter on the second.
    for (CPage* page : InputPages()) {
        if (!page)
            continue;
        CPageObject* now = page == hitPage ? hit : nullptr;
        CPageObject* before = page->hoverObject;
        // Movement within the same object changes nothing, so it causes neither repainting nor
        // another run of a hover script.
        if (now == before)
            continue;
        SPageInput& input = InputOf(*page);
        if (before) {
            before->mouseState = 0;
            Repaint(before->rect, 2);
            if (CPageObject* shown = input.shownHoverTarget) {
                // On leaving, action 0 hides the shown target at once and action 1 starts a fade
                // on it. Other actions leave the target as it is, so action 2 shows it for good.
                if (before->hoverAction == 0) {
                    SetHiddenWithWindow(*shown, *page, true);
                    Repaint(shown->rect, 2);
                } else if (before->hoverAction == 1) {
                    StartFadeOn(*page, *shown);
                }
                input.shownHoverTarget = nullptr;
            }
        }
        page->hoverObject = now;
        if (!now)
            continue;
        // Coming back to the pressed object with the left button still down restores its pressed
        // look; any other object is just hovered.
        now->mouseState = leftHeld && now == m_pressedObject ? 2 : 1;
        Repaint(now->rect, 2);
        CPageObject* target = TargetOnPage(*page, now->hoverTarget);
        // While a press target is held, entering an object does not change its hover target, so
        // the two displays do not mix.
        if (!target || input.heldPressTarget || input.heldPressTarget2)
            continue;
        switch (now->hoverAction) {
        case 0: case 1: case 2:
            SetHiddenWithWindow(*target, *page, false);
            input.shownHoverTarget = target;
            Repaint(target->rect, 2);
            break;
        case 3:
            SetHiddenWithWindow(*target, *page, true);
            input.shownHoverTarget = target;
            Repaint(target->rect, 2);
            break;
        case 4:
            // Runs the main script of the target, not of the object under the pointer.
            RunScript(target->scripts[kScriptMain], target->name);
            break;
        default:
            break;
        }
        // A hover script may have dropped the project, and then the remaining pages must not be
        // touched.
        if (!m_pages)
            return;
    }
}

void CPlayerWnd::OnMouseMove(SPoint point, uint32_t keyState)
{
    CollectRetired();
    SPoint previous = m_mousePoint;
    m_mousePoint = point;
    m_buttons = keyState;
    IHostWindow& window = *m_services.window;
    if (m_windowDrag) {
        SPoint now = window.CursorScreenPos();
        // Adds the whole cursor movement to the starting rectangle, so errors do not build up from
        // move to move: a window at left 100 with the cursor gone from 500 to 530 moves to 130.
        window.MoveTo({m_dragWindowRect.left + now.x - m_dragCursorStart.x,
                       m_dragWindowRect.top + now.y - m_dragCursorStart.y});
        return;
    }
    if (m_pictureDrag && m_pressedObject) {
        // Also computed from the press: an origin of -40 with the pointer moved from 200 to 185
        // becomes -55.
        SetPictureOrigin(*m_pressedObject, m_pictureOriginAtPress.x + point.x - m_pressPoint.x,
                         m_pictureOriginAtPress.y + point.y - m_pressPoint.y);
        m_services.loop->InvalidateAll();
        return;
    }
    (void)previous;
    if (!m_pages || !m_pages->CurrentPage())
        return;
    // A pressed Paragraph follows the pointer while it holds it (thumb drag).
    if (CPage* page = m_pages->CurrentPage()) {
        // Only the current page is considered, and the left button is checked again, so a stale
        // press does not scroll the paragraph.
        CPageObject* paragraph = InputOf(*page).pressedParagraph;
        if (paragraph && paragraph->paragraph && (keyState & kStateLButton)) {
            SParagraphResponse response = paragraph->paragraph->Drag(point, DrawRect(*paragraph));
            if (response.invalidate)
                Repaint(paragraph->rect, 0);
        }
    }
    Hover(point);
    // Must follow Hover, because the cursor is chosen from the hover objects it has just updated.
    UpdateCursor();
}

} // namespace qlx
