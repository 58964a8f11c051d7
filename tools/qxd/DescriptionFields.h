#pragma once
// Typed access to one mapping of the project description. Each getter leaves its target alone when
// the key is absent. A value that is not what its key takes is a problem, reported at the key's own
// line and column, and reading goes on, so that one pass finds every problem of a description; the
// record knows whether any of its keys failed (Ok). Finish reports every key no getter asked for.

#include "model/Geometry.h"

#include <yaml-cpp/yaml.h>

#include <set>
#include <string>
#include <vector>

namespace qlx::qxd {

// The problems found in one description file, each one line "FILE:LINE:COLUMN: CONTEXT: MESSAGE"
// (a message may go on over further, indented lines).
class CProblems {
public:
    explicit CProblems(std::string file) : m_file(std::move(file)) {}

    void Add(const YAML::Mark& mark, const std::string& context, const std::string& message);
    bool Empty() const { return m_found.empty(); }
    // In the order of their places in the file.
    std::vector<std::string> Lines() const;
    const std::string& File() const { return m_file; }

private:
    struct SProblem {
        int line;
        int column;
        std::string text;
    };
    std::string m_file;
    std::vector<SProblem> m_found;
};

// " (known WHAT: a, b, c; did you mean "x"?)": the words a misspelt one could have been, and the
// nearest of them when one is near enough to be a likely slip.
std::string KnownWords(const std::string& word, const std::vector<std::string>& known, const char* what);

// A scalar written as a whole integer (as strtoll reads it with base 0) from min to max.
bool ScalarInt(const YAML::Node& node, int64_t& value, int64_t min, int64_t max);
// A colour written 0xBBGGRR (any integer form) or "#RRGGBB", as the 0x00BBGGRR value it stands for.
bool ScalarColour(const YAML::Node& node, uint32_t& value);

class CFields {
public:
    CFields(const YAML::Node& node, std::string context, CProblems& problems);

    // No key of this record has failed.
    bool Ok() const { return !m_failed; }
    void Int(const char* key, int32_t& value);
    void Bool(const char* key, bool& value);
    void Byte(const char* key, uint8_t& value);
    void Text(const char* key, std::string& value);   // UTF-8 in the file, Windows-1252 in memory
    void Colour(const char* key, uint32_t& value);
    void Real(const char* key, double& value);
    void Rect(const char* key, CRect& value);
    void Point(const char* key, CPoint& value);
    void Points(const char* key, std::vector<CPoint>& value);
    void Texts(const char* key, std::vector<std::string>& value);
    void Ints(const char* key, int32_t* values, size_t count);
    // The node of a key (marked as known); an undefined node when absent.
    YAML::Node Node(const char* key);
    bool Has(const char* key);   // marks the key as known too
    // Reports the keys that no getter asked for. Returns Ok().
    bool Finish();
    // A problem of the record (at its own place), or of one key (at the key's place). Return false.
    bool Error(const std::string& message);
    bool KeyError(const char* key, const std::string& message);
    const std::string& Context() const { return m_context; }
    CProblems& Problems() { return m_problems; }

private:
    // The integer under key, from min to max; false when the key is absent or the value is not
    // one (then the problem says the key must be what).
    bool Ranged(const char* key, int64_t& value, int64_t min, int64_t max, const char* what);
    YAML::Mark KeyMark(const char* key) const;

    YAML::Node m_node;
    std::string m_context;
    CProblems& m_problems;
    std::set<std::string> m_known;
    bool m_failed = false;
};

} // namespace qlx::qxd
