// The project description in the build direction: YAML and the files it names into the model.

#include "Description.h"
#include "DescriptionFields.h"
#include "PictureFiles.h"
#include "Qxd.h"
#include "ScriptDescription.h"
#include "writer/ProjectBuilder.h"

#include "model/ArchiveBlocks.h"
#include "model/ObjectKinds.h"
#include "model/PageObject.h"

#include <filesystem>

namespace qlx::qxd {

namespace {

namespace fs = std::filesystem;

// Feeds the hint for a misspelt kind in CReader::Object. Built from the table itself, so a kind
// added there appears in the hint without a change here.
std::vector<std::string> KindNames()
{
    std::vector<std::string> names;
    for (const SObjectKindInfo& kind : kObjectKindTable)
        names.emplace_back(kind.name);
    return names;
}

// Walks the YAML tree from the project down to pages, objects and pictures, with one CFields
// record for each mapping. The model objects come in with their defaults and the keys present
// overwrite them. Failures at any depth end up in the shared m_problems, which is why many return
// values are ignored here: ReadDescription judges by that list and not by the results.
class CReader {
public:
    // The base folder is that of the description, so PathOf resolves relative file names from
    // there and not from the current directory. problems is held by reference and has to outlive
    // the reader.
    CReader(std::string baseFolder, CProblems& problems) : m_base(std::move(baseFolder)), m_problems(problems) {}

    bool Project(const YAML::Node& root, CDescription& d);

private:
    bool Settings(const YAML::Node& node, CProjectSettings& s);
    bool Page(const YAML::Node& node, CPage& page, const std::string& context);
    bool Object(const YAML::Node& node, CPageObject& o, const std::string& context);
    bool Picture(const YAML::Node& node, CPicture& picture, const std::string& context);
    bool Script(CFields& f, const char* key, CScript& script);
    bool DataFile(const YAML::Node& node, std::vector<uint8_t>& bytes, const std::string& context);
    bool DataFile(CFields& f, const char* key, std::vector<uint8_t>& bytes, const std::string& context);
    bool SizedData(const YAML::Node& node, const std::string& context, int32_t& width, int32_t& height,
                   std::vector<uint8_t>& bytes);
    bool Embedded(const YAML::Node& node, CEmbeddedFileList& list);
    std::string PathOf(const std::string& relative) const
    {
        return fs::path(relative).is_absolute() ? relative : (fs::path(m_base) / relative).string();
    }

