#pragma once
// A small streaming JSON writer for qxd info --json. Texts are given as UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::qxd {

class CJsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);
    void String(std::string_view utf8);
    void Int(int64_t value);
    void Number(double value);
    void Bool(bool value);
    void Null();
    // A key and its value in one call.
    void String(std::string_view key, std::string_view utf8);
    void Int(std::string_view key, int64_t value);
    void Number(std::string_view key, double value);
    void Bool(std::string_view key, bool value);

    // A value already written as JSON (by another writer), as the next element.
    void Json(std::string_view json);
    void Reserve(size_t bytes) { m_out.reserve(bytes); }

    const std::string& Text() const { return m_out; }
    // The text, moved out: the writer is empty afterwards.
    std::string Take() { return std::move(m_out); }

private:
    void Separate();
    void Open(char bracket);    // a container, as an element of the one around it
    void Close(char bracket);
    void Quoted(std::string_view utf8);

    std::string m_out;
    std::vector<bool> m_first;   // per open container: no element written yet
    bool m_afterKey = false;
};

} // namespace qlx::qxd
