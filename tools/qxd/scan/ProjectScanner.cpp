/*
 * Loads one file as a project and judges how fully it would play on this machine.
 * CProjectScanner::Scan reads the bytes, unwraps a stand-alone file, loads the project, counts its
 * contents and builds the path macros; then a CResolver turns the references from FindNamedFiles
 * into SNamedFile entries. The resolver also gathers programs that lack Wine and media problems,
 * which Scan reads only after the last reference is resolved. Missing files, damaged media and
 * lacks end up in gaps, and the verdict follows from whether gaps is empty. Look-ups go through a
 * CLookupCache that may be shared with other scanners.
 */
#include "ProjectScanner.h"

#include "NamedFiles.h"
#include "Qxd.h"

#include "media/MciParser.h"
#include "model/ObjectKinds.h"
#include "model/PageObject.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"
#include "platform/files/PathMacros.h"
#include "platform/files/Paths.h"
#include "script/CommandTable.h"

#include <filesystem>
#include <map>
#include <set>

namespace qlx::scan {

namespace {

bool IsAddress(std::string_view text)
{
    for (std::string_view prefix : {"http:", "https:", "ftp:", "www.", "mailto:", "about:", "file:"})
        if (EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix))
            return true;
    return EqualsIgnoringAsciiCase(text, "browser");
}

// GStreamer says so when no installed element takes the format; any other failure is the file's.
bool IsMissingPlugin(std::string_view problem)
{
    const std::string lower = LowerAsciiCopy(problem);
    for (std::string_view sign : {"missing a plug-in", "no decoder", "no suitable plugin", "missing plugin"})
        if (lower.find(sign) != std::string::npos)
            return true;
    return false;
}

// The commands and objects of every page, the master page and the master layer. They are counted
// by their codes, and named once at the end.
void CountContents(const CPageManager& pages, SProjectReport& report)
{
    std::map<int32_t, int> kinds, commands;
    auto countScript = [&commands](const CScript& script) {
        for (const auto& line : script.lines)
            ++commands[line->code];
    };
    auto countPage = [&](const CPage& page) {
        countScript(page.startScript);
        countScript(page.exitScript);
        for (const auto& object : page.objects) {
            ++kinds[object->kind];
            for (const CScript& script : object->scripts)
                countScript(script);
        }
    };
    for (const auto& page : pages.pages)
        countPage(*page);
    for (const CPage* page : {pages.masterPage.get(), pages.masterLayer.get()})
        if (page)
            countPage(*page);
    for (const auto& [kind, count] : kinds) {
        const std::string_view name = ObjectKindName(kind);
        // A kind without a name is reported by number, as in kind 57. Counts are added, not
        // assigned, so kinds that share a name are summed.
        report.objectsByKind[name.empty() ? "kind " + std::to_string(kind) : std::string(name)] += count;
    }
    for (const auto& [code, count] : commands)
        if (const SCommandInfo* command = CommandByCode(code))
            report.commands[std::string(command->name)] += count;
}

bool HasObjectOfKind(const CPageManager& pages, int32_t kind)
{
    auto onPage = [kind](const CPage* page) {
        if (page)
            for (const auto& object : page->objects)
                if (object->kind == kind)
                    return true;
        return false;
    };
    for (const auto& page : pages.pages)
        if (onPage(page.get()))
            return true;
    return onPage(pages.masterPage.get()) || onPage(pages.masterLayer.get());
}

// Resolves the named files of one loaded project.
class CResolver {
public:
    CResolver(CHostFileSystem files, const CPathMacros& macros, const CEmbeddedFileList& embedded, IMachineProbes& probes,
              CLookupCache& cache)
        : m_files(std::move(files)),
          m_embeddedFolder(m_files.EmbeddedFolder()),
          m_macros(macros),
          m_embedded(embedded),
          m_probes(probes),
          m_cache(cache)
    {
    }

    // Filled while Resolve runs and read by Scan afterwards. The set keeps a program once, however
    // many references name it.
    std::set<std::string> windowsProgramsWithoutWine;
    std::vector<std::string> mediaProblems;

