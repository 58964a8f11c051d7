/*
 * Walks the loaded pages and turns the fields and script arguments it knows as file names into
 * SFileReference entries. FindNamedFiles feeds one CReferenceCollector page by page; Page passes
 * objects to Object and scripts to Script, which go down to Action and Line, and what they find
 * ends in Add. An SPlace travels along with the pointers needed to say where a reference sits. The
 * name itself stays in the project's code page, while the description of its place is made in
 * UTF-8.
 */
#include "NamedFiles.h"

#include "model/ObjectKinds.h"
#include "model/PageObject.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "render/transitions/TransitionTypes.h"
#include "script/CommandTable.h"
#include "script/ScriptRunner.h"

namespace qlx::scan {

namespace {

// Indexed by the script slot in Object, so a name is needed for each slot an object has; slot 0 is
// the mouse-down script, slot 2 is script 3.
constexpr const char* kScriptSlotNames[] = {"mouse-down script", "main script", "script 3",
                                            "script 4", "script 5", "script 6"};

std::string Quoted(std::string_view text)
{
    return "\"" + Windows1252ToUtf8(text) + "\"";
}

// Where a reference sits. Its text is made only for the references found, not for each of the
// many objects and scripts that name no file.
struct SPlace {
    // Borrowed pointers into the loaded model: a place must not outlive the pages, and page must
    // be set, since Text reads it unchecked.
    const CPage* page = nullptr;
    const CPageObject* object = nullptr;
    const char* part = nullptr;   // the script, or none for the page's or object's own fields

    std::string Text() const
    {
        std::string text = "page " + Quoted(page->name);
        if (object)
            text += ", object " + Quoted(object->name);
        if (part)
            text += std::string(", ") + part;
        return text;
    }
};

class CReferenceCollector {
public:
    std::vector<SFileReference> references;

    void Page(const CPage& page)
    {
        const SPlace where{&page};
        Script(page.startScript, {&page, nullptr, "start script"});
        Script(page.exitScript, {&page, nullptr, "exit script"});
        // The plug-in name counts only while the page's transition is of the plug-in type; a name
        // stored under another type is ignored.
        if (page.transitionType == kTransitionPlugin)
            Add(EReferenceKind::Plugin, "transition plug-in, from the player's plug-in folders", where, page.transitionPlugin);
        for (const auto& object : page.objects)
            Object(*object, where);
    }

private:
    // All references pass through here, so an empty field never becomes one. The place is turned
    // into text only after that test, and the name is copied, so callers may pass temporaries such
    // as a substr result.
    void Add(EReferenceKind kind, std::string_view role, const SPlace& where, std::string_view text,
             bool computed = false)
    {
        if (text.empty())
            return;
        references.push_back({kind, std::string(role), where.Text(), std::string(text), computed});
    }

    // A script argument: literal text unless the runner evaluates it.
    void AddArgument(EReferenceKind kind, std::string_view role, const SPlace& where, std::string_view text)
    {
        if (!text.empty())
            Add(kind, role, where, text, CScriptRunner::HoldsVariables(text));
    }

    void Object(const CPageObject& o, const SPlace& pageWhere)
    {
        const SPlace where{pageWhere.page, &o};
        // A linked object's text names the object it shows, not a file.
        if (!o.linked) {
            switch (o.kind) {
            case kKindBitmap: Add(EReferenceKind::Picture, "Bitmap object", where, o.text); break;
            case kKindVideo: Add(EReferenceKind::Media, "Video object", where, o.text); break;
            case kKindMci: Add(EReferenceKind::Media, "MCI object", where, o.text); break;
            case kKindFlash: Add(EReferenceKind::Movie, "Flash object", where, o.text); break;
            case kKindWebBrowser: Add(EReferenceKind::Page, "WebBrowser object", where, o.text); break;
            case kKindExternalWindow:
                Add(EReferenceKind::WindowProgram, "ExternalWindow object", where, o.text);
                break;
            default: break;
            }
        }
        Action(o, where);
        for (size_t slot = 0; slot < o.scripts.size(); ++slot)
            Script(o.scripts[slot], {where.page, &o, kScriptSlotNames[slot]});
    }

