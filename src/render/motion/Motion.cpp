// The move routine, MoveObject and ReorderObject.

#include "render/motion/Motion.h"

#include "model/PageManager.h"
#include "platform/AsciiCase.h"
#include "platform/ChildWindows.h"
#include "platform/Truncate.h"
#include "render/objects/BitmapObject.h"
#include "render/objects/RenderCommands.h"
#include "render/page/Compositor.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"

#include <algorithm>

namespace qlx {

namespace {

// The kinds whose picture is fitted to the frame. FollowWindows shifts or remakes their scroll
// bars and never goes on to the child window code for them.
bool Refits(int32_t kind)
{
    return kind == kKindBitmap || kind == kKindPolygon || kind == kKindPictureShape;
}

size_t IndexOf(const CPage& page, const CPageObject* object)
{
    for (size_t i = 0; i < page.objects.size(); ++i)
        if (page.objects[i].get() == object)
            return i;
    // The list's size means "not on this page"; StepObject then swaps nothing.
    return page.objects.size();
}

// One place forward or backward; a Group then moves its members (found on the page, ignoring
// case) the same way. A Group already being moved further up is skipped, so groups that list
// each other cannot recurse without end.
void StepObject(CPage& page, CPageObject& object, bool forward, std::vector<const CPageObject*>& active)
{
    auto& list = page.objects;
    const size_t i = IndexOf(page, &object);
    if (i < list.size()) {
        // An object already at the end it moves towards stays put, but the members of a Group are
        // still stepped.
        if (forward && i + 1 < list.size())
            std::swap(list[i], list[i + 1]);
        else if (!forward && i > 0)
            std::swap(list[i], list[i - 1]);
    }
    if (object.kind != kKindGroup)
        return;
    active.push_back(&object);
    for (const std::string& name : object.stringList) {
        CPageObject* member = page.FindObject(name, true);
        if (member && std::find(active.begin(), active.end(), member) == active.end())
            StepObject(page, *member, forward, active);
    }
    active.pop_back();
}

} // namespace

std::vector<std::string> MotionFields(std::string_view text)
{
    if (text.empty())
        return {};
    return SplitCreateFields(text);
}

std::optional<EReorder> ReorderOf(std::string_view text)
{
    const std::string word = UpperAsciiCopy(CScriptParser::Trim(text));
    if (word == "FRONT")
        return EReorder::Front;
    if (word == "BACK")
        return EReorder::Back;
    if (word == "FORWARD")
        return EReorder::Forward;
    if (word == "BACKWARD")
        return EReorder::Backward;
    return std::nullopt;
}

// The name must match exactly, letter case included, and the first match is taken. Front and Back
// move only this object, even when it is a Group; the single steps go through StepObject, which
// takes members along.
bool ReorderObject(CPage& page, std::string_view name, EReorder how)
{
    auto& list = page.objects;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o->name == name; });
    if (found == list.end())
        return false;
    std::vector<const CPageObject*> active;
    switch (how) {
    case EReorder::Front:
        // The objects behind it close the gap and keep their order: moving B to the front in A, B,
        // C, D gives A, C, D, B.
        std::rotate(found, found + 1, list.end());
        break;
    case EReorder::Back:
        // The mirror case: moving C to the back in A, B, C, D gives C, A, B, D.
        std::rotate(list.begin(), found, found + 1);
        break;
    case EReorder::Forward:
    case EReorder::Backward:
        StepObject(page, **found, how == EReorder::Forward, active);
        break;
    }
    return true;
}

void CMotion::RegisterCommands()
{
    m_runner.SetHandler(kCmdMoveObject, [this](SCommandContext& c) { return MoveObject(c); });
    m_runner.SetHandler(kCmdMoveTo, [this](SCommandContext& c) { return MoveTo(c); });
    m_runner.SetHandler(kCmdReorderObject, [this](SCommandContext& c) { return Reorder(c); });
}

SRect CMotion::MoveObjectTo(CPage* page, CPageObject& object, int x, int y, bool refit)
{
    std::vector<const CPageObject*> active;
    SRect area;
    Move(page, object, x, y, refit, active, area);
    return area;
}