    // Nothing when the reference turns out to name no file (a plain list item, a device name).
    std::optional<SNamedFile> Resolve(const SFileReference& reference)
    {
        // The order of the tests matters: references without a fixed value leave first, then kinds
        // that may turn out to name no file, then addresses and embedded files, and the final disk
        // look-up takes only what is left.
        SNamedFile file;
        file.role = reference.role;
        file.where = reference.where;
        file.written = Utf8(reference.text);
        // A missing source picture is recorded but makes no gap, since Scan counts only needed
        // files.
        file.needed = reference.kind != EReferenceKind::Picture;
        if (reference.computed) {
            file.state = EFileState::RunTime;
            file.expanded = file.written;
            return file;
        }
        std::string text = reference.text;
        if (reference.kind == EReferenceKind::TextSource) {
            if (text.starts_with("STRING:"))
                return std::nullopt;
            const bool fileSource = text.starts_with("FILE:");
            if (fileSource)
                text.erase(0, 5);
            // Without "FILE:" only a drive path is read as a file; anything else is the text itself.
            const std::string expanded = m_macros.ExpandPathMacros(text);
            // A drive path has its colon and backslash at index 1, right after the letter:
            // C:\a.txt passes, see C:\a.txt does not. The test is made on the expanded text, so a
            // macro that stands for a drive folder passes too.
            if (!fileSource && expanded.find(":\\") != 1)
                return std::nullopt;
        }
        std::string expanded = m_macros.ExpandPathMacros(text);
        if (reference.kind == EReferenceKind::MciString) {
            // Only an open command that parses and whose device looks like a path goes on, with
            // the device as the name to look up. The kind stays MciString, so the media probe is
            // not asked about it.
            const SMciParse parse = ParseMciCommand(expanded);
            const std::string& device = parse.command.device;
            // "open waveaudio" and "open cdaudio" name devices; a file has a dot or a folder.
            if (parse.error != kMciOk || parse.command.verb != "open" || device.find_first_of(".\\/") == std::string::npos)
                return std::nullopt;
            expanded = device;
            file.role = "MCICommand open";
        }
        file.expanded = Utf8(expanded);
        if (reference.kind == EReferenceKind::ListItem) {
            // An item such as milk is dropped, and so is notes.txt when no such file exists.
            // C:\lists\a.txt is kept even when absent, and then shows up as missing.
            const bool listFile = expanded.find('.') != std::string::npos && IsFile(expanded);
            // Any other item is text for the list, unless it plainly is a path.
            if (!listFile && text.find('<') == std::string::npos && expanded.find(":\\") != 1)
                return std::nullopt;
        }
        // Addresses are not needed files, so they make no gap. Media references skip this test and
        // are looked up as paths.
        if (IsAddress(expanded) && reference.kind != EReferenceKind::Media) {
            file.state = EFileState::Address;
            file.needed = false;
            return file;
        }
        if (IsEmbedded(expanded)) {
            file.state = EFileState::Embedded;
            return file;
        }
        if (reference.kind == EReferenceKind::Plugin) {
            const std::optional<std::string> library = m_probes.FindTransitionPlugin(expanded);
            file.state = library ? EFileState::Found : EFileState::Missing;
            file.hostPath = library.value_or(std::string());
            return file;
        }
        if (reference.kind == EReferenceKind::Program || IsWindowsProgram(expanded, reference.kind))
            return Program(std::move(file), expanded);
        const bool folder = reference.kind == EReferenceKind::Folder;
        const bool either = reference.kind == EReferenceKind::Document;
        const SLookup& found = m_cache.LookUp(m_files, expanded);
        // The entry must be of the kind asked for: a folder to search that turns out to be a file
        // counts as missing. A Document may be either.
        const bool exists = found.exists && (either || found.isFolder == folder);
        if (!exists) {
            file.state = EFileState::Missing;
            return file;
        }
        file.state = EFileState::Found;
        file.hostPath = found.host.value_or(std::string());
        if (reference.kind == EReferenceKind::Media)
            if (std::optional<std::string> problem = m_probes.MediaProblem(file.hostPath))
                mediaProblems.push_back(file.written + ": " + *problem);
        return file;
    }

private:
    std::string Utf8(std::string_view text) const { return m_files.CodePage().ToUtf8(text); }

    bool IsFile(const std::string& windowsPath)
    {
        const SLookup& found = m_cache.LookUp(m_files, windowsPath);
        return found.exists && !found.isFolder;
    }

    // ExternalWindow programs of Windows run through the launcher too.
    static bool IsWindowsProgram(std::string_view path, EReferenceKind kind)
    {
        if (kind != EReferenceKind::WindowProgram)
            return false;
        const std::string lower = LowerAsciiCopy(path);
        return lower.ends_with(".exe") || lower.ends_with(".com") || lower.ends_with(".bat") || lower.ends_with(".cmd");
    }