    std::string m_base;
    CProblems& m_problems;
};

// Expects d.pages with its master page and master layer already made, as they are used without a
// test. A failed page or section does not stop the others from being read, so their problems are
// found in the same pass.
bool CReader::Project(const YAML::Node& root, CDescription& d)
{
    CFields f(root, "project", m_problems);
    f.Int("version", d.version);
    f.Bool("packed", d.packed);
    Settings(f.Node("settings"), d.settings);
    CPageManager& pages = *d.pages;
    if (YAML::Node list = f.Node("pages"); list.IsDefined()) {
        if (!list.IsSequence())
            return f.KeyError("pages", "pages must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            // The page is named before it is read, so "Page 1", "Page 2" and so on are the
            // defaults and a name key replaces them. The contexts in the problems count from 1 in
            // the same way.
            CPage& page = pages.AddPage("Page " + std::to_string(i + 1));
            Page(list[i], page, "page " + std::to_string(i + 1));
        }
    }
    // The fixed names are set whether or not the sections are present. They have to come before
    // the sections are read, or they would overwrite a name given there.
    pages.masterPage->name = std::string(kMasterPageName);
    pages.masterLayer->name = std::string(kMasterLayerName);
    if (YAML::Node master = f.Node("master_page"); master.IsDefined())
        Page(master, *pages.masterPage, "master_page");
    if (YAML::Node layer = f.Node("master_layer"); layer.IsDefined())
        Page(layer, *pages.masterLayer, "master_layer");
    f.Points("outline", pages.windowOutline);
    if (YAML::Node mask = f.Node("mask"); mask.IsDefined()) {
        // The key alone switches the mask on; its sizes and file are read afterwards and may add
        // problems of their own.
        pages.hasMask = true;
        SizedData(mask, "mask", pages.maskWidth, pages.maskHeight, pages.mask);
    }
    if (YAML::Node embedded = f.Node("embedded"); embedded.IsDefined())
        Embedded(embedded, pages.embeddedFiles);
    return f.Finish();
}

bool CReader::Settings(const YAML::Node& node, CProjectSettings& s)
{
    // An absent section is no error and keeps the default settings. Without this test CFields
    // would report the undefined node as something other than a mapping.
    if (!node.IsDefined())
        return true;
    CFields f(node, "settings", m_problems);
    // These names pair with those in CWriter::Settings. A key written there that no getter asks
    // for here would make Finish refuse a dumped description as holding an unknown key. The order
    // of the calls does not matter.
    f.Bool("drag_by_background", s.dragByBackground);
    f.Bool("no_desktop_mode", s.noDesktopMode);
    f.Int("early_window_layer", s.earlyWindowLayer);
    f.Bool("lock_system_keys", s.lockSystemKeys);
    f.Text("title", s.title);
    f.Bool("caption", s.caption);
    f.Bool("frame_line", s.frameLine);
    f.Bool("shaped_window", s.shapedWindow);
    f.Int("page_width", s.pageWidth);
    f.Int("page_height", s.pageHeight);
    f.Int("low_colour_action", s.lowColourAction);
    f.Text("low_colour_project", s.lowColourProject);
    f.Text("low_colour_page", s.lowColourPage);
    f.Int("window_layer", s.windowLayer);
    f.Bool("remember_position", s.rememberPosition);
    f.Text("settings_section", s.settingsSection);
    f.Bool("page_palette_off", s.pagePaletteOff);
    f.Bool("see_through", s.seeThrough);
    f.Int("full_screen", s.fullScreen);
    f.Int("screen_mode", s.screenMode);
    f.Int("priority", s.priority);
    f.Bool("minimize_button", s.minimizeButton);
    f.Bool("maximize_button", s.maximizeButton);
    f.Bool("resizable", s.resizable);
    f.Bool("silent_installation", s.silentInstallation);
    f.Int("spare1", s.spare1);
    f.Int("spare2", s.spare2);
    f.Int("spare3", s.spare3);
    f.Int("spare4", s.spare4);
    f.Int("spare5", s.spare5);
    f.Int("spare6", s.spare6);
    f.Int("reserved", s.reserved);
    return f.Finish();
}

// An absent script keeps the one the model has. ReadScriptDescription gives its own mark, so the
// problem is placed inside the script and not at its key; it goes straight to m_problems and
// leaves f.Ok() as it was.
bool CReader::Script(CFields& f, const char* key, CScript& script)
{
    YAML::Node node = f.Node(key);
    if (!node.IsDefined())
        return true;
    std::string error;
    YAML::Mark at;
    if (!ReadScriptDescription(node, script, error, &at)) {
        m_problems.Add(at, f.Context(), std::string(key) + ": " + error);
        return false;
    }
    return true;
}

bool CReader::DataFile(const YAML::Node& node, std::vector<uint8_t>& bytes, const std::string& context)
{
    // Anything but a scalar is refused before PathOf, null included. Both problems here are placed
    // at the file name, not at its key.
    if (!node.IsScalar()) {
        m_problems.Add(node.Mark(), context, "a file name is expected");
        return false;
    }
    std::string error;
    if (!ReadHostFile(PathOf(node.Scalar()), bytes, error)) {
        m_problems.Add(node.Mark(), context, error);
        return false;
    }
    return true;
}

// The file named under key, when the mapping names one.
bool CReader::DataFile(CFields& f, const char* key, std::vector<uint8_t>& bytes, const std::string& context)
{
    YAML::Node node = f.Node(key);
    // An absent key counts as success and leaves bytes as they are, so a file stays optional for
    // the callers.
    return !node.IsDefined() || DataFile(node, bytes, context);
}

// {width, height, file}: the window mask and a page's dissolve pattern.
bool CReader::SizedData(const YAML::Node& node, const std::string& context, int32_t& width, int32_t& height,
                        std::vector<uint8_t>& bytes)
{
    // A missing file key leaves bytes untouched; CWriter::SizedData leaves the key out in the same
    // way when it has no bytes.
    CFields f(node, context, m_problems);
    f.Int("width", width);
    f.Int("height", height);
    DataFile(f, "file", bytes, context);
    return f.Finish();
}

// Pixels come from file, or else from solid, or else from the decoded jpeg; a picture with none of
// the three is a problem. When file and solid are both given, file wins. A jpeg also supplies the
// stored stream, which is kept beside whichever pixels are used.
bool CReader::Picture(const YAML::Node& node, CPicture& picture, const std::string& context)
{
    CFields f(node, context, m_problems);
    picture.Clear();
    // The default when the key is missing. CWriter::Picture counts on it, as it writes no storage
    // key for a plain picture.
    std::string storage = "plain";
    f.Text("storage", storage);
    // All the sources are fetched before one is chosen, so that Finish knows their keys whichever
    // branch is taken.
    YAML::Node file = f.Node("file");
    YAML::Node jpeg = f.Node("jpeg");
    YAML::Node solid = f.Node("solid");
    int32_t width = 0, height = 0;
    f.Int("width", width);
    f.Int("height", height);
    // A storage or size that could not be read has been reported by now; nothing below could use
    // it.
    if (!f.Ok())
        return false;
    if (storage == "plain")
        picture.storage = EPictureStorage::Plain;
    else if (storage == "raw")
        picture.storage = EPictureStorage::Raw;
    else if (storage == "zlib")
        picture.storage = EPictureStorage::Zlib;
    else if (storage == "jpeg")
        picture.storage = EPictureStorage::Jpeg;
    else
        return f.KeyError("storage", "storage must be plain, raw, zlib or jpeg");

    if (jpeg.IsDefined()) {
        // The stream is written as it stands; its pixels are what the player will show.
        if (!DataFile(jpeg, picture.storedJpeg, context))
            return false;
        CPicture decoded;
        // Decoded even when a picture file is given too, since its size is needed for the
        // comparison below.
        if (!DecodeJpeg(picture.storedJpeg, decoded))
            return f.KeyError("jpeg", "the JPEG file cannot be decoded");
        picture.width = decoded.width;
        picture.height = decoded.height;
        // With a picture file beside it the pixels are taken from that file, and the decoded ones
        // are dropped.
        if (!file.IsDefined())
            picture.rgb = std::move(decoded.rgb);
        // A stored stream decides the storage: jpeg replaces whatever the storage key asked for.
        picture.storage = EPictureStorage::Jpeg;
    }
    if (file.IsDefined()) {
        std::string error;
        CPicture loaded;
        // When file is not a scalar, nothing is loaded and error stays empty, so the general
        // message is used; otherwise the loader's own message is shown.
        if (!file.IsScalar() || !LoadImageFile(PathOf(file.Scalar()), loaded, error))
            return f.KeyError("file", error.empty() ? "file must name a picture" : error);
        // The pixels and the stored stream stand for one picture with one width and height, so a
        // 100 by 50 file beside a 100 by 60 JPEG is refused.
        if (jpeg.IsDefined() && (loaded.width != picture.width || loaded.height != picture.height))
            return f.KeyError("file", "the picture file and the JPEG file differ in size");
        picture.width = loaded.width;
        picture.height = loaded.height;
        picture.rgb = std::move(loaded.rgb);
    } else if (solid.IsDefined()) {
        uint32_t colour = 0;
        f.Colour("solid", colour);
        // The pixels take three bytes each, so 640 by 480 counts as 921600 bytes against the
        // limit. The check comes before SolidPicture builds them.
        if (width <= 0 || height <= 0 || int64_t(width) * height * 3 > kMaxPictureBytes)
            return f.Error("a solid picture needs a width and height within the picture size limit");
        // Only the pixels: the storage asked for, and a JPEG stream given beside, stay.
        picture.width = width;
        picture.height = height;
        picture.rgb = SolidPicture(width, height, colour).rgb;
    } else if (!jpeg.IsDefined()) {
        return f.Error("a picture needs file, jpeg or solid");
    }
    return f.Finish();
}

// Serves ordinary pages, the master page and the master layer alike. The context grows with the
// depth, as in "page 2, object 3, picture 1", so that a problem names the record it belongs to.
bool CReader::Page(const YAML::Node& node, CPage& page, const std::string& context)
{
    CFields f(node, context, m_problems);
    f.Text("name", page.name);
    f.Int("object_counter", page.objectCounter);
    f.Text("page_value1", page.pageValue1);
    f.Int("page_value2", page.pageValue2);
    f.Int("page_value4", page.pageValue4);
    f.Int("page_value5", page.pageValue5);
    f.Int("pointer_shape", page.pointerShape);
    f.Colour("background_colour", page.backgroundColour);
    f.Bool("tile", page.tilePicture);
    f.Bool("same_background_as_first_page", page.sameBackgroundAsFirstPage);
    f.Bool("master_background", page.masterBackground);
    f.Int("transition_type", page.transitionType);
    f.Int("transition_duration", page.transitionDuration);
    f.Text("transition_plugin", page.transitionPlugin);
    f.Int("transition_flag_a", page.transitionFlagA);
    f.Int("transition_flag_b", page.transitionFlagB);
    if (YAML::Node picture = f.Node("picture"); picture.IsDefined()) {
        // null: the page says it has a picture but holds none (a picture that did not decode).
        page.hasPicture = true;
        if (!picture.IsNull())
            Picture(picture, page.picture, context + ", picture");
    }
    // Read like the window mask: sizes first, then an optional file. Without the key the page
    // keeps its default pattern and sizes.
    if (YAML::Node dissolve = f.Node("dissolve"); dissolve.IsDefined())
        SizedData(dissolve, context + ", dissolve", page.dissolveWidth, page.dissolveHeight, page.dissolvePattern);
    Script(f, "start_script", page.startScript);
    Script(f, "exit_script", page.exitScript);
    if (YAML::Node objects = f.Node("objects"); objects.IsDefined()) {
        if (!objects.IsSequence())
            return f.KeyError("objects", "objects must be a list");
        for (size_t i = 0; i < objects.size(); ++i) {
            // The object is added to the page even when reading it failed. That does no harm to
            // the result, since the problem makes ReadDescription return false for the whole
            // description.
            auto object = std::make_unique<CPageObject>();
            Object(objects[i], *object, context + ", object " + std::to_string(i + 1));
            page.objects.push_back(std::move(object));
        }
    }
    return f.Finish();
}

// The position is the index into CPageObject::scripts, so "slot3" fills scripts[2].
// CWriter::Object has the same list; both have to keep the same names in the same order, or dumped
// scripts come back in another slot or as unknown keys.
constexpr const char* kScriptKeys[6] = {"mouse_down", "main", "slot3", "slot4", "slot5", "slot6"};

// Overwrites the defaults of a new object with the keys present. Nested records for font, metafile
// and scripts have their own CFields, so their keys are checked apart from those of the object.
bool CReader::Object(const YAML::Node& node, CPageObject& o, const std::string& context)
{
    CFields f(node, context, m_problems);
    if (YAML::Node kind = f.Node("kind"); kind.IsDefined()) {
        int64_t number = 0;
        // A name from the kind table is tried first and a plain number second, so a kind without a
        // name can still be written as its number. An unknown kind is reported and the other keys
        // are still read.
        if (std::optional<int32_t> code = kind.IsScalar() ? ObjectKindFromName(kind.Scalar()) : std::nullopt)
            o.kind = *code;
        else if (ScalarInt(kind, number, INT32_MIN, INT32_MAX))
            o.kind = int32_t(number);
        else
            f.KeyError("kind", "unknown kind \"" + (kind.IsScalar() ? kind.Scalar() : std::string()) + "\""
                                   + KnownWords(kind.IsScalar() ? kind.Scalar() : std::string(), KindNames(), "kinds")
                                   + "; a kind is a name or a number");
    } else {
        // The kind is the one key an object cannot leave out; the others fall back to the
        // defaults.
        f.Error("an object needs its kind");
    }
    f.Text("name", o.name);
    f.Rect("rect", o.rect);
    f.Text("text", o.text);
    f.Texts("string_list", o.stringList);
    f.Int("style_value", o.styleValue);
    f.Int("count_value", o.countValue);
    f.Int("value3", o.value3);
    f.Int("value4", o.value4);
    f.Int("value5", o.value5);
    f.Bool("clickable", o.clickable);
    f.Bool("linked", o.linked);
    f.Bool("hidden", o.hidden);
    f.Bool("hidden_at_start", o.hiddenAtStart);
    f.Bool("drawable", o.drawable);
    f.Bool("flag1", o.flag1);
    f.Bool("flag2", o.flag2);
    f.Bool("flag3", o.flag3);
    f.Colour("colour1", o.colour1);
    f.Colour("colour2", o.colour2);
    f.Colour("colour3", o.colour3);
    f.Point("picture2_offset", o.picture2Offset);
    f.Point("picture3_offset", o.picture3Offset);
    f.Int("action", o.action);
    f.Text("action_target", o.actionTarget);
    f.Text("action_parameters", o.actionParameters);
    f.Text("third_name", o.thirdName);
    f.Text("fourth_name", o.fourthName);
    f.Text("group_name", o.groupName);
    f.Text("hover_target", o.hoverTarget);
    f.Int("hover_action", o.hoverAction);
    f.Text("press_target", o.pressTarget);
    f.Int("press_action", o.pressAction);
    f.Text("press_target2", o.pressTarget2);
    f.Int("press_action2", o.pressAction2);
    // All six values or none: Ints refuses a list of any other length.
    f.Ints("kind_values", o.kindValues.data(), 6);
    f.Real("opacity", o.opacity);
    f.Bool("opacity_mode", o.opacityMode);
    f.Colour("hover_text_colour", o.hoverTextColour);
    f.Points("vertices", o.vertices);
    f.Points("outline", o.outline);
    f.Int("outline_width", o.outlineWidth);
    f.Int("outline_height", o.outlineHeight);
    // The presence of the key is a value of its own: an empty tooltip still sets hasTooltip.
    // CWriter::Object writes the key by that flag and not by the text.
    if (f.Has("tooltip")) {
        o.hasTooltip = true;
        f.Text("tooltip", o.tooltipText);
    }
    f.Int("timer_id", o.timerId);
    f.Bool("pan_by_dragging", o.panByDragging);
    f.Bool("zoom_enabled", o.zoomEnabled);
    f.Bool("fit_to_frame", o.fitToFrame);
    f.Bool("panning_lock", o.panningLock);
    f.Point("picture_origin", o.pictureOrigin);
    f.Bool("keep_aspect", o.keepAspect);
    f.Bool("scroll_bars_allowed", o.scrollBarsAllowed);
    f.Bool("frame_background", o.frameBackground);
    f.Colour("frame_background_colour", o.frameBackgroundColour);
    f.Int("zoom_percent", o.zoomPercent);
    if (YAML::Node font = f.Node("font"); font.IsDefined()) {
        CFields g(font, context + ", font", m_problems);
        g.Int("height", o.font.height);
        g.Int("width", o.font.width);
        g.Int("escapement", o.font.escapement);
        g.Int("orientation", o.font.orientation);
        g.Int("weight", o.font.weight);
        // Byte keeps these to 0 to 255, the range of the uint8_t fields they fill.
        g.Byte("italic", o.font.italic);
        g.Byte("underline", o.font.underline);
        g.Byte("strike_out", o.font.strikeOut);
        g.Byte("char_set", o.font.charSet);
        g.Byte("out_precision", o.font.outPrecision);
        g.Byte("clip_precision", o.font.clipPrecision);
        g.Byte("quality", o.font.quality);
        g.Byte("pitch_and_family", o.font.pitchAndFamily);
        g.Text("face", o.font.faceName);
        g.Finish();
    }
    if (YAML::Node pictures = f.Node("pictures"); pictures.IsDefined()) {
        // The limit guards the index into o.pictures below. A shorter list is fine and leaves the
        // remaining pictures empty.
        if (!pictures.IsSequence() || pictures.size() > 4)
            return f.KeyError("pictures", "pictures must be a list of up to four pictures (null for none)");
        // The place in the list is the picture's slot, so null holds a slot open: [null, {file:
        // a.png}] fills pictures[1] and leaves pictures[0] empty.
        for (size_t i = 0; i < pictures.size(); ++i)
            if (!pictures[i].IsNull())
                Picture(pictures[i], o.pictures[i], context + ", picture " + std::to_string(i + 1));
    }
    if (YAML::Node metafile = f.Node("metafile"); metafile.IsDefined()) {
        CFields m(metafile, context + ", metafile", m_problems);
        CMetafilePicture picture;
        std::string header;
        m.Text("header", header);
        // Checked before the conversion, because std::stoi throws on text that is not hexadecimal,
        // and ReadDescription catches YAML exceptions, not that one.
        if (header.size() != 48 || header.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return m.KeyError("header", "header must be 48 hexadecimal digits (the 24 header bytes)");
        for (size_t i = 0; i < 24; ++i)
            picture.header[i] = uint8_t(std::stoi(header.substr(i * 2, 2), nullptr, 16));
        DataFile(m, "file", picture.bits, context + ", metafile");
        if (!m.Finish())
            return false;
        // Assigned once the whole record is in order, so the object gets no half-read metafile.
        o.metafile = std::move(picture);
    }
    DataFile(f, "gif", o.gifData, context + ", gif");
    if (YAML::Node scripts = f.Node("scripts"); scripts.IsDefined()) {
        CFields s(scripts, context + ", scripts", m_problems);
        for (int i = 0; i < 6; ++i)
            Script(s, kScriptKeys[i], o.scripts[i]);
        s.Finish();
    }
    return f.Finish();
}

bool CReader::Embedded(const YAML::Node& node, CEmbeddedFileList& list)
{
    // There is no CFields for a list, so this problem is added directly, with a context of its
    // own.
    if (!node.IsSequence()) {
        m_problems.Add(node.Mark(), "embedded", "embedded must be a list");
        return false;
    }
    for (size_t i = 0; i < node.size(); ++i) {
        const std::string context = "embedded file " + std::to_string(i + 1);
        CFields f(node[i], context, m_problems);
        auto item = std::make_unique<CEmbeddedFile>();
        f.Int("kind", item->kind);
        f.Text("name", item->name);
        if (f.Has("text")) {
            std::string text;
            // Text converts from UTF-8, so the stored bytes are Windows-1252: the two bytes of "é"
            // in the description become the single byte 0xE9.
            f.Text("text", text);
            item->data.assign(text.begin(), text.end());
        }
        DataFile(f, "file", item->data, context);
        f.Finish();
        // Taken from the bytes really held, after both text and file have been read. The
        // description has no key for the size, so the two cannot disagree.
        item->size = int32_t(item->data.size());
        list.items.push_back(std::move(item));
    }
    return true;
}

} // namespace

// Replaces problems with what was found, in file order, and returns true when there was nothing.
// On false the description may be partly filled.
bool ReadDescription(const std::string& path, CDescription& description, std::vector<std::string>& problems)
{
    CProblems found(path);
    YAML::Node root;
    try {
        root = YAML::LoadFile(path);
        // For a bare "project.yaml" the parent path is empty, and names then resolve from the
        // current directory.
        CReader reader(fs::path(path).parent_path().string(), found);
        reader.Project(root, description);
    } catch (const YAML::Exception& e) {
        // LoadFile throws when the file cannot be opened or is not valid YAML. The problems found
        // before the exception stay in the list; an exception without a place gives a line with
        // just the file name.
        found.Add(e.mark, "", e.msg);
    }
    problems = found.Lines();
    return problems.empty();
}

bool ReadDescription(const std::string& path, CDescription& description, std::string& error)
{
    std::vector<std::string> problems;
    if (ReadDescription(path, description, problems))
        return true;
    // Joins the problems with newlines between them and none at the end. On success error is left
    // as it was.
    error.clear();
    for (const std::string& problem : problems)
        error += (error.empty() ? "" : "\n") + problem;
    return false;
}

} // namespace qlx::qxd
