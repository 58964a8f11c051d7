/*
 * Turns the keys of a YAML mapping into typed values and gathers the problems met on the way, each
 * with its place in the file. A CFields record wraps one mapping: a typed getter fetches its key
 * through Node, which also enters it in m_known, then parses the value and stores it, or hands a
 * problem to CProblems and sets m_failed. Finish compares the mapping's keys with m_known, so it
 * has to come after the last getter, or a valid key is reported as unknown. Many records can share
 * one CProblems, whose Lines puts the problems in file order once reading is over.
 */
#include "DescriptionFields.h"

#include "model/Project.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qlx::qxd {

void CProblems::Add(const YAML::Mark& mark, const std::string& context, const std::string& message)
{
    std::string where = m_file;
    if (mark.line >= 0)
        where += ":" + std::to_string(mark.line + 1) + ":" + std::to_string(mark.column + 1);
    std::string text = message;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    m_found.push_back({mark.line, mark.column, where + ": " + (context.empty() ? std::string() : context + ": ") + text});
}

std::vector<std::string> CProblems::Lines() const
{
    // Sorts a copy, so the method stays const and the texts can be moved out of it. The sort is
    // stable: problems at one place keep the order they were reported in, and those without a
    // place (line -1) come first.
    std::vector<SProblem> sorted = m_found;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SProblem& a, const SProblem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    std::vector<std::string> lines;
    for (SProblem& problem : sorted)
        lines.push_back(std::move(problem.text));
    return lines;
}

namespace {

// Letters to change, add or drop to make one word of the other, ignoring letter case.
size_t EditDistance(const std::string& a, const std::string& b)
{
    // One row of the Levenshtein table is enough. Before its update row[j] is the distance from
    // the first i - 1 letters of a to the first j of b, and diagonal keeps the old row[j - 1],
    // which is already overwritten by then. "widht" against "width" gives 2: one letter dropped,
    // one added.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1]))
                           == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string KnownWords(const std::string& word, const std::vector<std::string>& known, const char* what)
{
    std::string list;
    const std::string* nearest = nullptr;
    size_t best = 0;
    for (const std::string& candidate : known) {
        list += (list.empty() ? "" : ", ") + candidate;
        const size_t distance = EditDistance(word, candidate);
        // The strict comparison keeps the first of several equally near words.
        if (!nearest || distance < best) {
            nearest = &candidate;
            best = distance;
        }
    }
    // A slip changes a few letters; beyond a third of the word it is another word.
    const bool near = nearest && best <= std::max<size_t>(2, word.size() / 3);
    // "widht" is 2 away from "width" and its limit is max(2, 5 / 3) = 2, so "width" is suggested;
    // a word of 12 letters may differ by 4. With no known words there is no nearest and no
    // suggestion.
    return " (known " + std::string(what) + ": " + list + (near ? "; did you mean \"" + *nearest + "\"?" : "") + ")";
}

CFields::CFields(const YAML::Node& node, std::string context, CProblems& problems)
    : m_node(node), m_context(std::move(context)), m_problems(problems)
{
    // null passes as an empty mapping, so a section with nothing in it leaves the defaults. An
    // undefined node is neither and would be reported, so a caller has to test for an absent
    // section first.
    if (!node.IsMap() && !node.IsNull())
        Error("a mapping of keys is expected");
}

bool CFields::Error(const std::string& message)
{
    m_failed = true;
    m_problems.Add(m_node.Mark(), m_context, message);
    return false;
}

YAML::Mark CFields::KeyMark(const char* key) const
{
    // Looks for the key's own node, since the mark of the value lies behind the key. A key that is
    // missing falls back to the place of the record.
    if (m_node.IsMap()) {
        for (const auto& entry : m_node)
            if (entry.first.IsScalar() && entry.first.Scalar() == key)
                return entry.first.Mark();
    }
    return m_node.Mark();
}

bool CFields::KeyError(const char* key, const std::string& message)
{
    m_failed = true;
    m_problems.Add(KeyMark(key), m_context, message);
    return false;
}

YAML::Node CFields::Node(const char* key)
{
    // Entered even when the key is absent, so that the hint in Finish also names optional keys the
    // description leaves out.
    m_known.insert(key);
    // The constructor has already reported a record of the wrong kind. Indexing a scalar would
    // throw in yaml-cpp; with an undefined node the getters simply leave their targets alone.
    if (!m_node.IsMap())
        return YAML::Node(YAML::NodeType::Undefined);
    return m_node[key];
}

bool CFields::Has(const char* key)
{
    m_known.insert(key);
    return m_node.IsMap() && m_node[key].IsDefined();
}

bool ScalarInt(const YAML::Node& node, int64_t& value, int64_t min, int64_t max)
{
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    char* end = nullptr;
    // Base 0 reads "0x1F" as 31 and "010" as octal 8. In "12px" end stops at the p, so the text is
    // refused. A number too large for long long is clamped to its limit, which lies outside the
    // 32-bit ranges the callers ask for.
    const long long parsed = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || parsed < min || parsed > max)
        return false;
    value = parsed;
    return true;
}

// Absent and wrong both give false and leave value unset, so Int and Byte read it only after true;
// a wrong value differs in that it adds a problem.
bool CFields::Ranged(const char* key, int64_t& value, int64_t min, int64_t max, const char* what)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return false;
    if (ScalarInt(node, value, min, max))
        return true;
    KeyError(key, std::string(key) + " must be " + what);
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

bool ScalarColour(const YAML::Node& node, uint32_t& value)
{
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    // YAML takes a bare # after a space as the start of a comment, so this form has to be quoted
    // in the description.
    if (text.size() == 7 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        const uint32_t rgb = uint32_t(std::strtoul(text.c_str() + 1, nullptr, 16));
        // Swaps red and blue while green stays in the middle: "#FF8000" is parsed as 0xFF8000 and
        // becomes 0x0080FF.
        value = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return true;
    }
    int64_t parsed = 0;
    if (!ScalarInt(node, parsed, 0, UINT32_MAX))
        return false;
    value = uint32_t(parsed);
    return true;
}

void CFields::Colour(const char* key, uint32_t& value)
{
    YAML::Node node = Node(key);
    if (node.IsDefined() && !ScalarColour(node, value))
        KeyError(key, std::string(key) + " must be a colour 0xBBGGRR or \"#RRGGBB\"");
}

void CFields::Bool(const char* key, bool& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    // The words are compared exactly, so "True" or "on" is reported as a problem.
    if (text == "true" || text == "yes" || text == "1")
        value = true;
    else if (text == "false" || text == "no" || text == "0")
        value = false;
    else
        KeyError(key, std::string(key) + " must be true or false");
}

void CFields::Text(const char* key, std::string& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    // A key with nothing behind it empties the text, unlike an absent key, which keeps the
    // default.
    if (node.IsNull()) {
        value.clear();
        return;
    }
    if (!node.IsScalar()) {
        KeyError(key, std::string(key) + " must be a text");
        return;
    }
    if (!Utf8ToWindows1252(node.Scalar(), value))
        KeyError(key, std::string(key) + " has characters Windows-1252 cannot hold");
}

void CFields::Real(const char* key, double& value)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    const std::string text = node.IsScalar() ? node.Scalar() : std::string();
    char* end = nullptr;
    // The whole text has to be a number as strtod reads it, which includes exponents such as 1e-3
    // and the words inf and nan.
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        KeyError(key, std::string(key) + " must be a number");
    else
        value = parsed;
}

