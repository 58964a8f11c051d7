#pragma once
// Reading a whole project: the magic and version, the packed outer layer, the settings and the page
// list. This is the one entry the player and the project tool load projects through.

#include "model/PageManager.h"
#include "model/ProjectSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

inline constexpr std::string_view kMagicWord = "Quillanex";
inline constexpr int32_t kNewestVersion = 30;

// Message texts the player shows while a project is read.
inline constexpr std::string_view kMsgEndOfData = "This file is corrupted or truncated.";
inline constexpr std::string_view kMsgNotAProject = "This is not a project file.";
inline constexpr std::string_view kMsgVersionZero =
    "This file is corrupted or it was created for new version of QLX player.";
inline constexpr std::string_view kMsgSecureLayer = "Uncompression failed (Secure layer)";
inline constexpr std::string_view kMsgCorrupted = "This file is corrupted";
inline constexpr std::string_view kMsgTooLarge = "ERROR 0: This file cannot be loaded!";
inline constexpr std::string_view kMsgBadMethod = "Error 1001: Corrupted file";
inline constexpr std::string_view kMsgUncompress = "Uncompress failed";
inline constexpr std::string_view kMsgDissolve = "Uncompression failed (2)";
inline constexpr std::string_view kMsgEmbeddedSound = "Uncompression failed (Embedded Sound)";
inline constexpr std::string_view kMsgOutOfMemory = "Out of memory.";
inline constexpr std::string_view kMsgTemporarySpaceFull = "The temporary space is full.\nCannot write file:\n";
inline constexpr std::string_view kMsgEmbeddedNameRefused =
    "An embedded file was not written because its name is not a plain file name: ";

// Converts a wide string (UTF-16 code units) to the project's ANSI code page.
using WideToAnsiFunction = std::function<std::string(std::u16string_view)>;

struct CLoadOptions {
    // Host folder embedded files of kind 10 and above are written to; empty: nothing is written and
    // every item keeps its bytes in memory.
    std::string embeddedFolder;
    // Version corrections of old records (the project tool turns them off to see the stored values).
    bool applyCorrections = true;
    // Keep each JPEG picture's stored stream beside its pixels (CPicture::storedJpeg).
    bool keepStoredPictures = false;
    // False: every stored picture's record is read and checked as for a full load (its sizes,
    // storage method and stream size, that its bytes are all there, the budget its pixels take),
    // but its stream is not decoded and no pixels are made: the picture stays empty. A stream
    // whose contents do not decode never stops a load (the player shows "Uncompress failed" and
    // leaves that picture empty), so whether a project loads, and why not, is the same either
    // way; only those reports of streams that do not decode are left out. One thing a stream's
    // contents do change: a JPEG frame takes from the load's budget only when it decodes. Where
    // that decides whether the load runs out of its budget, the load stops undecided
    // (CProjectLoadResult::picturesUndecided). For tools that read a project's structure only.
    bool buildPictures = true;
    // Folder and drive of the player executable, given to every page.
    std::string sourceFolder;
    std::string sourceDrive;
    // Wide strings are converted with this; empty: Windows-1252.
    WideToAnsiFunction wideToAnsi;
    // Settings the record starts from: fields an old version does not have keep these values.
    const CProjectSettings* previousSettings = nullptr;
};

struct CProjectLoadResult {
    bool ok = false;
    // Messages the player shows, in order, with their exact texts (the failure's included).
    std::vector<std::string> messages;
    // Why the load failed; also set for failures the player does not show (a wrong magic).
    std::string error;
    bool silentFailure = false;      // the player shows nothing for this failure
    // Set when the load failed because the data ended too soon: its size, where it is cut.
    std::optional<size_t> truncatedAt;
    int32_t version = 0;             // as the magic gives it (above 30 is read as 30)
    bool packed = false;             // the record was inside a packed outer layer
    // Pictures were only checked, and whether the project loads depends on which of their
    // streams decode: not ok, and only a load that builds the pictures can tell.
    bool picturesUndecided = false;
    CProjectSettings settings;
    // Null when the load failed: nothing half-read stays.
    std::unique_ptr<CPageManager> pageManager;
};

// Never throws; a damaged, truncated or hostile project fails with a message.
CProjectLoadResult LoadProject(std::span<const uint8_t> data, const CLoadOptions& options = {});

// Windows-1252 conversions used for wide strings and by the project tool.
std::string WideToWindows1252(std::u16string_view text);
std::string Windows1252ToUtf8(std::string_view text);
// False when a character has no Windows-1252 form or the text is not valid UTF-8.
bool Utf8ToWindows1252(std::string_view text, std::string& out);

} // namespace qlx
