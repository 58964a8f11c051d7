// qxd info [--json] FILE: a summary of a project or stand-alone file, as the player would load it.

#include "CommandLine.h"
#include "Json.h"
#include "Qxd.h"

#include "model/ObjectKinds.h"
#include "model/PageObject.h"

#include <iostream>

namespace qlx::qxd {

namespace {

// Texts are kept in Windows-1252; JSON has them in UTF-8.
void JsonText(CJsonWriter& j, std::string_view key, const std::string& text)
{
    j.String(key, Windows1252ToUtf8(text));
}

// An array of integers: a braced list, or a range such as an object's kind values.
template <typename Values = std::initializer_list<int64_t>>
void JsonInts(CJsonWriter& j, const Values& values)
{
    // A braced argument gives the compiler no type to deduce, so Values falls back to its default,
    // the int64_t list. A range such as o.kindValues is deduced as its own type, and the cast
    // below widens its elements.
    j.BeginArray();
    for (const auto value : values)
        j.Int(int64_t(value));
    j.EndArray();
}

// Gives one object per script line, in script order, so an empty script becomes an empty array.
// The line's argumentCount is not written.
void JsonScript(CJsonWriter& j, const CScript& script)
{
    j.BeginArray();
    for (const auto& line : script.lines) {
        j.BeginObject();
        j.Int("code", line->code);
        j.Key("texts");
        j.BeginArray();
        // All four texts are written even when empty, so a reader can go by position: index 0 is
        // firstText and index 3 is fourthText. The list holds pointers because a list of strings
        // would copy each text.
        for (const std::string* text : {&line->firstText, &line->secondText, &line->thirdText, &line->fourthText})
            j.String(Windows1252ToUtf8(*text));
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
}

// Writes exactly one value in either case, null or [width, height]. The callers rely on that: it
// may follow a Key, where one value has to come, or stand as an array element, where leaving it
// out would shift the later ones.
void JsonSize(CJsonWriter& j, const CPicture& picture)
{
    if (picture.Empty())
        j.Null();
    else
        JsonInts(j, {picture.width, picture.height});
}

void JsonObject(CJsonWriter& j, const CPageObject& o)
{
    j.BeginObject();
    j.Int("kind", o.kind);
    j.String("kind_name", ObjectKindName(o.kind));
    JsonText(j, "name", o.name);
    j.Key("rect");
    // These are the four edges, not a position and a size: an object at 10, 20 that is 100 wide
    // and 50 high gives [10, 20, 110, 70].
    JsonInts(j, {o.rect.left, o.rect.top, o.rect.right, o.rect.bottom});
    JsonText(j, "text", o.text);
    j.Bool("hidden", o.hidden);
    j.Bool("hidden_at_start", o.hiddenAtStart);
    j.Bool("clickable", o.clickable);
    j.Bool("linked", o.linked);
    j.Int("action", o.action);
    JsonText(j, "action_target", o.actionTarget);
    j.Key("colours");
    JsonInts(j, {o.colour1, o.colour2, o.colour3});
    j.Int("style", o.styleValue);
    j.Int("count", o.countValue);
    j.Key("kind_values");
    JsonInts(j, o.kindValues);
    j.Number("opacity", o.opacity);
    j.Bool("opacity_mode", o.opacityMode);
    j.Key("pictures");
    j.BeginArray();
    // An empty picture still takes its place as null, so the index in the array is the index in
    // o.pictures.
    for (const CPicture& picture : o.pictures)
        JsonSize(j, picture);
    j.EndArray();
    j.Key("font");
    j.BeginObject();
    j.Int("height", o.font.height);
    j.Int("weight", o.font.weight);
    // The font keeps italic as a number; any value but zero counts as true.
    j.Bool("italic", o.font.italic != 0);
    JsonText(j, "face", o.font.faceName);
    j.EndObject();
    // Text left in tooltipText while hasTooltip is off is not shown. The flag after it tells an
    // object without a tooltip from one whose tooltip is empty.
    JsonText(j, "tooltip", o.hasTooltip ? o.tooltipText : std::string());
    j.Bool("has_tooltip", o.hasTooltip);
    j.Key("scripts");
    j.BeginArray();
    for (const CScript& script : o.scripts)
        JsonScript(j, script);
    j.EndArray();
    j.EndObject();
}

// Ordinary pages, the master page and the master layer all go through here, so the three have the
// same keys in the output.
void JsonPage(CJsonWriter& j, const CPage& page)
{
    j.BeginObject();
    JsonText(j, "name", page.name);
    j.Int("background_colour", page.backgroundColour);
    j.Bool("has_picture", page.hasPicture);
    j.Key("picture_size");
    // The size comes from the picture itself and not from hasPicture, so has_picture can be true
    // beside a null size when the picture is empty.
    JsonSize(j, page.picture);
    j.Bool("tile", page.tilePicture);
    j.Int("transition_type", page.transitionType);
    j.Int("transition_duration", page.transitionDuration);
    j.Int("pointer_shape", page.pointerShape);
    j.Key("start_script");
    JsonScript(j, page.startScript);
    j.Key("exit_script");
    JsonScript(j, page.exitScript);
    j.Key("objects");
    j.BeginArray();
    for (const auto& object : page.objects)
        JsonObject(j, *object);
    j.EndArray();
    j.EndObject();
}

// Builds the whole text in memory before anything is printed. The page manager, the master page
// and the master layer are dereferenced without a test, so this may be called only after a load
// that succeeded.
std::string Json(const CProjectLoadResult& r, const CStandAlone& standAlone)
{
    const CProjectSettings& s = r.settings;
    const CPageManager& m = *r.pageManager;
    CJsonWriter j;
    j.BeginObject();
    j.Int("version", r.version);
    j.Bool("packed", r.packed);
    JsonText(j, "title", s.title);
    j.Bool("caption", s.caption);
    j.Int("page_width", s.pageWidth);
    j.Int("page_height", s.pageHeight);
    j.Int("window_layer", s.windowLayer);
    j.Bool("desktop_mode", s.desktopMode);
    j.Bool("see_through", s.seeThrough);
    j.Int("full_screen", s.fullScreen);
    j.Int("screen_mode", s.screenMode);
    JsonText(j, "settings_section", s.settingsSection);
    j.Key("pages");
    j.BeginArray();
    for (const auto& page : m.pages)
        JsonPage(j, *page);
    j.EndArray();
    j.Key("master_page");
    JsonPage(j, *m.masterPage);
    j.Key("master_layer");
    JsonPage(j, *m.masterLayer);
    j.Key("embedded");
    j.BeginArray();
    for (const auto& item : m.embeddedFiles.items) {
        j.BeginObject();
        j.Int("kind", item->kind);
        JsonText(j, "name", item->name);
        // Only the length of the embedded data is given, never its contents.
        j.Int("size", int64_t(item->data.size()));
        j.EndObject();
    }
    j.EndArray();
    j.Key("outline");
    j.BeginArray();
    for (const CPoint& p : m.windowOutline)
        JsonInts(j, {p.x, p.y});
    j.EndArray();
    j.Bool("has_mask", m.hasMask);
    // For a plain project the key is left out rather than set to null, so a reader has to test
    // whether it is there.
    if (standAlone.present) {
        j.Key("stand_alone");
        j.BeginObject();
        j.Bool("one_instance", standAlone.oneInstance);
        JsonText(j, "guid", standAlone.guid);
        j.EndObject();
    }
    j.EndObject();
    return j.Text();
}

// Has the same precondition as Json: the load must have succeeded. Texts are converted to UTF-8
// here as well, since they go straight to the stream.
void Summary(std::ostream& out, const CProjectLoadResult& r, const CStandAlone& standAlone)
{
    const CProjectSettings& s = r.settings;
    const CPageManager& m = *r.pageManager;
    if (standAlone.present)
        out << "stand-alone file, project identity " << Windows1252ToUtf8(standAlone.guid)
            << (standAlone.oneInstance ? ", one instance only" : "") << "\n";
    out << "project version " << r.version << (r.packed ? " (packed)" : "") << "\n";
    out << "title \"" << Windows1252ToUtf8(s.title) << "\", page " << s.pageWidth << " x " << s.pageHeight
        << (s.caption ? ", with caption" : ", no caption") << "\n";
    out << m.pages.size() << " page(s):\n";
    auto pageLine = [&](const CPage& page) {
        out << "  " << Windows1252ToUtf8(page.name) << ": " << page.objects.size() << " object(s)";
        if (!page.picture.Empty())
            out << ", picture " << page.picture.width << " x " << page.picture.height;
        // A transition type of zero or below adds nothing to the line.
        if (page.transitionType > 0)
            out << ", transition " << page.transitionType;
        out << "\n";
    };
    for (const auto& page : m.pages)
        pageLine(*page);
    // The master page and master layer are listed after the counted pages but are not in the
    // count: a project with 3 pages prints "3 page(s):" and then five lines.
    pageLine(*m.masterPage);
    pageLine(*m.masterLayer);
    if (!m.embeddedFiles.items.empty()) {
        out << m.embeddedFiles.items.size() << " embedded file(s):\n";
        for (const auto& item : m.embeddedFiles.items)
            out << "  " << Windows1252ToUtf8(item->name) << " (kind " << item->kind << ", " << item->data.size()
                << " bytes)\n";
    }
    // The load messages appear in this text form only; Json does not write them.
    for (const std::string& message : r.messages)
        out << "message: " << Windows1252ToUtf8(message) << "\n";
}

} // namespace

int CmdInfo(const std::vector<std::string>& args)
{
    CArguments a = ParseArguments(args, {"--json"});
    if (!ArgumentsFit(a, a.positional.size() == 1, "usage: qxd info [--json] FILE"))
        return 2;
    // CmdDump turns applyCorrections off to get the stored values. The defaults are kept here, so
    // a value shown can differ from the one in a dump of the same file.
    CLoadOptions options;   // as the player reads it, but nothing is written out
    std::vector<uint8_t> bytes;
    CProjectLoadResult loaded;
    CStandAlone standAlone;
    if (!LoadProjectFile(a.positional[0], options, bytes, loaded, standAlone))
        return 1;
    if (a.json)
        std::cout << Json(loaded, standAlone) << "\n";
    else
        Summary(std::cout, loaded, standAlone);
    return 0;
}

} // namespace qlx::qxd
