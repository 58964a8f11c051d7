// The Create... commands and DeleteObject.

#include "render/objects/RenderCommands.h"

#include "model/ObjectCreation.h"
#include "model/PageManager.h"
#include "platform/Truncate.h"
#include "render/objects/TextObject.h"
#include "render/page/Compositor.h"
#include "script/CommandTable.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <cmath>

namespace qlx {

// Cuts the parameter at each comma until the field with index textField is reached, which takes
// the whole remainder. With textField 3, "v,10,20,Hello, world" gives "v", "10", "20" and "Hello,
// world". SIZE_MAX is an index no list reaches, so every comma separates. The result has at least
// one field, since an empty parameter gives one empty field, and blanks are kept for the callers
// to trim.
std::vector<std::string> SplitCreateFields(std::string_view parameter, size_t textField)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        // This test has to come before the comma search, or a comma inside the text would cut it
        // short.
        if (fields.size() == textField) {
            fields.emplace_back(parameter.substr(start));
            return fields;
        }
        const size_t comma = parameter.find(',', start);
        if (comma == std::string_view::npos) {
            fields.emplace_back(parameter.substr(start));
            return fields;
        }
        fields.emplace_back(parameter.substr(start, comma - start));
        start = comma + 1;
    }
}

namespace {

// The fields of one creation line: numbers evaluated and truncated, empty or missing fields take
// their defaults.
class CFields {
public:
    // Only the splitting happens here. A field is evaluated when Number is called, so one read
    // twice is also evaluated twice.
    CFields(SCommandContext& c, size_t textField) : m_c(c), m_fields(SplitCreateFields(c.Second(), textField)) {}

    // A missing field and a blank one both give the fallback, so "v,,20" leaves field 1 at its
    // default while field 2 is 20.
    int Number(size_t index, int fallback) const
    {
        if (index >= m_fields.size())
            return fallback;
        const std::string_view text = CScriptParser::Trim(m_fields[index]);
        if (text.empty())
            return fallback;
        return TruncateSaturating(m_c.runner.Evaluator().Evaluate(text));
    }
    // Trailing blanks stay part of the text. The fallback is returned as it stands, while a
    // written text goes through SubstituteArgument first.
    std::string Text(size_t index, std::string_view fallback) const
    {
        // The blank written after a separating comma is not part of the text.
        const std::string_view text = index < m_fields.size() ? CScriptParser::TrimLeft(m_fields[index]) : "";
        if (text.empty())
            return std::string(fallback);
        return m_c.runner.SubstituteArgument(text);
    }
    // Field 0 names the variable that Finish sets to the object's name; blank means that no
    // variable is set.
    std::string ResultVariable() const
    {
        return m_fields.empty() ? std::string() : std::string(CScriptParser::Trim(m_fields[0]));
    }
    // Reads three fields in a row and limits each to 0 .. 255, so 300, -5, 20 becomes 255, 0, 20.
    // With all three missing the result is 255, 0, 0.
    uint32_t Colour(size_t first) const
    {
        return MakeColor(std::clamp(Number(first, 255), 0, 255), std::clamp(Number(first + 1, 0), 0, 255),
                         std::clamp(Number(first + 2, 0), 0, 255));
    }
    // x, y, w, h at fields 1 to 4; a negative size moves the corner and turns positive.
    CRect Box(int w, int h) const
    {
        // The parameters w and h come in as defaults and are replaced by fields 3 and 4. With x 10
        // and width -30 the box starts at -20 and is 30 wide, covering the same stretch.
        int x = Number(1, 0), y = Number(2, 0);
        w = Number(3, w);
        h = Number(4, h);
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        return CRect::FromSize(x, y, w, h);
    }

private:
    SCommandContext& m_c;
    std::vector<std::string> m_fields;
};

// The new object's name and page: a leading "page::" part selects the page.
struct STarget {
    CPage* page = nullptr;
    std::string name;
};

// Only the first "::" splits, so "A::B::C" gives the name "B::C", and a name that starts with "::"
// is kept whole. The page is the one the context carries, else the current page; it stays null
// when there is neither, and callers must check for that.
STarget TargetOf(SCommandContext& c)
{
    STarget t;
    const size_t sep = c.first.find("::");
    t.name = sep != std::string::npos && sep > 0 ? c.first.substr(sep + 2) : c.first;
    t.page = c.page;
    if (!t.page)
        if (CPageManager* pages = c.runner.Host().PageManager())
            t.page = pages->CurrentPage();
    return t;
}

// Runs after the creation because it needs the finished object: the variable receives the name the
// object really carries, and the area to repaint comes from its final rectangle.
void Finish(SCommandContext& c, const CFields& fields, CPageObject& object)
{
    const std::string variable = fields.ResultVariable();
    if (!variable.empty())
        c.runner.Evaluator().SetText(variable, object.name);
    c.AddDirty(DirtyRectOf(object.rect));
}

using TCreate = CPageObject& (*)(CPage&, const std::string&, const CFields&, const SRenderCommandServices&);

// One creation command: its code, how its parameter is split, and the function that turns the
// fields into an object.
struct SCreateRow {
    int32_t code;
    size_t textField;   // index of the field that is a text, SIZE_MAX for none
    TCreate create;
};

// In these rows field 0 is left to Finish, and the geometry starts at field 1. The textField of a
// row must equal the index its function passes to Text; otherwise a text with a comma would be
// split and lose its end.
const SCreateRow kCreateRows[] = {
    {kCmdCreateCircle, SIZE_MAX,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         return CreateCircle(p, n, f.Box(50, 50), f.Colour(5));
     }},
    {kCmdCreateRectangle, SIZE_MAX,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         return CreateRectangle(p, n, f.Box(50, 50), f.Colour(5));
     }},
    {kCmdCreateLine, SIZE_MAX,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         // The start point is read once and reused, so an expression that changes between
         // evaluations can't shift the end against it. Fields 3 and 4 are distances here: 10, 20,
         // 30, 40 draws from (10, 20) to (40, 60).
         const int x = f.Number(1, 0), y = f.Number(2, 0);
         return CreateLine(p, n, {x, y}, {x + f.Number(3, 50), y + f.Number(4, 50)}, f.Colour(5));
     }},
    {kCmdCreateLineAB, SIZE_MAX,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         // Fields 3 and 4 are the end point itself here: 10, 20, 30, 40 ends at (30, 40).
         return CreateLine(p, n, {f.Number(1, 0), f.Number(2, 0)}, {f.Number(3, 50), f.Number(4, 50)}, f.Colour(5));
     }},
    {kCmdCreateHotSpot, SIZE_MAX,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         return CreateHotSpot(p, n, f.Box(50, 50));
     }},
    {kCmdCreateText, 3,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices& s) -> CPageObject& {
         // Stays an empty function when there is no compositor, and CreateText is handed it in
         // that state. Otherwise it keeps the bare compositor pointer, which must be valid
         // whenever it is called.
         TextMeasureFunction measure;
         if (CCompositor* compositor = s.compositor)
             measure = [compositor](const SLogFont& font, std::string_view text) {
                 return TextNaturalSize(*compositor, font, text);
             };
         return CreateText(p, n, {f.Number(1, 0), f.Number(2, 0)}, f.Text(3, "Text"), measure);
     }},
    {kCmdCreateTextButton, 5,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         // CreateTextButton takes only the corner, so the full box, with negative sizes already
         // turned round, is written over the rectangle afterwards.
         const CRect box = f.Box(80, 25);
         CPageObject& o = CreateTextButton(p, n, {box.left, box.top}, f.Text(5, "Button"));
         o.rect = box;
         return o;
     }},
    {kCmdCreateParagraph, 5,
     [](CPage& p, const std::string& n, const CFields& f, const SRenderCommandServices&) -> CPageObject& {
         return CreateParagraph(p, n, f.Box(80, 80), f.Text(5, "Paragraph"));
     }},
    {kCmdCreateScript, SIZE_MAX,
     [](CPage& p, const std::string& n, const CFields&, const SRenderCommandServices&) -> CPageObject& {
         // Position and size fields are not read for a Script; only the result variable in field 0
         // counts.
         return CreateScript(p, n, {0, 0});
     }},
};

