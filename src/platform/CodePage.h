#pragma once

// Project strings are bytes in the project's ANSI code page and stay bytes inside the player; they
// become Unicode only where they leave it (drawing, dialogs, the clipboard, host file names).

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CCodePage {
public:
    // Windows-1252, the code page projects use unless the player is told otherwise.
    CCodePage();

    // Accepts "1252", "cp1252", "windows-1252", "CP1251", "utf-8", and, for code pages without a
    // table of our own, any name the Unicode library knows ("shift_jis", "gbk", "932"...).
    // None when the name is unknown.
    static std::optional<CCodePage> FromName(std::string_view name);

    // The Windows code page number (1252, 65001 for UTF-8), or 0 for one known only by name.
    int Number() const { return m_number; }
    // The canonical name: "windows-1252", "utf-8", or the name given for other code pages.
    const std::string& Name() const { return m_name; }
    // True for the single-byte code pages the player has its own table for (1250 to 1258, 874).
    bool IsSingleByte() const { return m_table != nullptr; }

    QString ToUnicode(std::string_view bytes) const;
    // Characters without a byte in the code page become '?', as the Windows conversion does.
    std::string FromUnicode(const QString& text) const;
    std::string ToUtf8(std::string_view bytes) const;
    std::string FromUtf8(std::string_view utf8) const;
    // Whether every character of text has a byte in the code page.
    bool CanEncode(const QString& text) const;

    bool operator==(const CCodePage& other) const { return m_name == other.m_name; }

private:
    CCodePage(int number, std::string name, const char16_t* table);

    int m_number = 1252;
    std::string m_name;
    const char16_t* m_table = nullptr;   // 128 characters for the bytes 0x80 to 0xFF
};

}  // namespace qlx