void CFields::Ints(const char* key, int32_t* values, size_t count)
{
    YAML::Node node = Node(key);
    if (!node.IsDefined())
        return;
    if (!node.IsSequence() || node.size() != count) {
        KeyError(key, std::string(key) + " must be a list of " + std::to_string(count) + " integers");
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        int64_t parsed;
        if (!ScalarInt(node[i], parsed, INT32_MIN, INT32_MAX)) {
            KeyError(key, std::string(key) + " must be a list of " + std::to_string(count) + " integers");
            return;
        }
        values[i] = int32_t(parsed);
    }
}

void CFields::Rect(const char* key, CRect& value)
{
    // Starts from the current corners: when the key is absent Ints stores nothing and the same
    // rectangle is written back.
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
        KeyError(key, std::string(key) + " must be a list of [x, y] points");
        return;
    }
    // The list replaces what value held. Clearing waits until the node is known to be a list, so
    // an absent key or a wrong kind keeps the old points.
    value.clear();
    for (const YAML::Node& item : node) {
        int64_t x, y;
        if (!item.IsSequence() || item.size() != 2 || !ScalarInt(item[0], x, INT32_MIN, INT32_MAX) ||
            !ScalarInt(item[1], y, INT32_MIN, INT32_MAX)) {
            KeyError(key, std::string(key) + " must be a list of [x, y] points");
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
        KeyError(key, std::string(key) + " must be a list of texts");
        return;
    }
    value.clear();
    for (const YAML::Node& item : node) {
        std::string text;
        if (!item.IsScalar() || !Utf8ToWindows1252(item.Scalar(), text)) {
            KeyError(key, std::string(key) + " must be a list of Windows-1252 texts");
            return;
        }
        value.push_back(std::move(text));
    }
}

bool CFields::Finish()
{
    // Without a mapping there are no keys to check. Ok is then true for null and false for any
    // other kind, which the constructor has reported.
    if (!m_node.IsMap())
        return Ok();
    const std::vector<std::string> known(m_known.begin(), m_known.end());
    for (const auto& entry : m_node) {
        const std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
        if (!m_known.count(key)) {
            m_failed = true;
            m_problems.Add(entry.first.Mark(), m_context, "unknown key \"" + key + "\"" + KnownWords(key, known, "keys"));
        }
    }
    return Ok();
}

} // namespace qlx::qxd