// Looks for the object by address, not by name, in the master layer, then the master page, then
// the ordinary pages. Returns null when no page owns it or either argument is null.
CPage* PageHolding(CPageManager* pages, const CPageObject* object)
{
    if (!pages || !object)
        return nullptr;
    auto holds = [object](const CPage* page) {
        if (!page)
            return false;
        for (const auto& o : page->objects)
            if (o.get() == object)
                return true;
        return false;
    };
    if (holds(pages->masterLayer.get()))
        return pages->masterLayer.get();
    if (holds(pages->masterPage.get()))
        return pages->masterPage.get();
    for (const auto& page : pages->pages)
        if (holds(page.get()))
            return page.get();
    return nullptr;
}

} // namespace

namespace image_commands {
// This declaration stands in for a header, so its signature must match the definition in
// ImageCommands.cpp.
void RegisterCommands(CScriptRunner& runner, const SRenderCommandServices& services);
}

// Each handler keeps its own copy of the row and the services, so neither the loop variable nor
// the caller's structure has to outlive this call. What the pointers inside the services refer to
// must still live as long as the handlers.
void RegisterCommands(CScriptRunner& runner, SRenderCommandServices services)
{
    for (const SCreateRow& row : kCreateRows) {
        runner.SetHandler(row.code, [row, services](SCommandContext& c) {
            const STarget target = TargetOf(c);
            // Without a page the command ends before a field is evaluated, so its expressions have
            // no side effects.
            if (!target.page)
                return ECommandResult::Continue;
            const CFields fields(c, row.textField);
            Finish(c, fields, row.create(*target.page, target.name, fields, services));
            return ECommandResult::Continue;
        });
    }
    // The object is not destroyed here but passed to postDeleteObject with the page that owns it,
    // which may be a master page instead of the current one. Without an object, an owner or that
    // service, nothing happens.
    runner.SetHandler(kCmdDeleteObject, [services](SCommandContext& c) {
        if (!c.object || !services.postDeleteObject)
            return ECommandResult::Continue;
        if (CPage* page = PageHolding(c.runner.Host().PageManager(), c.object))
            services.postDeleteObject(*page, *c.object);
        return ECommandResult::Continue;
    });
    image_commands::RegisterCommands(runner, services);
}

} // namespace qlx
