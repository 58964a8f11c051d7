#pragma once

// Windows-form path text: the paths projects and scripts write ("C:\Game\Data\a.txt",
// "Data/a.txt", "..\a.txt"). Pure text work; nothing here touches the host file system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CCodePage;

// An absolute Windows path taken apart: drive letter (upper case) and the folder and file names
// below the drive's root, with "." and ".." already resolved.
struct SWindowsPath {
    char drive = 'C';
    std::vector<std::string> components;

    // "C:\" for the root, otherwise "C:\A\B" (no trailing backslash).
    std::string Text() const;
};

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Resolves text against currentDirectory (an absolute Windows path, used for paths without a drive
// or without a leading separator). "..\" never climbs above the drive's root; trailing dots and
// blanks of each name are dropped as Windows drops them. None for UNC and device paths, for a
// malformed current directory, and for names holding characters Windows forbids (<>:"|?* and
// control characters).
std::optional<SWindowsPath> ResolveWindowsPath(std::string_view text, std::string_view currentDirectory);

// The text up to, not including, the last backslash (or slash); empty when there is none.
std::string FolderOfPath(std::string_view path);
// The text after the last backslash (or slash); the whole text when there is none.
std::string FileNameOfPath(std::string_view path);

// Whether a host name (UTF-8) is already a valid 8.3 name, so that Windows gives it no separate
// short name.
bool FitsShortName(std::string_view nameUtf8, const CCodePage& codePage);

// The 8.3 short name Windows forms for a long name (UTF-8) given its number: the first valid
// characters of the name upper-cased (six, fewer when the number needs more digits), "~" and the
// number, then "." and the first three characters of the extension. Blanks and extra dots are
// dropped; characters not allowed in short names or without a byte in the code page become "_".
// The result is in the code page.
std::string MakeShortName(std::string_view longNameUtf8, int number, const CCodePage& codePage);

// The short names of every entry of one folder (names in UTF-8, in any order), numbered the way
// Windows numbers them: names that share their short prefix and extension take ~1, ~2... in
// folder order (upper-case order, as on NTFS), skipping numbers whose name is taken by another
// entry. Entries that fit 8.3 keep their own name upper-cased. Same order as the input.
std::vector<std::string> ShortNamesOfFolder(const std::vector<std::string>& namesUtf8, const CCodePage& codePage);

}  // namespace qlx
