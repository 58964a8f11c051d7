/*
 * Carries mouse, key, character and clipboard input to the edit boxes of the current page and the
 * two master pages. Each handler finds the box's engine, lets it change the positions or the
 * object's text, and asks for a repaint. When input changes the text, Publish follows: it writes
 * the box's variables and then runs the script of the object named for it. The focus is a flag in
 * each engine, and Focus clears it in the other boxes before setting it, so that keys have one
 * target.
 */
#include "render/forms/EditBoxController.h"

#include "model/PageManager.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "platform/VirtualKeys.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/Compositor.h"
#include "script/Evaluator.h"
#include "script/ScriptRunner.h"

#include <QString>

#include <algorithm>
#include <array>

namespace qlx {

namespace {

bool IsEditBox(const CPageObject& object) { return object.kind == kKindEditBox; }

// The pages whose edit boxes can hold the focus, the current page first.
std::array<CPage*, 3> BoxPages(CPageManager* pages)
{
    if (!pages)
        return {nullptr, nullptr, nullptr};
    // Entries can be null when a page does not exist, so the callers test each one.
    return {pages->CurrentPage(), pages->masterLayer.get(), pages->masterPage.get()};
}

} // namespace

CEditBoxController::CEditBoxController(SEditBoxServices services) : m_services(std::move(services)) {}

CPage* CEditBoxController::CurrentPage() const
{
    CPageManager* pages = m_services.runner ? m_services.runner->Host().PageManager() : nullptr;
    return pages ? pages->CurrentPage() : nullptr;
}

int CEditBoxController::Width(const CPageObject& box, std::string_view text) const
{
    // Uses the same measurement as DrawEditBox, so a click finds the character that was painted
    // there. Without a compositor a character counts as 8 pixels.
    return m_services.compositor ? m_services.compositor->MeasureText(box.font, text).cx : int(text.size()) * 8;
}

// The function keeps references to this controller and the box, so it must not outlive either;
// here it is used up within the calling statement.
CEditBoxEngine::TWidth CEditBoxController::Measurer(const CPageObject& box) const
{
    return [this, &box](std::string_view text) { return Width(box, text); };
}

// Has to run before a point is turned into an index: the object may have moved and its text may
// have changed since the last paint.
void CEditBoxController::SyncBox(CPageObject& box, CEditBoxEngine& engine) const
{
    engine.box = DrawRect(box);
    engine.Clamp(box.text.size());
}

void CEditBoxController::Repaint(CPageObject& box)
{
    if (!m_services.loop)
        return;
    CEditBoxEngine& engine = EditBoxEngine(box);
    SRect area = SRect::Union(box.rect.Normalized(), DrawRect(box).Normalized());
    // The rectangle of a growing box gets its new width only in the next paint. The area is
    // therefore widened to that width now, or the added part would stay unpainted. When the text
    // got shorter, the old rectangle still covers what must be cleared.
    if (!SEditBoxSettings::FromObject(box).fixedWidth) {
        const std::string shown = CEditBoxEngine::Shown(box.text, SEditBoxSettings::FromObject(box).password);
        area.right = std::max(area.right, area.left + EditBoxWidthFor(engine, shown, Measurer(box)));
    }
    m_services.loop->Invalidate(area);
}

// ---- mouse ----------------------------------------------------------------------------------------

void CEditBoxController::OnMouseDown(CPageObject& box, SPoint point, bool shift)
{
    CEditBoxEngine& e = EditBoxEngine(box);
    Focus(box, false);
    SyncBox(box, e);
    const std::string shown = CEditBoxEngine::Shown(box.text, SEditBoxSettings::FromObject(box).password);
    const int index = e.IndexAt(point.x, shown, Measurer(box));
    // A click with shift keeps the anchor of an existing selection: with 2 to 5 selected, a click
    // at 8 selects 2 to 8. Otherwise the anchor moves to the click and a new selection starts.
    if (!shift || !e.HasSelection())
        e.anchor = index;
    e.caret = index;
    e.lastAction = EEditAction::None;
    e.selecting = true;
    e.pressPoint = e.currentPoint = point;
    Repaint(box);
}

void CEditBoxController::OnDoubleClick(CPageObject& box, SPoint point)
{
    CEditBoxEngine& e = EditBoxEngine(box);
    Focus(box, false);
    SyncBox(box, e);
    const std::string shown = CEditBoxEngine::Shown(box.text, SEditBoxSettings::FromObject(box).password);
    // The index is found in the shown text but the word in the real one, because a password mask
    // has no blanks to stop at.
    e.SelectWord(box.text, e.IndexAt(point.x, shown, Measurer(box)));
    // Ends the drag begun by a press, so that moving the mouse with the button still down does not
    // change the selected word.
    e.selecting = false;
    Repaint(box);
}

void CEditBoxController::OnMouseMove(CPageObject& box, SPoint point)
{
    // Looks at the engine directly, as EditBoxEngine would make one for every box the mouse passes
    // over.
    if (!box.editBox || !box.editBox->selecting)
        return;
    CEditBoxEngine& e = *box.editBox;
    // A release outside the box never reached it; the selection ends with the button.
    if (m_services.loop && !m_services.loop->IsKeyDown(kVkLButton)) {
        e.selecting = false;
        return;
    }
    SyncBox(box, e);
    e.currentPoint = point;
    const std::string shown = CEditBoxEngine::Shown(box.text, SEditBoxSettings::FromObject(box).password);
    // Only the caret follows the mouse. The anchor stays where the press put it, so the selection
    // can turn round to the other side.
    e.caret = e.IndexAt(point.x, shown, Measurer(box));
    e.lastAction = e.caret < e.anchor ? EEditAction::Left : EEditAction::Right;
    Repaint(box);
}

void CEditBoxController::OnMouseUp(CPageObject& box, SPoint point)
{
    if (!box.editBox)
        return;
    box.editBox->currentPoint = point;
    box.editBox->selecting = false;
}

// ---- focus ----------------------------------------------------------------------------------------

void CEditBoxController::Focus(CPageObject& box, bool selectAll)
{
    // The other boxes lose the focus first, on all three pages, since Focused returns the first
    // flagged box it meets.
    for (CPage* page : BoxPages(m_services.runner ? m_services.runner->Host().PageManager() : nullptr)) {
        if (!page)
            continue;
        for (auto& other : page->objects)
            if (other.get() != &box && IsEditBox(*other) && other->editBox && other->editBox->focused)
                Unfocus(*other);
    }
    CEditBoxEngine& e = EditBoxEngine(box);
    e.focused = true;
    e.Clamp(box.text.size());
    // Without selectAll the caret and selection from an earlier focus are kept, which lets a click
    // with shift extend them.
    if (selectAll)
        e.SelectAll(box.text.size());
    Repaint(box);
}

void CEditBoxController::Unfocus(CPageObject& box)
{
    // A box without the focus is left alone, which also saves a repaint for each box when
    // UnfocusAll walks a page.
    if (!box.editBox || !box.editBox->focused)
        return;
    box.editBox->focused = false;
    box.editBox->selecting = false;
    Repaint(box);
}

void CEditBoxController::UnfocusAll(CPage& page)
{
    for (auto& object : page.objects)
        if (IsEditBox(*object))
            Unfocus(*object);
}

void CEditBoxController::OnFocusLost()
{
    for (CPage* page : BoxPages(m_services.runner ? m_services.runner->Host().PageManager() : nullptr))
        if (page)
            UnfocusAll(*page);
}

// Searches the flags on each call, the current page before the master pages. The returned object
// stays owned by its page.
CPageObject* CEditBoxController::Focused() const
{
    for (CPage* page : BoxPages(m_services.runner ? m_services.runner->Host().PageManager() : nullptr)) {
        if (!page)
            continue;
        for (auto& object : page->objects)
            if (IsEditBox(*object) && object->editBox && object->editBox->focused)
                return object.get();
    }
    return nullptr;
}

bool CEditBoxController::FocusNext()
{
    CPageObject* focused = Focused();
    CPage* page = CurrentPage();
    if (focused) {
        // The runner needs no test here: a focused box can only have been found through it. The
        // focus then moves within the page that holds the box, which may be a master page.
        for (CPage* p : BoxPages(m_services.runner->Host().PageManager()))
            if (p && std::any_of(p->objects.begin(), p->objects.end(), [&](auto& o) { return o.get() == focused; }))
                page = p;
    }
    if (!page)
        return false;
    std::vector<CPageObject*> boxes;
    size_t after = 0;
    for (auto& object : page->objects) {
        // The focused box is left out of the list, and the number of visible boxes before it is
        // the index of the one after it. With A, B, C and the focus on B, the list is A, C and the
        // index 1 gives C. From C the index is 2, which wraps to 0 and gives A.
        if (object.get() == focused)
            after = boxes.size();
        else if (IsEditBox(*object) && !object->hidden)
            boxes.push_back(object.get());
    }
    if (boxes.empty()) {
        // The focused box is the only one: the focus wraps around to it.
        if (focused)
            Focus(*focused, true);
        return focused != nullptr;
    }
    CPageObject* next = boxes[focused ? after % boxes.size() : 0];
    Focus(*next, true);
    return true;
}

// ---- keys and characters --------------------------------------------------------------------------

bool CEditBoxController::OnKeyDown(int vk, uint32_t keyState)
{
    CPageObject* box = Focused();
    // Comes before the test for a focused box, so that Tab can also give the focus to the first
    // box of the current page.
    if (vk == kVkTab)
        return FocusNext();
    if (vk == kVkEscape) {
        if (!box)
            return false;
        OnFocusLost();
        return true;
    }
    if (!box)
        return false;
    if (keyState & kStateControl) {
        switch (vk) {
        // These three keys count as handled even when the box's settings forbid the transfer.
        // Other keys held with Control fall through and act as they do without it.
        case 'C': Copy(); return true;
        case 'V': Paste(); return true;
        case 'X': Cut(); return true;
        default: break;
        }
    }
    return EditKey(*box, vk, (keyState & kStateShift) != 0);
}

bool CEditBoxController::EditKey(CPageObject& box, int vk, bool shift)
{
    CEditBoxEngine& e = EditBoxEngine(box);
    // The Left and Right steps do not clamp against a replaced text by themselves, so it is done
    // here for all keys.
    e.Clamp(box.text.size());
    switch (vk) {
    case kVkBack:
    case kVkDelete: {
        const bool changed = vk == kVkBack ? e.Backspace(box.text) : e.Delete(box.text);
        Repaint(box);
        // At either end of the text the key changes nothing, and the script is then not run. The
        // key still counts as handled.
        if (changed)
            Publish(box);
        return true;
    }
    case kVkHome: e.Home(); break;
    case kVkEnd: e.End(box.text.size()); break;
    case kVkLeft: e.Left(shift); break;
    case kVkRight: e.Right(shift, box.text.size()); break;
    default: return false;
    }
    Repaint(box);
    return true;
}

bool CEditBoxController::OnChar(char32_t character)
{
    CPageObject* box = Focused();
    if (!box || box->hidden)
        return false;
    // Control characters are consumed without being inserted; the editing keys do their work in
    // OnKeyDown.
    if (character < 32)
        return true;
    const CCodePage codePage = m_services.codePage ? *m_services.codePage : CCodePage();
    const std::string bytes = codePage.FromUnicode(QString::fromUcs4(&character, 1));
    const SEditBoxSettings settings = SEditBoxSettings::FromObject(*box);
    // One character can become several bytes. All are tested before any is inserted, so a refused
    // character leaves no part of itself behind.
    for (char c : bytes)
        if (!CEditBoxEngine::Accepts(settings.filter, c))
            return true;
    if (!settings.fixedWidth && m_services.clientWidth) {
        CEditBoxEngine& e = EditBoxEngine(*box);
        std::string after = box->text;
        // The insertion is tried on copies, which takes a replaced selection into account and
        // leaves the box untouched if the result is too wide. With the box at 100 and a text of
        // 200 pixels, the right edge would be 309, which a client width of 310 refuses because the
        // limit is 300.
        CEditBoxEngine probe = e;
        probe.Insert(after, bytes);
        const int right = box->rect.left + Width(*box, CEditBoxEngine::Shown(after, settings.password)) + 9;
        if (right > m_services.clientWidth() - 10)
            return true;
    }
    for (char c : bytes)
        TypeCharacter(*box, c);
    // Published once per character, after all its bytes are in, so the script never sees half of
    // one. The box is not used afterwards.
    Publish(*box);
    if (m_services.loop)
        m_services.loop->UpdateWindow();
    return true;
}

bool CEditBoxController::TypeCharacter(CPageObject& box, char c)
{
    CEditBoxEngine& e = EditBoxEngine(box);
    e.Insert(box.text, std::string_view(&c, 1));
    // Set after Insert, which records a deletion when it replaces a selection.
    e.lastAction = EEditAction::Typed;
    Repaint(box);
    return true;
}

// ---- clipboard ------------------------------------------------------------------------------------

namespace {

// The editing state of a box whose selection may go to the clipboard, or null: the box must allow
// the clipboard, hide no password and have a selection. The selection is first clamped to the text.
CEditBoxEngine* CopyableSelection(CPageObject& box)
{
    const SEditBoxSettings s = SEditBoxSettings::FromObject(box);
    CEditBoxEngine& e = EditBoxEngine(box);
    // Clamped before the test, because caret and anchor may both lie beyond a shortened text; they
    // then meet and count as no selection.
    e.Clamp(box.text.size());
    if (!s.clipboard || s.password || !e.HasSelection())
        return nullptr;
    return &e;
}

} // namespace

void CEditBoxController::Copy()
{
    CPageObject* box = Focused();
    if (!box || !m_services.clipboard)
        return;
    if (CEditBoxEngine* e = CopyableSelection(*box))
        m_services.clipboard->SetText(e->SelectedText(box->text));
}

void CEditBoxController::Cut()
{
    CPageObject* box = Focused();
    if (!box || !m_services.clipboard)
        return;
    CEditBoxEngine* e = CopyableSelection(*box);
    // The text leaves the box only when the clipboard took it.
    if (!e || !m_services.clipboard->SetText(e->SelectedText(box->text)))
        return;
    // The selection is known not to be empty, so the text does change and is published without a
    // further test.
    e->DeleteSelection(box->text);
    Repaint(*box);
    Publish(*box);
}

void CEditBoxController::Paste()
{
    CPageObject* box = Focused();
    if (!box || !m_services.clipboard || !SEditBoxSettings::FromObject(*box).clipboard)
        return;
    // Without text on the clipboard the selection stays as it is. An empty string, by contrast,
    // goes through Insert and removes the selection.
    const std::optional<std::string> text = m_services.clipboard->GetText();
    if (!text)
        return;
    CEditBoxEngine& e = EditBoxEngine(*box);
    e.Insert(box->text, *text);
    e.lastAction = EEditAction::Paste;
    Repaint(*box);
    Publish(*box);
}

// ---- text from outside and publishing -------------------------------------------------------------

void CEditBoxController::ResetEditState(CPageObject& box)
{
    // A box that has no engine yet has nothing to forget, and none is made for it here.
    if (box.editBox)
        box.editBox->Reset();
}

void CEditBoxController::SetText(CPageObject& box, std::string_view text)
{
    // The copy is complete before the old text is replaced, so the view may even point into the
    // box's own text.
    box.text = std::string(text);
    ResetEditState(box);
    Repaint(box);
    // Only the variables are written. The change script belongs to Publish, so a script that sets
    // the text this way does not start it again.
    PublishVariables(box);
}

void CEditBoxController::PublishVariables(CPageObject& box)
{
    if (!m_services.runner)
        return;
    CEvaluator& evaluator = m_services.runner->Evaluator();
    if (!box.actionTarget.empty())
        evaluator.SetText(box.actionTarget, box.text);
    const EEditFilter filter = SEditBoxSettings::FromObject(box).filter;
    // The number is written only for the two numeric filters. A text such as "12-3" gives 12, and
    // an empty one gives 0.
    if (filter != EEditFilter::Any && !box.actionParameters.empty())
        evaluator.SetNumber(box.actionParameters, LeadingDecimal(box.text));
}

void CEditBoxController::Publish(CPageObject& box)
{
    // The variables come first, so that the script started below reads the new text and number.
    PublishVariables(box);
    if (!m_services.runner || box.thirdName.empty())
        return;
    CPageObject* target = m_services.runner->FindObject(box.thirdName, true);
    if (!target)
        return;
    // The owner name is refreshed from the object's present name just before each run.
    target->scripts[kScriptMain].ownerName = target->name;
    m_services.runner->RunScript(target->scripts[kScriptMain]);
}

// Writes the variables of each edit box on the page, hidden ones included, without running change
// scripts. When two boxes share a variable, the later one in the page's order wins.
void CEditBoxController::PublishPage(CPage& page)
{
    for (auto& object : page.objects)
        if (IsEditBox(*object))
            PublishVariables(*object);
}

} // namespace qlx
