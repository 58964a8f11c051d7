#pragma once
// Finds the files of a folder tree that the scanner reports on: every project (told by its first
// bytes, the magic string, as the player tells one), every stand-alone file (a Linux or Windows
// player with the trailer at its end), and every file named *.qxd, which is meant to be a project
// even when it is damaged. Only the first and last bytes of each file are read.

#include <string>
#include <vector>

namespace qlx::scan {

struct SFolderWalk {
    std::vector<std::string> files;     // host paths, sorted
    std::vector<std::string> problems;  // folders that could not be read
};

SFolderWalk FindProjectFiles(const std::string& folder);

} // namespace qlx::scan
