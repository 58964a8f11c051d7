#pragma once

// The per-user profile store: values addressed by section and key, integers and texts, with the
// semantics of the Windows profile functions over the registry (names compared without regard to
// letter case, a missing value or one of the other type reads as the caller's default, writing
// creates what is missing). Kept as an INI-form file, by default
// ~/.config/Talvique/Quillanex Player 4.9.8.ini. Every write is on disk when it returns, through a
// temporary file renamed over the old one, so a crash never leaves a half-written store; writers in
// other processes are kept apart by a lock file.
//
// The parsed store stays in memory with the identity of the file it came from (device, inode,
// size, change times); it is read again only when the file on disk is another one, which is how
// a write of another running copy shows. A write is one rewrite of the file.
//
// Section and key names and texts are bytes in the code page; any byte string round-trips.

#include "platform/CodePage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CProfileStore {
public:
    explicit CProfileStore(std::string iniHostPath, CCodePage codePage = CCodePage());

    // The store under the company key "Talvique" and the profile name "Quillanex Player 4.9.8" in
    // the XDG config home.
    static CProfileStore CreateDefault(CCodePage codePage = CCodePage());
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }
    void SetCodePage(const CCodePage& codePage) { m_codePage = codePage; }

    // False when the store could not be written (the file on disk is then unchanged).
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
    int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const;

private:
    struct SValue;
    struct SCache;
    bool Write(std::string_view section, std::string_view key, const SValue& value);
    std::optional<SValue> Read(std::string_view section, std::string_view key) const;

    std::string m_path;
    CCodePage m_codePage;
    // Shared by copies of this object, which stand for the same file.
    std::shared_ptr<SCache> m_cache;
};

}  // namespace qlx
