#pragma once

// The player's own settings: the choices Windows answered by itself (which program runs Windows
// programs, what Windows version to report...) and what the player remembers between runs. They
// live in an INI file, by default $XDG_CONFIG_HOME/qlxplayer/qlxplayer.conf, that the player only
// reads unless it is asked to remember something; `--set SECTION.KEY=VALUE` on the command line
// overrides any key for one run without touching the file.
//
//   # a comment (also ';')
//   [system]
//   wine = /opt/wine/bin/wine
//   windows_version = "5.01.2600"
//
// Section and key names are compared without regard to ASCII letter case. A key name holds no
// '.', so "a.b.c" names key "c" of section "a.b". A value is the text after '=' with the blanks
// around it dropped; double quotes around it keep blanks inside. Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

struct SSettingAssignment {
    std::string section;
    std::string key;
    std::string value;
};

class CPlayerSettings {
public:
    // No file: every key reads as its default and writes fail.
    CPlayerSettings() = default;

    // $XDG_CONFIG_HOME/qlxplayer/qlxplayer.conf ($HOME/.config when XDG_CONFIG_HOME is unset or
    // not absolute).
    static std::string DefaultPath();

    // Reads the file at hostPath when it is there (a missing file is no error: the settings are
    // then empty and the first write creates it). Lines that cannot be understood are skipped and
    // described in warnings ("FILE:LINE: ..."), as is a file that exists but cannot be read.
    static CPlayerSettings Load(std::string hostPath, std::vector<std::string>* warnings = nullptr);

    // "SECTION.KEY=VALUE" as --set takes it. None when the text is not of that form (no '=', no
    // '.' before it, an empty section or key, or a name with a character names cannot hold).
    static std::optional<SSettingAssignment> ParseAssignment(std::string_view text);

    // Overrides a key for this run; the file is not changed.
    void Override(SSettingAssignment assignment);

    const std::string& Path() const { return m_path; }

    // The value of a key: the override when there is one, else the file's, else none.
    std::optional<std::string> Text(std::string_view section, std::string_view key) const;
    std::string Text(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // 1, true, yes, on and 0, false, no, off (any letter case); anything else reads as the default.
    bool Bool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A decimal integer with an optional sign; anything else reads as the default.
    int64_t Integer(std::string_view section, std::string_view key, int64_t defaultValue) const;

    // Stores a value in the file (creating the file and its folder when missing) and in these
    // settings. Other lines of the file, comments included, stay as they were. False when the
    // names or the value cannot be stored (a line break, a name character names cannot hold) or
    // the file cannot be written; the file is then unchanged. An override of the key still wins
    // for this run.
    bool Write(std::string_view section, std::string_view key, std::string_view value);

private:
    struct SEntry {
        std::string section;
        std::string key;
        std::string value;
    };
    static const SEntry* Find(const std::vector<SEntry>& entries, std::string_view section, std::string_view key);
    static void Set(std::vector<SEntry>& entries, std::string_view section, std::string_view key,
                    std::string_view value);

    std::string m_path;
    std::vector<SEntry> m_file;
    std::vector<SEntry> m_overrides;
};

}  // namespace qlx
