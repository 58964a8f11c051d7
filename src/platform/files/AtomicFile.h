#pragma once

// Whole-file writes that a crash cannot leave half done: the bytes go to a temporary file in the
// target's folder, which is flushed to disk and then renamed over the target. On any failure the
// old file is untouched and the temporary is removed. Paths are host paths (UTF-8).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qlx {

bool WriteHostFileAtomically(const std::string& hostPath, std::span<const uint8_t> bytes);
bool CopyHostFileAtomically(const std::string& from, const std::string& to);

// The bytes of a file that these writes replace: empty when it does not exist yet; none when it
// exists but cannot be read or is no regular file, so that a write never replaces a file it could
// not see.
std::optional<std::string> ReadHostFileIfPresent(const std::string& hostPath);

}  // namespace qlx
