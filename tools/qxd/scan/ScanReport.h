#pragma once
// What qxd scan finds out about one project or stand-alone file: what it is, what it holds, the
// files it names and whether this machine has them, what the machine lacks to play it, and the
// verdict drawn from all of that. The report writers (text, JSON, HTML) read only these records.

#include <map>
#include <string>
#include <vector>

namespace qlx::scan {

// How the player would find a named file.
enum class EFileState {
    Found,      // the host file system finds it (exactly, ignoring case, or by its short name)
    Missing,    // it does not
    Embedded,   // the project carries it and writes it into the embedded files folder
    RunTime,    // the name is computed from variables while the project runs: not checked
    Address,    // a web address or the desktop's browser, no file
};

struct SNamedFile {
    std::string role;        // what names it: "Video object", "Run", "MCICommand open" ...
    std::string where;       // "page \"Intro\", object \"Clip\", main script"
    std::string written;     // as the project writes it (UTF-8)
    std::string expanded;    // with the path macros expanded (UTF-8, Windows form)
    std::string hostPath;    // where it is on this machine, when found
    EFileState state = EFileState::Missing;
    // The player reads it while playing: a missing one is a gap. False for names the project only
    // keeps (the source file of a picture it stores).
    bool needed = true;
};

enum class EVerdict { PlaysFully, PlaysWithGaps, DoesNotLoad };

struct SProjectReport {
    std::string path;              // relative to the scanned folder
    bool standAlone = false;       // a player (Linux or Windows) with the project appended
    bool loads = false;
    std::vector<std::string> loadErrors;   // the player's messages, or why it is no project
    std::string title;
    int version = 0;
    bool packed = false;
    int pageCount = 0;
    std::map<std::string, int> objectsByKind;
    std::map<std::string, int> commands;   // command name -> lines that use it
    std::vector<SNamedFile> files;
    std::vector<std::string> lacks;        // what this machine lacks for it
    std::vector<std::string> gaps;         // every reason it plays with gaps
    EVerdict verdict = EVerdict::DoesNotLoad;
    std::string thumbnail;                 // file name of its first page's picture (HTML report)
    std::string thumbnailProblem;          // why there is none
};

struct SScanResult {
    std::string folder;                    // as given
    std::vector<SProjectReport> projects;  // in path order
};

std::string_view VerdictName(EVerdict verdict);       // "plays fully", "plays with gaps", "does not load"
std::string_view VerdictKey(EVerdict verdict);        // "plays_fully", ... (JSON, CSS classes)
std::string_view FileStateName(EFileState state);     // "found", "missing", ...

} // namespace qlx::scan
