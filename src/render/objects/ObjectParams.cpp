#include "render/objects/ObjectParams.h"

#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/Truncate.h"
#include "render/forms/EditBox.h"
#include "render/forms/ListBox.h"
#include "render/objects/Paragraph.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace qlx {

using namespace command_args;

namespace {

bool OneOf(int32_t kind, std::initializer_list<int32_t> kinds)
{
    for (int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

} // namespace

CObjectParams::CObjectParams(CScriptRunner& runner, int dpiY, IMessageSink* sink)
    : m_runner(runner), m_dpiY(dpiY), m_sink(sink)
{
}

void CObjectParams::RegisterCommands(CScriptRunner& runner)
{
    runner.SetHandler(kCmdSetObjectParam, [this](SCommandContext& c) {
        if (c.object)
            SetObjectParam(c.first, c.Second(), c.dirty);
        return ECommandResult::Continue;
    });
}

bool CObjectParams::IsTrue(std::string_view value)
{
    return value == "true" || value == "TRUE" || value == "1";
}

void CObjectParams::SetObjectParam(std::string_view objectArgument, std::string_view parameter, SRect& dirty)
{
    if (parameter.empty())
        return;
    const std::string name = m_runner.SubstituteArgument(objectArgument);
    const std::string text = m_runner.SubstituteArgument(parameter);
    CPageObject* object = m_runner.FindObject(name, true);
    if (!object || !Apply(*object, text))
        return;
    dirty = SRect::Union(dirty, object->rect.Normalized()).Inflated(1, 1);
}

std::string CObjectParams::FirstField(std::string_view value) const
{
    std::string field = m_runner.SubstituteArgument(CScriptParser::TrimLeft(value));
    const size_t comma = field.find(',');
    if (comma != std::string::npos)
        field.resize(comma);
    return field;
}

bool CObjectParams::Apply(CPageObject& o, std::string_view p)
{
    const size_t found = p.find('=');
    const int equals = found == std::string_view::npos ? -1 : int(found);
    const std::string_view value = equals < 0 ? std::string_view() : p.substr(size_t(equals) + 1);

    if (ApplyScript(o, p, equals))
        return false;
    if (ApplyColour(o, p, equals))
        return true;
    if (equals < 1)
        return true;

    if (o.kind == kKindEditBox && p.starts_with("BG")) {
        SetEditBoxFillBackground(o, IsTrue(FirstField(value)));
    } else if (OneOf(o.kind, {kKindRectangle, kKindCircle, kKindPolygon, kKindEditBox}) && p.starts_with("BORDERTYPE")) {
        const std::string type = LowerAsciiCopy(FirstField(value));
        constexpr std::array<std::string_view, 4> kTypes{"line", "windows", "sunken", "none"};
        for (size_t i = 0; i < kTypes.size(); ++i)
            if (type == kTypes[i])
                o.styleValue = int32_t(i);
    } else if (OneOf(o.kind, {kKindText, kKindTextButton, kKindParagraph, kKindEditBox, kKindListBox})
               && p.starts_with("FONT")) {
        if (o.kind == kKindListBox && !(o.listBox && o.listBox->Window()))
            return true;
        std::string font = FirstField(value);
        if (EqualsIgnoringAsciiCase(font, "CBK_Font"))
            m_runner.Evaluator().GetText("CBK_Font", font);
        const std::optional<SFontSettings> settings = FontSettings(p, font);
        SLogFont& record = o.kind == kKindListBox ? o.listBox->font : o.font;
        if (settings && ApplyFont(record, *settings)) {
            // Line breaks measured with the old font no longer hold.
            if (o.kind == kKindParagraph && o.paragraph)
                o.paragraph->DropLines();
            if (o.kind == kKindTextButton)
                o.styleValue = 1;
            if (o.kind == kKindListBox)
                o.listBox->RefreshLook();
        }
    } else if (o.kind == kKindEditBox && p.starts_with("PASSWORD")) {
        SetEditBoxPassword(o, IsTrue(FirstField(value)));
    }
    return true;
}

bool CObjectParams::ApplyScript(CPageObject& o, std::string_view p, int equals)
{
    struct SKey {
        std::string_view key;
        int slot;
    };
    std::array<SKey, 2> keys{};
    size_t count = 0;
    if (o.kind == kKindScript) {
        keys[count++] = {"SCRIPT", kScriptMain};
    } else if (OneOf(o.kind, {kKindText, kKindRectangle, kKindBitmap, kKindHotSpot, kKindBitmapButton, kKindCircle,
                              kKindTextButton})) {
        keys[count++] = {"MOUSEUPSCRIPT", kScriptMain};
        keys[count++] = {"MOUSEDOWNSCRIPT", kScriptMouseDown};
    }
    for (size_t i = 0; i < count; ++i) {
        const SKey& k = keys[i];
        if (!p.starts_with(k.key) || int(k.key.size()) >= equals + 1)
            continue;
        const std::string_view option = p.substr(k.key.size(), size_t(equals) - k.key.size());
        bool showMessages = true;
        if (option.starts_with(':'))
            showMessages = m_runner.Evaluator().Evaluate(option.substr(1)) != 0.0;
        const std::string text = m_runner.SubstituteArgument(p.substr(size_t(equals) + 1));
        // The new lines are built apart and then put in: a script may be replacing itself.
        CScript compiled;
        CScriptParser::Compile(compiled, text, showMessages, m_sink);
        CScript& target = o.scripts[size_t(k.slot)];
        target.lines = std::move(compiled.lines);
        target.ifDepth = compiled.ifDepth;
        if (!text.empty() && o.kind != kKindScript)
            o.clickable = true;
        return true;
    }
    return false;
}

bool CObjectParams::ApplyColour(CPageObject& o, std::string_view p, int equals)
{
    if (equals < 1 || !(p.starts_with("BGCOLOR") || p.starts_with("TEXTCOLOR") || p.starts_with("BORDERCOLOR")))
        return false;
    CEvaluator& evaluator = m_runner.Evaluator();
    std::string text(CScriptParser::TrimLeft(p.substr(size_t(equals) + 1)));
    if (text.starts_with("CBK_SelColor")) {
        std::string chosen;
        evaluator.GetText("CBK_SelColor", chosen);
        text = chosen;
    }
    text = m_runner.SubstituteArgument(text);
    if (text.empty())
        return true;
    int parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        const std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        parts[i] = TruncateSaturating(evaluator.Evaluate(field)) & 0xFF;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const TColor colour = MakeColor(parts[0], parts[1], parts[2]);

    if (equals == 7) {
        if (OneOf(o.kind, {kKindRectangle, kKindLine, kKindCircle, kKindTextButton, kKindPolygon}))
            o.colour1 = colour;
        else if (o.kind == kKindEditBox)
            o.colour2 = colour;
        else if (o.kind == kKindListBox) {
            ListBoxOf(o).colours.background = colour;
            o.listBox->RefreshLook();
        }
    } else if (equals == 9) {
        if (OneOf(o.kind, {kKindText, kKindParagraph, kKindEditBox}))
            o.colour1 = colour;
        else if (o.kind == kKindTextButton)
            o.colour2 = colour;
        else if (o.kind == kKindListBox) {
            ListBoxOf(o).colours.text = colour;
            o.listBox->RefreshLook();
        }
    } else {
        if (OneOf(o.kind, {kKindRectangle, kKindCircle, kKindPolygon}))
            o.colour2 = colour;
        else if (o.kind == kKindEditBox)
            o.colour3 = colour;
    }
    return true;
}

std::optional<SFontSettings> CObjectParams::FontSettings(std::string_view p, std::string_view value)
{
    if (!p.starts_with("FONT"))
        return std::nullopt;
    SFontSettings s;
    const std::string v(value);
    if (p.starts_with("FONTEFFECT")) {
        s.effect = v;
    } else if (p.starts_with("FONTSCRIPT")) {
        s.charSet = v;
    } else if (p.starts_with("FONTSTYLE")) {
        s.style = v;
    } else if (p.starts_with("FONTSIZE")) {
        s.size = v;
    } else if (p.starts_with("FONTNAME")) {
        s.name = v;
    } else if (p.starts_with("FONTALL")) {
        std::string* order[5] = {&s.name, &s.style, &s.size, &s.charSet, &s.effect};
        size_t start = 0;
        for (std::string* field : order) {
            const size_t bar = v.find('|', start);
            *field = v.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    return s;
}

bool CObjectParams::ApplyFont(SLogFont& font, const SFontSettings& s) const
{
    const std::string effect = LowerAsciiCopy(s.effect);
    if (effect == "none") {
        font.underline = 0;
        font.strikeOut = 0;
    } else if (effect == "underline") {
        font.underline = 1;
        font.strikeOut = 0;
    } else if (effect == "strikeout") {
        font.underline = 0;
        font.strikeOut = 1;
    } else if (effect == "strikeunder") {
        font.underline = 1;
        font.strikeOut = 1;
    }
    if (!s.charSet.empty())
        font.charSet = uint8_t(LeadingInteger(s.charSet));
    const std::string style = LowerAsciiCopy(s.style);
    if (style == "regular" || style == "italic" || style == "bold" || style == "bolditalic") {
        font.italic = style == "italic" || style == "bolditalic";
        font.weight = style == "bold" || style == "bolditalic" ? 700 : 400;
    }
    if (!s.size.empty()) {
        double points = 0.0;
        if (!m_runner.Evaluator().GetNumber(s.size, points))
            points = LeadingDecimal(s.size);
        font.height = -MulDiv(TruncateSaturating(points), m_dpiY, 72);
    }
    if (!s.name.empty())
        font.faceName = s.name.substr(0, 31);
    return !(s.effect.empty() && s.charSet.empty() && s.style.empty() && s.size.empty() && s.name.empty());
}

} // namespace qlx
