/*
 * Turns a finished SScanResult into a one-line summary and into text, JSON and HTML reports. For
 * text and JSON, ProjectParts renders the projects on several threads into separate strings, which
 * are then joined in project order; HtmlReport writes its page in one pass on the calling thread.
 * The three reports embed ScanSummary and take their wording from VerdictName, VerdictKey and
 * FileStateName. Strings that come from a project have to pass through Html before they enter the
 * page.
 */
#include "ReportWriters.h"

#include "Json.h"
#include "ParallelWork.h"

#include <sstream>

namespace qlx::scan {

namespace {

// Appends name and count pairs as in Bitmap 3, Video 1, in the map's order. If first is still set
// after the loop the map was empty, and the word none is written.
template <typename Map>
void AppendCounts(std::string& out, const Map& counts)
{
    bool first = true;
    for (const auto& [name, count] : counts) {
        out += first ? "" : ", ";
        out += name;
        out += ' ';
        out += std::to_string(count);
        first = false;
    }
    if (first)
        out += "none";
}

template <typename Map>
std::string Counts(const Map& counts)
{
    std::string text;
    AppendCounts(text, counts);
    return text;
}

void AppendFileLine(std::string& out, const SNamedFile& file)
{
    const std::string_view state = FileStateName(file.state);
    out += state;
    // Pads the state to 9 columns: found gets 4 spaces, embedded gets 1. The test comes first
    // because the unsigned subtraction would wrap for a longer name.
    out.append(state.size() < 9 ? 9 - state.size() : 0, ' ');
    out += file.written;
    if (file.expanded != file.written) {
        out += " = ";
        out += file.expanded;
    }
    if (!file.hostPath.empty()) {
        out += " -> ";
        out += file.hostPath;
    }
    out += " (";
    out += file.role;
    out += ", ";
    out += file.where;
    out += file.needed ? ")" : ", not read while playing)";
}

// Makes text fit for element content and double-quoted attributes. Single quotes are left alone,
// so attributes here must use double quotes, and a text must pass through only once or its
// ampersands are escaped again.
std::string Html(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The class names are not free: plays_fully and its kin come from VerdictKey, and missing, found
// or run from the first word of FileStateName.
constexpr const char* kHtmlStyle = R"(body{font-family:sans-serif;margin:1.5em;color:#222}
h1{font-size:1.4em}section{display:flex;gap:1.2em;border-top:1px solid #ccc;padding:1em 0}
.thumb{flex:0 0 320px}.thumb img{max-width:320px;border:1px solid #999}
.none{width:320px;min-height:120px;box-sizing:border-box;padding:8px;background:#eee;color:#777;display:flex;align-items:center;justify-content:center;text-align:center;overflow-wrap:anywhere}
table{border-collapse:collapse}td,th{padding:2px 8px;vertical-align:top;text-align:left}
th{color:#555;font-weight:normal}.verdict{font-weight:bold;padding:1px 6px;border-radius:3px}
.plays_fully{background:#cfc}.plays_with_gaps{background:#fe9}.does_not_load{background:#fbb}
.missing{color:#b00}.found,.embedded{color:#070}.run,.address{color:#555}code{font-size:.95em})";

// A collection's report runs to megabytes: each project's part is made on its own, on several
// threads, and the parts are joined in the projects' order into one string of their total size.
template <typename Render>
std::vector<std::string> ProjectParts(const SScanResult& result, Render render)
{
    // Made at full size before the threads start, so that each worker writes only to its own
    // elements and no lock is needed; growing the vector meanwhile would move the strings under
    // them.
    std::vector<std::string> parts(result.projects.size());
    constexpr size_t kProjectsPerThread = 16;
    // ThreadsFor rounds up and is capped by the processors: 16 projects stay on the calling
    // thread, 17 may use two, 40 may use three ((40 + 15) / 16). RunOnThreads joins its threads
    // before it returns, so the captured references stay valid.
    RunOnThreads(parts.size(), ThreadsFor(parts.size(), kProjectsPerThread), [&](unsigned) {
        return [&](size_t i) { render(result.projects[i], parts[i]); };
    });
    return parts;
}

size_t TotalSize(const std::vector<std::string>& parts)
{
    size_t size = 0;
    for (const std::string& part : parts)
        size += part.size();
    return size;
}

void AppendProjectText(const SProjectReport& p, std::string& out)
{
    out += p.path;
    out += ": ";
    out += VerdictName(p.verdict);
    out += '\n';
    if (!p.loads) {
        for (const std::string& error : p.loadErrors) {
            out += "  ";
            out += error;
            out += '\n';
        }
        return;
    }
    out += "  ";
    out += p.standAlone ? "stand-alone file, " : "";
    out += "version " + std::to_string(p.version);
    out += p.packed ? " (packed)" : "";
    out += ", title \"";
    out += p.title;
    out += "\", " + std::to_string(p.pageCount);
    out += p.pageCount == 1 ? " page\n" : " pages\n";
    out += "  objects: ";
    AppendCounts(out, p.objectsByKind);
    out += "\n  commands: ";
    AppendCounts(out, p.commands);
    out += '\n';
    if (!p.files.empty()) {
        out += "  files:\n";
        for (const SNamedFile& file : p.files) {
            out += "    ";
            AppendFileLine(out, file);
            out += '\n';
        }
    }
    // The gaps already contain the lacks, so those are not printed a second time.
    for (const std::string& gap : p.gaps) {
        out += "  gap: ";
        out += gap;
        out += '\n';
    }
}

// One project of the JSON report, as an object of its own.
void ProjectJson(const SProjectReport& p, std::string& out)
{
    // Each project gets a writer of its own, since this runs on several threads at once; the
    // finished object replaces what is in out.
    qxd::CJsonWriter j;
    auto strings = [&j](std::string_view key, const std::vector<std::string>& texts) {
        j.Key(key);
        j.BeginArray();
        for (const std::string& text : texts)
            j.String(text);
        j.EndArray();
    };
    auto counts = [&j](std::string_view key, const std::map<std::string, int>& values) {
        j.Key(key);
        j.BeginObject();
        for (const auto& [name, count] : values)
            j.Int(name, count);
        j.EndObject();
    };
    j.BeginObject();
    j.String("path", p.path);
    j.Bool("stand_alone", p.standAlone);
    j.String("verdict", VerdictKey(p.verdict));
    j.Bool("loads", p.loads);
    strings("load_errors", p.loadErrors);
    // The keys in this block are absent for a project that did not load, so a reader must look at
    // loads first.
    if (p.loads) {
        j.String("title", p.title);
        j.Int("version", p.version);
        j.Bool("packed", p.packed);
        j.Int("pages", p.pageCount);
        counts("objects", p.objectsByKind);
        counts("commands", p.commands);
        j.Key("files");
        j.BeginArray();
        for (const SNamedFile& file : p.files) {
            j.BeginObject();
            j.String("role", file.role);
            j.String("where", file.where);
            j.String("written", file.written);
            j.String("expanded", file.expanded);
            j.String("state", FileStateName(file.state));
            // False does not mean missing: an address or a name known only at run time has it too.
            // The state tells them apart.
            j.Bool("exists", file.state == EFileState::Found || file.state == EFileState::Embedded);
            j.Bool("needed", file.needed);
            if (!file.hostPath.empty())
                j.String("host_path", file.hostPath);
            j.EndObject();
        }
        j.EndArray();
        strings("lacks", p.lacks);
        strings("gaps", p.gaps);
    }
    if (!p.thumbnail.empty())
        j.String("thumbnail", p.thumbnail);
    j.EndObject();
    out = j.Take();
}

} // namespace

std::string ScanSummary(const SScanResult& result)
{
    // Indexed by the verdict's numeric value, so the enumerators must run from 0 to 2 in the order
    // of the words below: plays fully, plays with gaps, does not load.
    int counts[3] = {0, 0, 0};
    for (const SProjectReport& project : result.projects)
        ++counts[int(project.verdict)];
    std::ostringstream out;
    out << result.projects.size() << (result.projects.size() == 1 ? " file: " : " files: ") << counts[0]
        << " plays fully, " << counts[1] << " plays with gaps, " << counts[2] << " does not load";
    return out.str();
}

std::string TextReport(const SScanResult& result)
{
    const std::vector<std::string> parts = ProjectParts(result, AppendProjectText);
    const std::string summary = ScanSummary(result);
    std::string out;
    // The exact final size, with 1 for the last newline, so that the joining allocates once.
    out.reserve(TotalSize(parts) + summary.size() + 1);
    for (const std::string& part : parts)
        out += part;
    out += summary;
    out += '\n';
    return out;
}

std::string JsonReport(const SScanResult& result)
{
    const std::vector<std::string> parts = ProjectParts(result, ProjectJson);
    qxd::CJsonWriter j;
    // An estimate: one separator per project, the folder's name doubled in case its characters
    // need escaping, and some room for the wrapper. Too low a value costs only another allocation.
    j.Reserve(TotalSize(parts) + parts.size() + result.folder.size() * 2 + 128);
    j.BeginObject();
    j.String("folder", result.folder);
    j.Key("projects");
    j.BeginArray();
    // A part is a complete JSON object already, so it goes in as JSON and not as a string.
    for (const std::string& part : parts)
        j.Json(part);
    j.EndArray();
    j.String("summary", ScanSummary(result));
    j.EndObject();
    std::string out = j.Take();
    out += '\n';
    return out;
}

std::string HtmlReport(const SScanResult& result)
{
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Scan of " << Html(result.folder)
        << "</title>\n<style>" << kHtmlStyle << "</style></head><body>\n<h1>Scan of " << Html(result.folder)
        << "</h1>\n<p>" << Html(ScanSummary(result)) << "</p>\n";
    for (const SProjectReport& p : result.projects) {
        out << "<section><div class=\"thumb\">";
        if (!p.thumbnail.empty())
            out << "<img src=\"" << Html(p.thumbnail) << "\" alt=\"first page of " << Html(p.path) << "\">";
        else
            out << "<div class=\"none\">" << Html(p.thumbnailProblem.empty() ? "no picture" : p.thumbnailProblem) << "</div>";
        out << "</div><div><h2>" << Html(p.path) << " <span class=\"verdict " << VerdictKey(p.verdict) << "\">"
            << VerdictName(p.verdict) << "</span></h2>\n<table>\n";
        // Takes finished HTML and does not escape it; callers pass plain text through Html first,
        // which lets the tags they add themselves survive.
        auto row = [&out](std::string_view name, const std::string& valueHtml) {
            out << "<tr><th>" << name << "</th><td>" << valueHtml << "</td></tr>\n";
        };
        if (!p.loads) {
            std::string errors;
            for (const std::string& error : p.loadErrors)
                errors += (errors.empty() ? "" : "<br>") + Html(error);
            row("why", errors);
        } else {
            row("title", Html(p.title));
            row("format", (p.standAlone ? "stand-alone file, " : std::string()) + "version " + std::to_string(p.version) +
                              (p.packed ? " (packed)" : ""));
            row("pages", std::to_string(p.pageCount));
            row("objects", Html(Counts(p.objectsByKind)));
            row("commands", Html(Counts(p.commands)));
            std::string files;
            for (const SNamedFile& file : p.files) {
                const std::string state(FileStateName(file.state));
                // Only the first word can serve as the class: run time gives run, and missing,
                // which has no space, is taken whole because substr accepts npos.
                files += "<span class=\"" + state.substr(0, state.find(' ')) + "\">" + state + "</span> <code>" +
                         Html(file.written) + "</code>" + (file.hostPath.empty() ? "" : " &rarr; <code>" + Html(file.hostPath) + "</code>") +
                         " <small>" + Html(file.role + ", " + file.where) + "</small><br>";
            }
            if (!files.empty())
                row("files", files);
            std::string gaps;
            for (const std::string& gap : p.gaps)
                gaps += Html(gap) + "<br>";
            if (!gaps.empty())
                row("gaps", gaps);
        }
        out << "</table></div></section>\n";
    }
    out << "</body></html>\n";
    return out.str();
}

} // namespace qlx::scan
