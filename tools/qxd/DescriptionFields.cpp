#include "DescriptionFields.h"

#include "model/Project.h"

#include <cstdlib>

namespace qlx::qxd {

CFields::CFields(const YAML::Node& node, std::string context, std::string& error)
    : m_node(node), m_context(std::move(context)), m_error(error)
{
    if (m_error.empty() && !node.IsMap() && !node.IsNull())
        Error("a mapping of keys is expected");
}

bool CFields::Error(const std::string& message)
{
    if (m_error.empty()) {
        const YAML::Mark mark = m_node.Mark();
        std::string where = mark.line >= 0 ? "line " + std::to_string(mark.line + 1) + ", " : std::string();
        m_error = where + m_context + ": " + message;
    }
    return false;
}

YAML::Node CFields::Node(const char* key)
{
    m_known.insert(key);
    if (!Ok() || !m_node.IsMap())
        return YAML::Node(YAML::NodeType::Undefined);
    return m_node[key];
}

bool ScalarInt(const YAML::Node& node, int64_t& value, int64_t min, int64_t max)
{
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || parsed < min || parsed > max)
        return false;
    value = parsed;
    return true;
}

bool CFields::Ranged(const char* key, int64_t& value, int64_t min, int64_t max, const char* what)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return false;
    if (ScalarInt(node, value, min, max))
        return true;
    Error(std::string(key) + " must be " + what);
    return false;
}

void CFields::Int(const char* key, int32_t& value)
{
    if (int64_t parsed; Ranged(key, parsed, INT32_MIN, INT32_MAX, "a 32-bit integer"))
        value = int32_t(parsed);
}

void CFields::Byte(const char* key, uint8_t& value)
{
    if (int64_t parsed; Ranged(key, parsed, 0, 255, "a number from 0 to 255"))
        value = uint8_t(parsed);
}

void CFields::Colour(const char* key, uint32_t& value)
{
    if (int64_t parsed; Ranged(key, parsed, 0, UINT32_MAX, "a colour 0xBBGGRR"))
        value = uint32_t(parsed);
}

void CFields::Bool(const char* key, bool& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    if (text == "true" || text == "yes" || text == "1")
        value = true;
    else if (text == "false" || text == "no" || text == "0")
        value = false;
    else
        Error(std::string(key) + " must be true or false");
}

void CFields::Text(const char* key, std::string& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    if (node.IsNull()) {
        value.clear();
        return;
    }
    if (!node.IsScalar()) {
        Error(std::string(key) + " must be a text");
        return;
    }
    if (!Utf8ToWindows1252(node.Scalar(), value))
        Error(std::string(key) + " has characters Windows-1252 cannot hold");
}

void CFields::Real(const char* key, double& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        Error(std::string(key) + " must be a number");
    else
        value = parsed;
}

void CFields::Ints(const char* key, int32_t* values, size_t count)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    if (!node.IsSequence() || node.size() != count) {
        Error(std::string(key) + " must be a list of " + std::to_string(count) + " integers");
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        int64_t parsed;
        if (!ScalarInt(node[i], parsed, INT32_MIN, INT32_MAX)) {
            Error(std::string(key) + " must be a list of " + std::to_string(count) + " integers");
            return;
        }
        values[i] = int32_t(parsed);
    }
}

void CFields::Rect(const char* key, CRect& value)
{
    int32_t v[4] = {value.left, value.top, value.right, value.bottom};
    Ints(key, v, 4);
    value = {v[0], v[1], v[2], v[3]};
}

void CFields::Point(const char* key, CPoint& value)
{
    int32_t v[2] = {value.x, value.y};
    Ints(key, v, 2);
    value = {v[0], v[1]};
}

void CFields::Points(const char* key, std::vector<CPoint>& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    if (!node.IsSequence()) {
        Error(std::string(key) + " must be a list of [x, y] points");
        return;
    }
    value.clear();
    for (const YAML::Node& item : node) {
        int64_t x, y;
        if (!item.IsSequence() || item.size() != 2 || !ScalarInt(item[0], x, INT32_MIN, INT32_MAX) ||
            !ScalarInt(item[1], y, INT32_MIN, INT32_MAX)) {
            Error(std::string(key) + " must be a list of [x, y] points");
            return;
        }
        value.push_back({int32_t(x), int32_t(y)});
    }
}

void CFields::Texts(const char* key, std::vector<std::string>& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    if (!node.IsSequence()) {
        Error(std::string(key) + " must be a list of texts");
        return;
    }
    value.clear();
    for (const YAML::Node& item : node) {
        std::string text;
        if (!item.IsScalar() || !Utf8ToWindows1252(item.Scalar(), text)) {
            Error(std::string(key) + " must be a list of Windows-1252 texts");
            return;
        }
        value.push_back(std::move(text));
    }
}

bool CFields::Finish()
{
    if (!Ok() || !m_node.IsMap())
        return Ok();
    for (const auto& entry : m_node) {
        const std::string key = entry.first.Scalar();
        if (!m_known.count(key))
            return Error("unknown key \"" + key + "\"");
    }
    return true;
}

} // namespace qlx::qxd