    std::optional<SNamedFile> Program(SNamedFile file, const std::string& expanded)
    {
        // Fills in state and hostPath from the run plan. IsFile is asked again for Windows
        // programs, because the plan's kind alone does not tell whether the file is there.
        const SRunPlan& plan = m_cache.PlanRun(m_probes, m_files, expanded);
        switch (plan.kind) {
        case SRunPlan::Missing:
            file.state = EFileState::Missing;
            return file;
        case SRunPlan::NoWine:
            // A program that is not there is a gap of its own, whatever would run it.
            if (!IsFile(expanded)) {
                file.state = EFileState::Missing;
                return file;
            }
            // The program still counts as found; its name in this set is what makes Scan report
            // Wine as lacking, which is a gap.
            windowsProgramsWithoutWine.insert(Utf8(FileNameOfPath(expanded)));
            break;
        case SRunPlan::WindowsProgram:
            // A bare name that is no file here is left to Wine, which has programs of its own.
            if (!IsFile(expanded)) {
                file.state = EFileState::Found;
                // This is a remark for the report, not a path that can be opened.
                file.hostPath = "(Wine's own " + Utf8(expanded) + ")";
                return file;
            }
            break;
        default: break;
        }
        file.state = EFileState::Found;
        file.hostPath = plan.hostPath;
        return file;
    }

    // "<Embedded>\NAME" of a file the project carries and writes out when it is read.
    bool IsEmbedded(const std::string& expanded) const
    {
        // The folder is compared first, so the list is gone through only for paths in the embedded
        // folder. Names are compared in the form TemporaryFileName gives them, and items of a kind
        // below 10 never match.
        const std::string folder = FolderOfPath(expanded);
        if (!EqualsIgnoringAsciiCase(folder, m_embeddedFolder))
            return false;
        const std::string name = FileNameOfPath(expanded);
        for (const auto& item : m_embedded.items)
            if (item->kind >= 10 && EqualsIgnoringAsciiCase(CEmbeddedFileList::TemporaryFileName(item->kind, item->name), name))
                return true;
        return false;
    }

