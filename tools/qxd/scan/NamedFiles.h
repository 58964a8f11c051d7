#pragma once
// Every place a project names a file, read off the loaded model without running anything: object
// texts (pictures, media, movies, web pages, programs shown in the page), click actions that
// launch programs, documents and projects, and the script commands that take file names. The
// names come out as the project writes them; resolving them is the scanner's work.

#include "model/PageManager.h"

#include <string>
#include <vector>

namespace qlx::scan {

enum class EReferenceKind {
    Path,          // a file the player opens (fonts, texts, list files, background pictures)
    Picture,       // a Bitmap's source picture: the project stores the picture itself
    Media,         // a clip played through GStreamer
    Movie,         // a Flash movie, played by Ruffle
    Page,          // a web page or a file the web view opens; addresses are no files
    Program,       // a program the launcher runs (Wine for Windows programs)
    WindowProgram, // a program shown in an ExternalWindow object ("BROWSER" and addresses aside)
    Document,      // a document or folder opened with the desktop's handler
    Project,       // a project that replaces the running one or opens in a new copy
    MciString,     // an MCI command string: its "open" names a media file
    TextSource,    // LoadText's source: a file only with "FILE:" or as a drive path
    ListItem,      // a list box item: a list file when it names an existing one
    Folder,        // a folder searched for files
    Plugin,        // a page's transition plug-in, looked for in the player's plug-in folders only
};

struct SFileReference {
    EReferenceKind kind = EReferenceKind::Path;
    std::string role;      // "Video object", "Run", ...
    std::string where;     // page, object and script it sits in
    std::string text;      // as written, in the project's code page
    // A script argument with variables in it: its value is only known while the project runs.
    bool computed = false;
};

// In page order (pages, then the master page and the master layer), objects back to front, each
// object's own fields before its scripts, script lines in order.
std::vector<SFileReference> FindNamedFiles(const CPageManager& pages);

} // namespace qlx::scan
