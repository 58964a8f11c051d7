// qxd info [--json] FILE: a summary of a project or stand-alone file, as the player would load it.

#include "CommandLine.h"
#include "Json.h"
#include "Qxd.h"

#include "model/ObjectKinds.h"
#include "model/PageObject.h"

#include <iostream>

namespace qlx::qxd {

namespace {

void JsonScript(CJsonWriter& j, const CScript& script)
{
    j.BeginArray();
    for (const auto& line : script.lines) {
        j.BeginObject();
        j.Key("code");
        j.Int(line->code);
        j.Key("texts");
        j.BeginArray();
        for (const std::string* text : {&line->firstText, &line->secondText, &line->thirdText, &line->fourthText})
            j.String(Windows1252ToUtf8(*text));
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
}

void JsonSize(CJsonWriter& j, const CPicture& picture)
{
    if (picture.Empty()) {
        j.Null();
        return;
    }
    j.BeginArray();
    j.Int(picture.width);
    j.Int(picture.height);
    j.EndArray();
}

void JsonObject(CJsonWriter& j, const CPageObject& o)
{
    j.BeginObject();
    j.Key("kind");
    j.Int(o.kind);
    j.Key("kind_name");
    j.String(ObjectKindName(o.kind));
    j.Key("name");
    j.String(Windows1252ToUtf8(o.name));
    j.Key("rect");
    j.BeginArray();
    for (int32_t v : {o.rect.left, o.rect.top, o.rect.right, o.rect.bottom})
        j.Int(v);
    j.EndArray();
    j.Key("text");
    j.String(Windows1252ToUtf8(o.text));
    j.Key("hidden");
    j.Bool(o.hidden);
    j.Key("hidden_at_start");
    j.Bool(o.hiddenAtStart);
    j.Key("clickable");
    j.Bool(o.clickable);
    j.Key("linked");
    j.Bool(o.linked);
    j.Key("action");
    j.Int(o.action);
    j.Key("action_target");
    j.String(Windows1252ToUtf8(o.actionTarget));
    j.Key("colours");
    j.BeginArray();
    for (uint32_t c : {o.colour1, o.colour2, o.colour3})
        j.Int(c);
    j.EndArray();
    j.Key("style");
    j.Int(o.styleValue);
    j.Key("count");
    j.Int(o.countValue);
    j.Key("kind_values");
    j.BeginArray();
    for (int32_t v : o.kindValues)
        j.Int(v);
    j.EndArray();
    j.Key("opacity");
    j.Number(o.opacity);
    j.Key("opacity_mode");
    j.Bool(o.opacityMode);
    j.Key("pictures");
    j.BeginArray();
    for (const CPicture& picture : o.pictures)
        JsonSize(j, picture);
    j.EndArray();
    j.Key("font");
    j.BeginObject();
    j.Key("height");
    j.Int(o.font.height);
    j.Key("weight");
    j.Int(o.font.weight);
    j.Key("italic");
    j.Bool(o.font.italic != 0);
    j.Key("face");
    j.String(Windows1252ToUtf8(o.font.faceName));
    j.EndObject();
    j.Key("tooltip");
    j.String(Windows1252ToUtf8(o.hasTooltip ? o.tooltipText : std::string()));
    j.Key("has_tooltip");
    j.Bool(o.hasTooltip);
    j.Key("scripts");
    j.BeginArray();
    for (const CScript& script : o.scripts)
        JsonScript(j, script);
    j.EndArray();
    j.EndObject();
}

void JsonPage(CJsonWriter& j, const CPage& page)
{
    j.BeginObject();
    j.Key("name");
    j.String(Windows1252ToUtf8(page.name));
    j.Key("background_colour");
    j.Int(page.backgroundColour);
    j.Key("has_picture");
    j.Bool(page.hasPicture);
    j.Key("picture_size");
    JsonSize(j, page.picture);
    j.Key("tile");
    j.Bool(page.tilePicture);
    j.Key("transition_type");
    j.Int(page.transitionType);
    j.Key("transition_duration");
    j.Int(page.transitionDuration);
    j.Key("pointer_shape");
    j.Int(page.pointerShape);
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

std::string Json(const CProjectLoadResult& r, const CStandAlone& standAlone)
{
    const CProjectSettings& s = r.settings;
    const CPageManager& m = *r.pageManager;
    CJsonWriter j;
    j.BeginObject();
    j.Key("version");
    j.Int(r.version);
    j.Key("packed");
    j.Bool(r.packed);
    j.Key("title");
    j.String(Windows1252ToUtf8(s.title));
    j.Key("caption");
    j.Bool(s.caption);
    j.Key("page_width");
    j.Int(s.pageWidth);
    j.Key("page_height");
    j.Int(s.pageHeight);
    j.Key("window_layer");
    j.Int(s.windowLayer);
    j.Key("desktop_mode");
    j.Bool(s.desktopMode);
    j.Key("see_through");
    j.Bool(s.seeThrough);
    j.Key("full_screen");
    j.Int(s.fullScreen);
    j.Key("screen_mode");
    j.Int(s.screenMode);
    j.Key("settings_section");
    j.String(Windows1252ToUtf8(s.settingsSection));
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
        j.Key("kind");
        j.Int(item->kind);
        j.Key("name");
        j.String(Windows1252ToUtf8(item->name));
        j.Key("size");
        j.Int(int64_t(item->data.size()));
        j.EndObject();
    }
    j.EndArray();
    j.Key("outline");
    j.BeginArray();
    for (const CPoint& p : m.windowOutline) {
        j.BeginArray();
        j.Int(p.x);
        j.Int(p.y);
        j.EndArray();
    }
    j.EndArray();
    j.Key("has_mask");
    j.Bool(m.hasMask);
    if (standAlone.present) {
        j.Key("stand_alone");
        j.BeginObject();
        j.Key("one_instance");
        j.Bool(standAlone.oneInstance);
        j.Key("guid");
        j.String(Windows1252ToUtf8(standAlone.guid));
        j.EndObject();
    }
    j.EndObject();
    return j.Text();
}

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
        if (page.transitionType > 0)
            out << ", transition " << page.transitionType;
        out << "\n";
    };
    for (const auto& page : m.pages)
        pageLine(*page);
    pageLine(*m.masterPage);
    pageLine(*m.masterLayer);
    if (!m.embeddedFiles.items.empty()) {
        out << m.embeddedFiles.items.size() << " embedded file(s):\n";
        for (const auto& item : m.embeddedFiles.items)
            out << "  " << Windows1252ToUtf8(item->name) << " (kind " << item->kind << ", " << item->data.size()
                << " bytes)\n";
    }
    for (const std::string& message : r.messages)
        out << "message: " << Windows1252ToUtf8(message) << "\n";
}

} // namespace

int CmdInfo(const std::vector<std::string>& args)
{
    CArguments a = ParseArguments(args, {"--json"});
    if (a.error.empty() && a.positional.size() != 1)
        a.error = "usage: qxd info [--json] FILE";
    if (!a.error.empty()) {
        Fail(a.error);
        return 2;
    }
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