    void Action(const CPageObject& o, const SPlace& where)
    {
        // EditBox objects keep variable names in the action fields.
        if (o.kind == kKindEditBox)
            return;
        switch (o.action) {
        case kActionLaunch1: Add(EReferenceKind::Program, "click action 1 (run)", where, o.actionTarget); break;
        case kActionLaunch2:
        case kActionLaunch3:
        case kActionLaunch4:
            // The action's number goes into the role, so an action of 3 reads click action 3
            // (open).
            Add(EReferenceKind::Document, "click action " + std::to_string(o.action) + " (open)", where,
                o.actionTarget);
            break;
        case kActionOpenProject: Add(EReferenceKind::Project, "click action 5 (project)", where, o.actionTarget); break;
        default: break;
        }
    }

    void Script(const CScript& script, const SPlace& where)
    {
        for (const auto& line : script.lines)
            Line(*line, where);
    }

    // The command decides which of the two arguments holds the name: Run takes the first, LoadText
    // the second. Commands that are not listed here add nothing.
    void Line(const CScriptLine& line, const SPlace& where)
    {
        const std::string& first = line.firstText;
        const std::string& second = line.secondText;
        switch (line.code) {
        case kCmdRun: AddArgument(EReferenceKind::Program, "Run", where, first); break;
        case kCmdRunQXD: AddArgument(EReferenceKind::Project, "RunQXD", where, first); break;
        case kCmdInstallFont: AddArgument(EReferenceKind::Path, "InstallFont", where, first); break;
        case kCmdLoadText: AddArgument(EReferenceKind::TextSource, "LoadText", where, second); break;
        case kCmdVideoLoad: AddArgument(EReferenceKind::Media, "VideoLoad", where, second); break;
        case kCmdMCICommand: AddArgument(EReferenceKind::MciString, "MCICommand", where, first); break;
        case kCmdListBoxAddItem: AddArgument(EReferenceKind::ListItem, "ListBoxAddItem", where, second); break;
        case kCmdSearchForFiles: AddArgument(EReferenceKind::Folder, "SearchForFiles", where, first); break;
        case kCmdFlash:
            // The movie form: action words (play, stop, rewind ...) hold no dot, file names do.
            if (second.find('.') != std::string::npos)
                AddArgument(EReferenceKind::Movie, "Flash", where, second);
            break;
        case kCmdBrowser:
            if (second.find('.') != std::string::npos)
                AddArgument(EReferenceKind::Page, "Browser", where, second);
            break;
        case kCmdSetProjectParam:
            // The 6 skips IMAGE= itself, so IMAGE=back.bmp yields back.bmp, and IMAGE= alone
            // yields an empty text that is dropped.
            if (second.starts_with("IMAGE="))
                AddArgument(EReferenceKind::Path, "SetProjectParam IMAGE", where, second.substr(6));
            break;
        // The action word is matched in any case. The name ends at the first comma, so a.txt,b.txt
        // gives a.txt; without a comma the whole argument is taken, as substr accepts npos as a
        // length.
        case kCmdSysCommand:
            // copyfile "FROM,TO": the file copied must exist.
            if (LowerAsciiCopy(first) == "copyfile")
                AddArgument(EReferenceKind::Path, "SysCommand copyfile", where, second.substr(0, second.find(',')));
            break;
        default: break;
        }
    }
};

} // namespace

std::vector<SFileReference> FindNamedFiles(const CPageManager& pages)
{
    CReferenceCollector collector;
    for (const auto& page : pages.pages)
        collector.Page(*page);
    if (pages.masterPage)
        collector.Page(*pages.masterPage);
    if (pages.masterLayer)
        collector.Page(*pages.masterLayer);
    // A member of a local is not moved on return by itself; without std::move the whole list would
    // be copied.
    return std::move(collector.references);
}

} // namespace qlx::scan
