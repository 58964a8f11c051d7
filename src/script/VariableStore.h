#pragma once
// The variables all scripts of a project share: records in creation order (the order of first
// assignment, which --print-vars and saved listings show), found by exact name through a hash
// index so that a project with thousands of variables does not scan a list on every read.

#include "script/Evaluator.h"
#include "script/TextIndex.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qlx {

class CVariableStore {
public:
    // The number a variable created by a text assignment carries; with an empty text it reads
    // as empty text rather than as a number.
    static constexpr double kStringMarker = 1e-99;

    CVariableStore() = default;
    CVariableStore(const CVariableStore&) = delete;
    CVariableStore& operator=(const CVariableStore&) = delete;

    // Exact name, letter case included; null when absent.
    CVariable* Find(std::string_view name) const;
    // Letter case ignored (ASCII); the variable created first wins. Names beginning with
    // "CBK_" in any case are indexed; other names are scanned.
    CVariable* FindIgnoringCase(std::string_view name) const;

    // Setters return whether the variable existed; a missing one is appended.
    bool SetNumber(std::string_view name, double value);
    bool SetText(std::string_view name, std::string_view text);

    const std::vector<CVariable*>& Variables() const { return m_order; }
    size_t Size() const { return m_order.size(); }

private:
    struct SNameOf {
        std::string_view operator()(const CVariable& variable) const { return variable.name; }
    };
    CVariable& Create(std::string_view name, double number);
    static bool IsSystemName(std::string_view name);

    std::deque<CVariable> m_records;   // a deque keeps records in place as it grows
    std::vector<CVariable*> m_order;
    CTextIndex<CVariable, SNameOf> m_byName;
    std::unordered_map<std::string, CVariable*> m_systemByFoldedName;
};

} // namespace qlx
