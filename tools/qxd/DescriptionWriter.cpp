// The project description in the dump direction: the model into YAML and files beside it. Only
// fields that differ from their defaults are written, so a dump reads like a hand-written file.

#include "Description.h"
#include "PictureFiles.h"
#include "Qxd.h"
#include "ScriptDescription.h"

#include "model/ObjectKinds.h"
#include "model/PageObject.h"
#include "model/Project.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qlx::qxd {

namespace {

namespace fs = std::filesystem;

// At least six digits, so 0xFF becomes "0x0000FF"; a value above 0xFFFFFF keeps all its digits.
// ScalarColour reads either form back to the same value.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

std::string Real(double value)
{
    char text[32];
    // 17 significant digits bring any finite double back exactly, at the price of longer text: 0.1
    // is written as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Walks the model from the project down and emits YAML into m_out, while pictures, patterns and
// other bytes go to files in m_folder under names made from tags. Such a tag carries the place, as
// in "page2-object3-picture1", which keeps the files of different objects apart. A false result
// means m_error is set and the emitter may be left inside an open map, so Text is of use only
// after Project has returned true.
class CWriter {
public:
    // error is kept by reference: the caller's string receives the message and has to outlive the
    // writer.
    CWriter(std::string folder, bool scriptsAsText, std::string& error)
        : m_folder(std::move(folder)), m_scriptsAsText(scriptsAsText), m_error(error)
    {
    }

    bool Project(const CDescription& d);
    std::string Text() const { return m_out.c_str(); }

private:
    // The value helpers write a key and its value, or nothing when the value equals fallback. They
    // have to be called inside an open map. A key left out comes back as the reader's own default,
    // so fallback has to be that same default, or the value changes between dump and build.
    void Int(const char* key, int32_t value, int32_t fallback)
    {
        if (value != fallback)
            m_out << YAML::Key << key << YAML::Value << value;
    }
    void Bool(const char* key, bool value, bool fallback)
    {
        if (value != fallback)
            m_out << YAML::Key << key << YAML::Value << value;
    }
    void Colour(const char* key, uint32_t value, uint32_t fallback)
    {
        if (value != fallback)
            m_out << YAML::Key << key << YAML::Value << Hex(value);
    }
    void Text(const char* key, const std::string& value, const std::string& fallback)
    {
        // Quoted, so that a text such as "null" or "~" comes back as text; bare, it would be read
        // as null and CFields::Text would empty it.
        if (value != fallback)
            m_out << YAML::Key << key << YAML::Value << YAML::DoubleQuoted << Windows1252ToUtf8(value);
    }
    void Point(const char* key, CPoint value)
    {
        // There is no fallback here: a point equal to CPoint{} is left out, so this suits fields
        // that start with that value.
        if (value != CPoint{})
            m_out << YAML::Key << key << YAML::Value << YAML::Flow << YAML::BeginSeq << value.x << value.y << YAML::EndSeq;
    }
    void Points(const char* key, const std::vector<CPoint>& points)
    {
        if (points.empty())
            return;
        // Flow style for the outer and the inner lists keeps the outline on few lines, as in [[0,
        // 0], [10, 5]].
        m_out << YAML::Key << key << YAML::Value << YAML::Flow << YAML::BeginSeq;
        for (const CPoint& p : points)
            m_out << YAML::Flow << YAML::BeginSeq << p.x << p.y << YAML::EndSeq;
        m_out << YAML::EndSeq;
    }
    void Script(const char* key, const CScript& script)
    {
        // Tested before the key is written, as a key without a value would upset the emitter.
        if (script.Empty())
            return;
        m_out << YAML::Key << key << YAML::Value;
        WriteScriptDescription(m_out, script, m_scriptsAsText);
    }
    bool File(const std::string& relative, std::span<const uint8_t> bytes)
    {
        const fs::path path = fs::path(m_folder) / relative;
        // The folder has to exist before the file can be written. Either step leaves its message
        // in m_error.
        return MakeFolder(path.parent_path()) && WriteHostFile(path.string(), bytes, m_error);
    }
    // Writes bytes to a file beside the description and names it under key.
    bool FileKey(const char* key, const std::string& relative, std::span<const uint8_t> bytes)
    {
        // The file comes first, so no key names a file that was not written. The path in the YAML
        // stays relative to the description, which is how CReader::PathOf resolves it, and the
        // dump can be moved as a whole.
        if (!File(relative, bytes))
            return false;
        m_out << YAML::Key << key << YAML::Value << relative;
        return true;
    }
    // {width, height, file}: the window mask and a page's dissolve pattern; no file when bytes is empty.
    bool SizedData(const char* key, int32_t width, int32_t height, std::span<const uint8_t> bytes,
                   const std::string& relative)
    {
        m_out << YAML::Key << key << YAML::Value << YAML::Flow << YAML::BeginMap;
        m_out << YAML::Key << "width" << YAML::Value << width;
        m_out << YAML::Key << "height" << YAML::Value << height;
        // Without bytes no file key is written, and the reader then leaves its bytes empty.
        if (!bytes.empty() && !FileKey("file", relative, bytes))
            return false;
        m_out << YAML::EndMap;
        return true;
    }
    bool MakeFolder(const fs::path& folder)
    {
        std::error_code failure;
        fs::create_directories(folder, failure);
        // Judged by the error code, since create_directories also returns false for a folder that
        // already exists.
        if (failure)
            m_error = "cannot create " + folder.string() + ": " + failure.message();
        return !failure;
    }

    // Writes no files and so returns nothing; the three below can fail on a file.
    void Settings(const CProjectSettings& s);
    bool Page(const CPage& page, const std::string& tag);
    bool Object(const CPageObject& o, const std::string& tag);
    bool Picture(const CPicture& picture, const std::string& tag);

    std::string m_folder;
    bool m_scriptsAsText = false;
    std::string& m_error;
    YAML::Emitter m_out;
};

void CWriter::Settings(const CProjectSettings& s)
{
    // A new settings object supplies the defaults to compare with, so a changed default in the
    // model needs no change here.
    const CProjectSettings d;
    m_out << YAML::Key << "settings" << YAML::Value << YAML::BeginMap;
    // Written even when it is the default, so each dump shows its title.
    m_out << YAML::Key << "title" << YAML::Value << YAML::DoubleQuoted << Windows1252ToUtf8(s.title);
    Bool("drag_by_background", s.dragByBackground, d.dragByBackground);
    Bool("no_desktop_mode", s.noDesktopMode, d.noDesktopMode);
    Int("early_window_layer", s.earlyWindowLayer, d.earlyWindowLayer);
    Bool("lock_system_keys", s.lockSystemKeys, d.lockSystemKeys);
    Bool("caption", s.caption, d.caption);
    Bool("frame_line", s.frameLine, d.frameLine);
    Bool("shaped_window", s.shapedWindow, d.shapedWindow);
    Int("page_width", s.pageWidth, d.pageWidth);
    Int("page_height", s.pageHeight, d.pageHeight);
    Int("low_colour_action", s.lowColourAction, d.lowColourAction);
    Text("low_colour_project", s.lowColourProject, d.lowColourProject);
    Text("low_colour_page", s.lowColourPage, d.lowColourPage);
    Int("window_layer", s.windowLayer, d.windowLayer);
    Bool("remember_position", s.rememberPosition, d.rememberPosition);
    Text("settings_section", s.settingsSection, d.settingsSection);
    Bool("page_palette_off", s.pagePaletteOff, d.pagePaletteOff);
    Bool("see_through", s.seeThrough, d.seeThrough);
    Int("full_screen", s.fullScreen, d.fullScreen);
    Int("screen_mode", s.screenMode, d.screenMode);
    Int("priority", s.priority, d.priority);
    Bool("minimize_button", s.minimizeButton, d.minimizeButton);
    Bool("maximize_button", s.maximizeButton, d.maximizeButton);
    Bool("resizable", s.resizable, d.resizable);
    Bool("silent_installation", s.silentInstallation, d.silentInstallation);
    // Compared with 0 and not with d: the reader's settings have to start these fields at 0 too.
    Int("spare1", s.spare1, 0);
    Int("spare2", s.spare2, 0);
    Int("spare3", s.spare3, 0);
    Int("spare4", s.spare4, 0);
    Int("spare5", s.spare5, 0);
    Int("spare6", s.spare6, 0);
    Int("reserved", s.reserved, 0);
    m_out << YAML::EndMap;
}

// The pixels are always saved as PNG. A stored JPEG stream goes beside them byte for byte, and the
// reader then takes the pixels from the PNG and the stream from the JPEG, with no new compression.
bool CWriter::Picture(const CPicture& picture, const std::string& tag)
{
    // Indexed by the value of EPictureStorage, so the order has to follow the enumeration; the
    // words are those CReader::Picture accepts.
    static constexpr const char* kStorage[] = {"plain", "raw", "zlib", "jpeg"};
    const std::string png = "pictures/" + tag + ".png";
    if (!MakeFolder(fs::path(m_folder) / "pictures") || !SavePng((fs::path(m_folder) / png).string(), picture, m_error))
        return false;
    m_out << YAML::Flow << YAML::BeginMap << YAML::Key << "file" << YAML::Value << png;
    if (picture.storage != EPictureStorage::Plain)
        m_out << YAML::Key << "storage" << YAML::Value << kStorage[int(picture.storage)];
    // The reader sets the storage to jpeg whenever this key is present.
    if (!picture.storedJpeg.empty() && !FileKey("jpeg", "pictures/" + tag + ".jpg", picture.storedJpeg))
        return false;
    m_out << YAML::EndMap;
    return true;
}

// Writes one page as a map into the open list or behind the key the caller has just written. tag
// begins the names of its files, such as "pictures/page1-background.png".
bool CWriter::Page(const CPage& page, const std::string& tag)
{
    const CPage d;
    m_out << YAML::BeginMap;
    // Written even when empty: without the key CReader::Project would name the page "Page 1" or
    // whatever its place gives.
    m_out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << Windows1252ToUtf8(page.name);
    Int("object_counter", page.objectCounter, d.objectCounter);
    Colour("background_colour", page.backgroundColour, d.backgroundColour);
    if (page.hasPicture) {
        m_out << YAML::Key << "picture" << YAML::Value;
        // null keeps the flag for a page that says it has a picture but holds none; leaving out
        // the key would lose hasPicture.
        if (page.picture.Empty())
            m_out << YAML::Null;
        else if (!Picture(page.picture, tag + "-background"))
            return false;
    }
    Bool("tile", page.tilePicture, d.tilePicture);
    Bool("same_background_as_first_page", page.sameBackgroundAsFirstPage, d.sameBackgroundAsFirstPage);
    Bool("master_background", page.masterBackground, d.masterBackground);
    Int("transition_type", page.transitionType, d.transitionType);
    Int("transition_duration", page.transitionDuration, d.transitionDuration);
    Text("transition_plugin", page.transitionPlugin, d.transitionPlugin);
    Int("transition_flag_a", page.transitionFlagA, d.transitionFlagA);
    Int("transition_flag_b", page.transitionFlagB, d.transitionFlagB);
    // Any one of the three is enough, so sizes without a pattern are kept as well. The file is
    // then left out by SizedData.
    if ((page.dissolveWidth || page.dissolveHeight || !page.dissolvePattern.empty()) &&
        !SizedData("dissolve", page.dissolveWidth, page.dissolveHeight, page.dissolvePattern,
                   "data/" + tag + "-dissolve.bin"))
        return false;
    Int("pointer_shape", page.pointerShape, d.pointerShape);
    Text("page_value1", page.pageValue1, d.pageValue1);
    Int("page_value2", page.pageValue2, d.pageValue2);
    Int("page_value4", page.pageValue4, d.pageValue4);
    Int("page_value5", page.pageValue5, d.pageValue5);
    Script("start_script", page.startScript);
    Script("exit_script", page.exitScript);
    if (!page.objects.empty()) {
        m_out << YAML::Key << "objects" << YAML::Value << YAML::BeginSeq;
        // Objects are numbered from 1, as in the reader's problem texts: the second object of page
        // 1 has the tag "page1-object2".
        for (size_t i = 0; i < page.objects.size(); ++i)
            if (!Object(*page.objects[i], tag + "-object" + std::to_string(i + 1)))
                return false;
        m_out << YAML::EndSeq;
    }
    m_out << YAML::EndMap;
    return true;
}

// Writes the kind, name and rect of each object, and other fields where they differ from those of
// a new object. The keys have to be ones CReader::Object asks for, or a dump could not be built
// again.
bool CWriter::Object(const CPageObject& o, const std::string& tag)
{
    // The same list in the same order as in the reader; the position is the index into o.scripts.
    static constexpr const char* kScriptKeys[6] = {"mouse_down", "main", "slot3", "slot4", "slot5", "slot6"};
    const CPageObject d;
    m_out << YAML::BeginMap;
    const std::string_view kindName = ObjectKindName(o.kind);
    m_out << YAML::Key << "kind" << YAML::Value;
    // A kind the table does not know is written as its number, which the reader takes as well, so
    // it survives the round trip.
    if (kindName.empty())
        m_out << o.kind;
    else
        m_out << std::string(kindName);
    m_out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << Windows1252ToUtf8(o.name);
    // The order left, top, right, bottom is the one CFields::Rect expects.
    m_out << YAML::Key << "rect" << YAML::Value << YAML::Flow << YAML::BeginSeq << o.rect.left << o.rect.top
          << o.rect.right << o.rect.bottom << YAML::EndSeq;
    Text("text", o.text, d.text);
    if (!o.stringList.empty()) {
        m_out << YAML::Key << "string_list" << YAML::Value << YAML::Flow << YAML::BeginSeq;
        for (const std::string& item : o.stringList)
            m_out << YAML::DoubleQuoted << Windows1252ToUtf8(item);
        m_out << YAML::EndSeq;
    }
    Int("style_value", o.styleValue, d.styleValue);
    Int("count_value", o.countValue, d.countValue);
    Int("value3", o.value3, d.value3);
    Int("value4", o.value4, d.value4);
    Int("value5", o.value5, d.value5);
    Bool("clickable", o.clickable, d.clickable);
    Bool("linked", o.linked, d.linked);
    Bool("hidden", o.hidden, d.hidden);
    Bool("hidden_at_start", o.hiddenAtStart, d.hiddenAtStart);
    Bool("drawable", o.drawable, d.drawable);
    Bool("flag1", o.flag1, d.flag1);
    Bool("flag2", o.flag2, d.flag2);
    Bool("flag3", o.flag3, d.flag3);
    Colour("colour1", o.colour1, d.colour1);
    Colour("colour2", o.colour2, d.colour2);
    Colour("colour3", o.colour3, d.colour3);
    // Cuts the empty slots at the end and keeps those between, because the reader takes the place
    // in the list as the slot. Pictures in slots 0 and 2 give a list of three with null in the
    // middle; no pictures at all give no key.
    size_t pictures = 4;
    while (pictures > 0 && !o.HasPicture(int(pictures) - 1))
        --pictures;
    if (pictures > 0) {
        m_out << YAML::Key << "pictures" << YAML::Value << YAML::BeginSeq;
        for (size_t i = 0; i < pictures; ++i) {
            if (!o.HasPicture(int(i)))
                m_out << YAML::Null;
            else if (!Picture(o.pictures[i], tag + "-picture" + std::to_string(i + 1)))
                return false;
        }
        m_out << YAML::EndSeq;
    }
    Point("picture2_offset", o.picture2Offset);
    Point("picture3_offset", o.picture3Offset);
    // The font map is opened when at least one field differs, and then holds just the fields that
    // do.
    if (o.font != d.font) {
        const SLogFont& f = o.font;
        const SLogFont& g = d.font;
        m_out << YAML::Key << "font" << YAML::Value << YAML::Flow << YAML::BeginMap;
        Int("height", f.height, g.height);
        Int("width", f.width, g.width);
        Int("escapement", f.escapement, g.escapement);
        Int("orientation", f.orientation, g.orientation);
        Int("weight", f.weight, g.weight);
        // The byte fields pass through Int, which widens them to int32_t, so they are emitted as
        // numbers and not as characters.
        Int("italic", f.italic, g.italic);
        Int("underline", f.underline, g.underline);
        Int("strike_out", f.strikeOut, g.strikeOut);
        Int("char_set", f.charSet, g.charSet);
        Int("out_precision", f.outPrecision, g.outPrecision);
        Int("clip_precision", f.clipPrecision, g.clipPrecision);
        Int("quality", f.quality, g.quality);
        Int("pitch_and_family", f.pitchAndFamily, g.pitchAndFamily);
        Text("face", f.faceName, g.faceName);
        m_out << YAML::EndMap;
    }
    if (o.metafile) {
        std::string header;
        // Room for two digits and the terminator.
        char digits[3];
        for (uint8_t b : o.metafile->header) {
            // Two digits per byte with a leading zero, 0x0A as "0a". Without the zero the text
            // would fall short of the 48 digits the reader demands for 24 bytes.
            std::snprintf(digits, sizeof digits, "%02x", b);
            header += digits;
        }
        m_out << YAML::Key << "metafile" << YAML::Value << YAML::Flow << YAML::BeginMap;
        m_out << YAML::Key << "header" << YAML::Value << YAML::DoubleQuoted << header;
        if (!FileKey("file", "data/" + tag + ".emf", o.metafile->bits))
            return false;
        m_out << YAML::EndMap;
    }
    Int("action", o.action, d.action);
    Text("action_target", o.actionTarget, d.actionTarget);
    Text("action_parameters", o.actionParameters, d.actionParameters);
    Text("third_name", o.thirdName, d.thirdName);
    Text("fourth_name", o.fourthName, d.fourthName);
    Text("group_name", o.groupName, d.groupName);
    Text("hover_target", o.hoverTarget, d.hoverTarget);
    Int("hover_action", o.hoverAction, d.hoverAction);
    Text("press_target", o.pressTarget, d.pressTarget);
    Int("press_action", o.pressAction, d.pressAction);
    Text("press_target2", o.pressTarget2, d.pressTarget2);
    Int("press_action2", o.pressAction2, d.pressAction2);
    // One changed value writes the whole list, since the reader takes it by position and refuses a
    // shorter one.
    if (o.kindValues != d.kindValues) {
        m_out << YAML::Key << "kind_values" << YAML::Value << YAML::Flow << YAML::BeginSeq;
        for (int32_t v : o.kindValues)
            m_out << v;
        m_out << YAML::EndSeq;
    }
    // -0.0 compares equal to 0.0, so the sign is tested as well; a negative zero would otherwise
    // be taken for a default of 0 and lose its sign.
    if (o.opacity != d.opacity || std::signbit(o.opacity))
        m_out << YAML::Key << "opacity" << YAML::Value << Real(o.opacity);
    Bool("opacity_mode", o.opacityMode, d.opacityMode);
    Colour("hover_text_colour", o.hoverTextColour, d.hoverTextColour);
    Points("vertices", o.vertices);
    Points("outline", o.outline);
    Int("outline_width", o.outlineWidth, d.outlineWidth);
    Int("outline_height", o.outlineHeight, d.outlineHeight);
    // Follows the flag and not the text, so an empty tooltip is kept apart from none.
    if (o.hasTooltip)
        m_out << YAML::Key << "tooltip" << YAML::Value << YAML::DoubleQuoted << Windows1252ToUtf8(o.tooltipText);
    Int("timer_id", o.timerId, d.timerId);
    if (!o.gifData.empty() && !FileKey("gif", "data/" + tag + ".gif", o.gifData))
        return false;
    Bool("pan_by_dragging", o.panByDragging, d.panByDragging);
    Bool("zoom_enabled", o.zoomEnabled, d.zoomEnabled);
    Bool("fit_to_frame", o.fitToFrame, d.fitToFrame);
    Bool("panning_lock", o.panningLock, d.panningLock);
    Point("picture_origin", o.pictureOrigin);
    Bool("keep_aspect", o.keepAspect, d.keepAspect);
    Bool("scroll_bars_allowed", o.scrollBarsAllowed, d.scrollBarsAllowed);
    Bool("frame_background", o.frameBackground, d.frameBackground);
    Colour("frame_background_colour", o.frameBackgroundColour, d.frameBackgroundColour);
    Int("zoom_percent", o.zoomPercent, d.zoomPercent);
    // Looks ahead so that an object without scripts gets no empty scripts map. In the loop below
    // Script skips the empty ones by itself.
    bool anyScript = false;
    for (const CScript& script : o.scripts)
        anyScript = anyScript || !script.Empty();
    if (anyScript) {
        m_out << YAML::Key << "scripts" << YAML::Value << YAML::BeginMap;
        for (int i = 0; i < 6; ++i)
            Script(kScriptKeys[i], o.scripts[i]);
        m_out << YAML::EndMap;
    }
    m_out << YAML::EndMap;
    return true;
}

// Expects d.pages with its master page and master layer. Stops at the first file that cannot be
// written; files written before it stay in the folder.
bool CWriter::Project(const CDescription& d)
{
    const CPageManager& pages = *d.pages;
    m_out << YAML::BeginMap;
    m_out << YAML::Key << "version" << YAML::Value << d.version;
    // false is the reader's default here, so just true is written.
    if (d.packed)
        m_out << YAML::Key << "packed" << YAML::Value << true;
    Settings(d.settings);
    m_out << YAML::Key << "pages" << YAML::Value << YAML::BeginSeq;
    for (size_t i = 0; i < pages.pages.size(); ++i)
        if (!Page(*pages.pages[i], "page" + std::to_string(i + 1)))
            return false;
    m_out << YAML::EndSeq;
    // The master page and layer are dumped from version 3 on. For a lower version they are left
    // out, and the reader gives them their fixed names.
    if (d.version >= 3) {
        m_out << YAML::Key << "master_page" << YAML::Value;
        if (!Page(*pages.masterPage, "master-page"))
            return false;
        m_out << YAML::Key << "master_layer" << YAML::Value;
        if (!Page(*pages.masterLayer, "master-layer"))
            return false;
    }
    Points("outline", pages.windowOutline);
    // hasMask decides, so a mask without bytes is still written with its sizes, and the reader
    // sets the flag again from the key.
    if (pages.hasMask && !SizedData("mask", pages.maskWidth, pages.maskHeight, pages.mask, "data/mask.bin"))
        return false;
    const auto& items = pages.embeddedFiles.items;
    if (!items.empty()) {
        m_out << YAML::Key << "embedded" << YAML::Value << YAML::BeginSeq;
        for (size_t i = 0; i < items.size(); ++i) {
            // Stored names may hold anything; the file beside the description is named by its place.
            char file[40];
            // Three digits keep the files in order in a folder listing: the first is
            // "embedded/001.bin". The buffer also has room for the longest size_t, 9 + 20 + 4
            // characters and the terminator.
            std::snprintf(file, sizeof file, "embedded/%03zu.bin", i + 1);
            m_out << YAML::Flow << YAML::BeginMap;
            m_out << YAML::Key << "kind" << YAML::Value << items[i]->kind;
            m_out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << Windows1252ToUtf8(items[i]->name);
            // An empty file gets no file key. The reader then finds no data and works out a size
            // of 0.
            if (!items[i]->data.empty() && !FileKey("file", file, items[i]->data))
                return false;
            m_out << YAML::EndMap;
        }
        m_out << YAML::EndSeq;
    }
    m_out << YAML::EndMap;
    // The emitter does not throw on a misplaced key or value but remembers the error. The comma
    // expression stores its message and yields false.
    return m_out.good() || (m_error = m_out.GetLastError(), false);
}

} // namespace

// Writes project.yaml last, after the files it names, so it is not written when one of them
// failed. The folder is made if need be, and files of the same names are written anew.
bool WriteDescription(const CDescription& description, const std::string& folder, std::string& error,
                      bool scriptsAsText)
{
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure) {
        error = "cannot create " + folder + ": " + failure.message();
        return false;
    }
    CWriter writer(folder, scriptsAsText, error);
    if (!writer.Project(description))
        return false;
    // A named copy, because the span below points into it and it has to live until WriteHostFile
    // returns. The emitter ends its text without a newline, so one is added.
    const std::string text = writer.Text() + "\n";
    return WriteHostFile((fs::path(folder) / "project.yaml").string(),
                         std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

} // namespace qlx::qxd
