/*
 * Converts strings between a project's code page, UTF-8 and Qt's UTF-16. A page works in one of
 * three ways, fixed when the object is built: UTF-8 by its number, a table for the upper half of a
 * single-byte page, or a Qt converter looked up by name. The conversions to and from UTF-8 go
 * through the two Unicode ones, except where the bytes can stay as they are.
 */
#include "platform/CodePage.h"

#include "platform/AsciiCase.h"
#include "platform/CodePageTables.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>

namespace qlx {

namespace {

constexpr int kUtf8 = 65001;

const char16_t* TableOf(int number)
{
    for (size_t i = 0; i < kCodePageTableCount; ++i)
        if (kCodePageTables[i].number == number)
            return kCodePageTables[i].upperHalf;
    // Null sends FromName on to Qt's converters.
    return nullptr;
}

// "1252", "cp1252", "windows-1252", "win1252" -> 1252; 0 otherwise.
int NumberOf(std::string_view lowerName)
{
    // The loop stops at the first match, so longer prefixes must come first: with "win" ahead of
    // "windows-", "windows-1252" would leave "dows-1252", which is no number.
    for (std::string_view prefix : {"windows-", "windows", "win-", "win", "cp-", "cp", "ms-", "ms"}) {
        if (lowerName.starts_with(prefix)) {
            lowerName.remove_prefix(prefix.size());
            break;
        }
    }
    int number = 0;
    auto [end, ec] = std::from_chars(lowerName.data(), lowerName.data() + lowerName.size(), number);
    // The digits must run to the end of the name. "932x", a bare "cp", an overflowing number and
    // zero all give 0, and FromName then asks Qt for the whole name.
    if (ec != std::errc() || end != lowerName.data() + lowerName.size() || number <= 0)
        return 0;
    return number;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// -1 when the character has no byte in the table's code page.
int ByteOf(const char16_t* table, char16_t c)
{
    if (c < 0x80)
        return c;
    for (int i = 0; i < 128; ++i)
        if (table[i] == c)
            return 0x80 + i;
    return -1;
}

}  // namespace

CCodePage::CCodePage() : CCodePage(1252, "windows-1252", TableOf(1252)) {}

CCodePage::CCodePage(int number, std::string name, const char16_t* table)
    : m_number(number), m_name(std::move(name)), m_table(table)
{
}

std::optional<CCodePage> CCodePage::FromName(std::string_view name)
{
    const std::string lower = LowerAsciiCopy(name);
    if (lower.empty())
        return std::nullopt;
    if (lower == "utf-8" || lower == "utf8")
        return CCodePage(kUtf8, "utf-8", nullptr);
    if (const int number = NumberOf(lower)) {
        if (number == kUtf8)
            return CCodePage(kUtf8, "utf-8", nullptr);
        if (const char16_t* table = TableOf(number))
            return CCodePage(number, "windows-" + std::to_string(number), table);
        // 932 is tried as "windows-932", then as "cp932". The first spelling Qt can decode becomes
        // m_name, which the conversions pass to Qt again later.
        for (const std::string& candidate : {"windows-" + std::to_string(number), "cp" + std::to_string(number)})
            if (QStringDecoder(candidate.c_str()).isValid())
                return CCodePage(number, candidate, nullptr);
        return std::nullopt;
    }
    if (QStringDecoder(lower.c_str()).isValid())
        return CCodePage(0, lower, nullptr);
    return std::nullopt;
}

QString CCodePage::ToUnicode(std::string_view bytes) const
{
    if (m_table) {
        QString out(qsizetype(bytes.size()), Qt::Uninitialized);
        QChar* data = out.data();
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Without the unsigned cast, a signed char from 0x80 up would be negative and pass for
            // ASCII. Byte 0x80 reads entry 0 of the table, 0xFF entry 127.
            const auto b = static_cast<unsigned char>(bytes[i]);
            data[i] = QChar(b < 0x80 ? char16_t(b) : m_table[b - 0x80]);
        }
        return out;
    }
    if (m_number == kUtf8)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QStringDecoder decoder(m_name.c_str());
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string CCodePage::FromUnicode(const QString& text) const
{
    if (m_table) {
        std::string out;
        out.reserve(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // A character outside the basic plane is one '?', not two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            const int b = ByteOf(m_table, c);
            out += b < 0 ? '?' : char(b);
        }
        return out;
    }
    QByteArray encoded;
    if (m_number == kUtf8) {
        encoded = text.toUtf8();
    } else {
        QStringEncoder encoder(m_name.c_str());
        encoded = encoder.encode(text);
    }
    return std::string(encoded.constData(), size_t(encoded.size()));
}

std::string CCodePage::ToUtf8(std::string_view bytes) const
{
    // The single-byte pages keep ASCII as it is, and most texts are nothing else.
    if (m_number == kUtf8 || (m_table && IsAscii(bytes)))
        return std::string(bytes);
    const QByteArray utf8 = ToUnicode(bytes).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

std::string CCodePage::FromUtf8(std::string_view utf8) const
{
    // Pages without a table take the long way even for ASCII text, since an encoding known only by
    // name may store ASCII differently, as UTF-16 does.
    if (m_number == kUtf8 || (m_table && IsAscii(utf8)))
        return std::string(utf8);
    return FromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

bool CCodePage::CanEncode(const QString& text) const
{
    if (m_number == kUtf8)
        return true;
    if (m_table) {
        for (QChar c : text)
            if (ByteOf(m_table, c.unicode()) < 0)
                return false;
        return true;
    }
    // With no table to search, a round trip decides: a character the encoder had to replace comes
    // back different.
    return ToUnicode(FromUnicode(text)) == text;
}

}  // namespace qlx
