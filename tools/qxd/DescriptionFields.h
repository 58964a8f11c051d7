#pragma once
// Typed access to one mapping of the project description. Each getter leaves its target alone when
// the key is absent; the first error (a wrong type, an unknown key at Finish) is kept and every
// later call does nothing, so a record is read field after field and checked once.

#include "model/Geometry.h"

#include <yaml-cpp/yaml.h>

#include <set>
#include <string>
#include <vector>

namespace qlx::qxd {

// A scalar written as a whole integer (as strtoll reads it with base 0) from min to max.
bool ScalarInt(const YAML::Node& node, int64_t& value, int64_t min, int64_t max);

class CFields {
public:
    CFields(const YAML::Node& node, std::string context, std::string& error);

    bool Ok() const { return m_error.empty(); }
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
    bool Has(const char* key) const { return m_node.IsMap() && m_node[key].IsDefined(); }
    // Reports keys that no getter asked for. Returns Ok().
    bool Finish();
    bool Error(const std::string& message);   // sets the error (with context); returns false

private:
    // The integer under key, from min to max; false when the key is absent or the value is not
    // one (then the error says the key must be what).
    bool Ranged(const char* key, int64_t& value, int64_t min, int64_t max, const char* what);

    YAML::Node m_node;
    std::string m_context;
    std::string& m_error;
    std::set<std::string> m_known;
};

} // namespace qlx::qxd
