/*
 * Builds JSON text piece by piece in one string, with no document tree. Keys and values first pass
 * through Separate, which decides on the comma from two pieces of state: a stack with one flag per
 * open container, and a flag set by a key that still waits for its value. Callers must pair each
 * opening with a closing and, inside an object, write a key before its value, because the writer
 * relies on both.
 */
#include "Json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace qlx::qxd {

// In {"a":1,"b":2} the key a finds the container's flag true and clears it, the 1 follows a key
// and takes no comma, and the key b finds the flag false and gets one. At top level the stack is
// empty.
void CJsonWriter::Separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out += ',';
        m_first.back() = false;
    }
}

void CJsonWriter::Open(char bracket)
{
    // The comma belongs to the surrounding container, so this must run before the new container's
    // flag is pushed.
    Separate();
    m_out += bracket;
    m_first.push_back(true);
}

void CJsonWriter::Close(char bracket)
{
    m_out += bracket;
    m_first.pop_back();
}

void CJsonWriter::Key(std::string_view key)
{
    Separate();
    Quoted(key);
    m_out += ':';
    m_afterKey = true;
}

void CJsonWriter::String(std::string_view utf8)
{
    Separate();
    Quoted(utf8);
}

namespace {

// The bytes a JSON string cannot hold as they are: the quote, the backslash, control characters.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

} // namespace

void CJsonWriter::Quoted(std::string_view utf8)
{
    m_out += '"';
    // Runs of characters that need no escape go in whole.
    const auto needsEscape = [](char c) { return kNeedsEscape[static_cast<unsigned char>(c)]; };
    for (auto run = utf8.begin();;) {
        const auto at = std::find_if(run, utf8.end(), needsEscape);
        m_out.append(run, at);
        if (at == utf8.end())
            break;
        switch (*at) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(*at));
            m_out += escaped;
        }
        }
        run = at + 1;
    }
    m_out += '"';
}

void CJsonWriter::Json(std::string_view json)
{
    Separate();
    m_out += json;
}

void CJsonWriter::Int(int64_t value)
{
    Separate();
    m_out += std::to_string(value);
}

void CJsonWriter::Number(double value)
{
    Separate();
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        m_out += "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    m_out += text;
}

void CJsonWriter::Bool(bool value)
{
    Separate();
    m_out += value ? "true" : "false";
}

void CJsonWriter::Null()
{
    Separate();
    m_out += "null";
}

void CJsonWriter::String(std::string_view key, std::string_view utf8)
{
    Key(key);
    String(utf8);
}

void CJsonWriter::Int(std::string_view key, int64_t value)
{
    Key(key);
    Int(value);
}

void CJsonWriter::Number(std::string_view key, double value)
{
    Key(key);
    Number(value);
}

void CJsonWriter::Bool(std::string_view key, bool value)
{
    Key(key);
    Bool(value);
}

} // namespace qlx::qxd
