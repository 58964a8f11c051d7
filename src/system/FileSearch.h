#pragma once
// The file search of SearchForFiles: every file of a folder tree whose extension is in a list,
// depth first, each folder's entries in name order with letter case ignored (the order Windows
// listed them in), so that runs repeat. A folder reached twice (through a link) is searched once.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CHostFileSystem;

// "mp3, *.WAV,.ogg": parts cut at ",", with blanks, "*" and "." dropped in front and blanks at the
// end, compared with a file's extension in lower case. "*", "*.*" and an empty list match every file.
class CExtensionList {
public:
    explicit CExtensionList(std::string_view list);
    bool Matches(std::string_view path) const;

private:
    bool m_all = false;
    std::vector<std::string> m_extensions;
};

// Calls found with the full Windows path of every matching file under folder; found returns false
// to stop the search.
void SearchFolder(const CHostFileSystem& files, const std::string& folder, const CExtensionList& extensions,
                  const std::function<bool(const std::string& path)>& found);

} // namespace qlx