    // Must stay declared before m_embeddedFolder, which the constructor initialises from it;
    // members are initialised in the order of their declaration.
    CHostFileSystem m_files;
    const std::string m_embeddedFolder;
    const CPathMacros& m_macros;
    const CEmbeddedFileList& m_embedded;
    IMachineProbes& m_probes;
    CLookupCache& m_cache;
};

std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// m_cache refers to the caller's cache or to m_ownCache, which must therefore be made first. A
// cache passed in must outlive the scanner.
CProjectScanner::CProjectScanner(const CHostFileSystem& files, IMachineProbes& probes, CLookupCache* cache)
    : m_probes(probes),
      m_ownCache(cache ? nullptr : std::make_unique<CLookupCache>()),
      m_cache(cache ? *cache : *m_ownCache),
      m_files(files)
{
    m_files.KeepFolderListings(m_cache.Listings());
    // The C: folders the macros name are made here once, not again in each project's copy.
    m_files.TempFolder();
}

SProjectReport CProjectScanner::Scan(const std::string& hostPath, const std::string& shownPath)
{
    SProjectReport report;
    report.path = shownPath;
    // The buffer is a member, so one scanner must not run two scans at the same time.
    std::vector<uint8_t>& bytes = m_bytes;
    std::string error;
    if (!qxd::ReadHostFile(hostPath, bytes, error)) {
        report.loadErrors.push_back(error);
        return report;
    }
    const qxd::CStandAlone standAlone = qxd::FindStandAlone(bytes);
    report.standAlone = standAlone.present;
    if (standAlone.present && !standAlone.valid) {
        report.loadErrors.push_back(standAlone.message);
        return report;
    }
    const std::span<const uint8_t> project = standAlone.present ? standAlone.project : std::span<const uint8_t>(bytes);
    // The pictures' records are checked but their pixels not made: whether the project loads is
    // the same (see CLoadOptions::buildPictures), and the scan reads no pixel.
    CLoadOptions options;
    options.buildPictures = false;
    CProjectLoadResult loaded = LoadProject(project, options);
    // A project that does not load is read again as the player reads it, for every message the
    // player shows on the way, those of pictures that do not decode included; so is one whose
    // load could not be decided without decoding its pictures.
    if (!loaded.ok)
        loaded = LoadProject(project, CLoadOptions{});
    report.version = loaded.version;
    if (!loaded.ok) {
        for (const std::string& message : loaded.messages)
            report.loadErrors.push_back(m_files.CodePage().ToUtf8(message));
        // The loader's general error stands in only when there are no messages, so loadErrors has
        // at least one entry here.
        if (report.loadErrors.empty())
            report.loadErrors.push_back(loaded.error);
        return report;
    }
    report.loads = true;
    report.packed = loaded.packed;
    report.title = m_files.CodePage().ToUtf8(loaded.settings.title);
    const CPageManager& pages = *loaded.pageManager;
    report.pageCount = int(pages.pages.size());
    CountContents(pages, report);

    // The path macros as the player sets them for this file: "<SrcDir>" is its folder.
    CHostFileSystem files = m_files;
    std::error_code pathError;
    // lexically_normal works on the text alone: /a/b/../c.qxd becomes /a/c.qxd. If absolute fails,
    // the error code form gives an empty path instead of throwing.
    const std::string absolute = std::filesystem::absolute(hostPath, pathError).lexically_normal().string();
    const std::string windowsPath = files.ToWindows(absolute).value_or(std::string());
    // Done before the resolver is made, because the resolver takes a copy of files and would miss
    // a later change.
    files.SetCurrentDirectory(FolderOfPath(windowsPath));
    CPathMacros macros;
    macros.SetExecutablePath(windowsPath);
    macros.SetCdDrive(files.CdDrive());
    macros.SetEmbeddedFolder(files.EmbeddedFolder());
    macros.SetWindowsFolder(files.WindowsFolder());
    macros.SetSystemFolder(files.SystemFolder());
    macros.SetTempFolder(files.TempFolder());

    CResolver resolver(files, macros, pages.embeddedFiles, m_probes, m_cache);
    for (const SFileReference& reference : FindNamedFiles(pages))
        if (std::optional<SNamedFile> file = resolver.Resolve(reference))
            report.files.push_back(std::move(*file));

    // Addresses, source pictures and names known only at run time make no gap; a missing clip
    // reads like missing clip.avi (Video object, page "Intro", object "Clip").
    for (const SNamedFile& file : report.files)
        if (file.needed && file.state == EFileState::Missing)
            report.gaps.push_back("missing " + file.written + " (" + file.role + ", " + file.where + ")");
    if (!resolver.windowsProgramsWithoutWine.empty())
        report.lacks.push_back("Wine, for the Windows programs it runs (" + Joined(resolver.windowsProgramsWithoutWine) + ")");
    // A Flash command counts even if no movie is named in it; the name must match the command
    // table's, by which CountContents keyed the counts.
    const bool flash = HasObjectOfKind(pages, kKindFlash) || report.commands.contains("Flash");
    if (flash && !m_probes.HasRuffle())
        report.lacks.push_back("Ruffle, for its Flash movies");
    if (HasObjectOfKind(pages, kKindExternalWindow) && !m_probes.HasX11Display())
        report.lacks.push_back("an X11 display, for its external program windows");
    // Kept apart so that gaps lists missing files first, then damaged media, then lacks. A missing
    // plug-in goes to lacks, since it concerns the machine and not the project.
    std::vector<std::string> damagedMedia;
    for (const std::string& problem : resolver.mediaProblems) {
        if (IsMissingPlugin(problem))
            report.lacks.push_back("a GStreamer plug-in for " + problem);
        else
            damagedMedia.push_back("cannot play " + problem);
    }
    report.gaps.insert(report.gaps.end(), damagedMedia.begin(), damagedMedia.end());
    report.gaps.insert(report.gaps.end(), report.lacks.begin(), report.lacks.end());
    report.verdict = report.gaps.empty() ? EVerdict::PlaysFully : EVerdict::PlaysWithGaps;
    return report;
}

std::string_view VerdictName(EVerdict verdict)
{
    switch (verdict) {
    case EVerdict::PlaysFully: return "plays fully";
    case EVerdict::PlaysWithGaps: return "plays with gaps";
    case EVerdict::DoesNotLoad: return "does not load";
    }
    return {};
}

// These keys go into the JSON report and serve as class names in the HTML style, so a change here
// must be made there as well.
std::string_view VerdictKey(EVerdict verdict)
{
    switch (verdict) {
    case EVerdict::PlaysFully: return "plays_fully";
    case EVerdict::PlaysWithGaps: return "plays_with_gaps";
    case EVerdict::DoesNotLoad: return "does_not_load";
    }
    return {};
}

// The first word of a name is a class in the HTML style: run time is styled as run. The text
// report pads the names to 9 columns.
std::string_view FileStateName(EFileState state)
{
    switch (state) {
    case EFileState::Found: return "found";
    case EFileState::Missing: return "missing";
    case EFileState::Embedded: return "embedded";
    case EFileState::RunTime: return "run time";
    case EFileState::Address: return "address";
    }
    return {};
}

} // namespace qlx::scan