void CMotion::Move(CPage* page, CPageObject& o, int x, int y, bool refit, std::vector<const CPageObject*>& active,
                   SRect& area)
{
    // The distance must be taken before the rectangle changes, as members, scroll bars and the
    // window all shift by it or follow from it.
    const SPoint delta{x - o.rect.left, y - o.rect.top};
    if (o.kind == kKindGroup && page) {
        // Holds only the Groups on the current path, since each is removed once its members are
        // done. If A lists B and B lists A, moving A moves B, and B then skips A, so the recursion
        // ends.
        active.push_back(&o);
        for (const std::string& name : o.stringList) {
            CPageObject* member = page->FindObject(name, true);
            if (member && std::find(active.begin(), active.end(), member) == active.end())
                Move(page, *member, member->rect.left + delta.x, member->rect.top + delta.y, false, active, area);
        }
        active.pop_back();
    }
    // The area is widened once before and once after the move, so it covers both the place to be
    // uncovered and the new one. FollowWindows has to run in between, because the second rectangle
    // includes the scroll bars where they lie afterwards.
    area = SRect::Union(area, RectWithScrollBars(o));
    o.rect = SRect{x, y, x + o.rect.Width(), y + o.rect.Height()};
    FollowWindows(o, delta, refit);
    area = SRect::Union(area, RectWithScrollBars(o));
}

void CMotion::FollowWindows(CPageObject& o, SPoint delta, bool refit)
{
    if (Refits(o.kind)) {
        if (refit) {
            IScriptHost* host = &m_runner.Host();
            RefitPicture(o, m_children, [host](const SRect& r) { host->Invalidate(r, true); });
            // With a factory the refit has dealt with the scroll bars for the new frame, and
            // shifting them as well would move them twice. Without one, the existing bars are only
            // shifted below.
            if (m_children)
                return;
        }
        for (auto& bar : o.scrollBars)
            if (bar)
                bar->SetRect(bar->Rect().Offset(delta.x, delta.y));
        return;
    }
    if (!ShowsChildWindow(o.kind))
        return;
    // The hook is asked first because an owner may need a window rectangle that differs from the
    // object's; only when it declines is the window put on the plain rectangle.
    if (m_hooks && m_hooks->PlaceWindow(o))
        return;
    if (o.childWindow)
        o.childWindow->SetRect(o.rect);
}

ECommandResult CMotion::MoveObject(SCommandContext& c)
{
    if (!c.object)
        return ECommandResult::Continue;
    const std::vector<std::string> fields = MotionFields(c.runner.SubstituteArgument(c.Second()));
    // Either x,y or x,y,width,height; any other number of fields leaves the object untouched.
    if (fields.size() != 2 && fields.size() != 4)
        return ECommandResult::Continue;
    int32_t v[4] = {};
    for (size_t i = 0; i < fields.size(); ++i)
        v[i] = TruncateSaturating(c.runner.Evaluator().Evaluate(fields[i]));

    CPageObject& o = *c.object;
    // The old area is marked before the resize. MoveObjectTo reports only rectangles of the new
    // size, so a shrinking object would otherwise leave its former edge unpainted.
    c.AddDirty(RectWithScrollBars(o).Inflated(1, 1));
    bool refit = false;
    // The new size is set at the old corner, and the move then keeps it. An object at 10,10 to
    // 50,30 given 20,20,60,40 first becomes 10,10 to 70,50 and then 20,20 to 80,60. A Group
    // ignores the size fields, and an unchanged size needs no refit.
    if (fields.size() == 4 && o.kind != kKindGroup && (v[2] != o.rect.Width() || v[3] != o.rect.Height())) {
        o.rect.right = o.rect.left + v[2];
        o.rect.bottom = o.rect.top + v[3];
        refit = true;
    }
    c.AddDirty(MoveObjectTo(c.page, o, v[0], v[1], refit).Inflated(1, 1));
    // Comes after the move so that the hook finds the new rectangle in the object.
    if (o.kind == kKindVideo && o.childWindow && m_hooks)
        m_hooks->VideoMoved(o);
    return ECommandResult::Continue;
}

ECommandResult CMotion::Reorder(SCommandContext& c)
{
    if (!c.object)
        return ECommandResult::Continue;
    CPageObject& o = *c.object;
    CPageManager* pages = c.runner.Host().PageManager();
    CPage* current = pages ? pages->CurrentPage() : nullptr;
    // An unknown word, or no current page, leaves the order as it is; the object's rectangle is
    // marked for painting either way.
    if (std::optional<EReorder> how = ReorderOf(c.runner.SubstituteArgument(c.Second())); how && current)
        ReorderObject(*current, o.name, *how);
    c.AddDirty(o.rect);
    if (o.kind == kKindVideo && o.childWindow && m_hooks)
        m_hooks->VideoRestacked(o);
    return ECommandResult::Continue;
}

} // namespace qlx
