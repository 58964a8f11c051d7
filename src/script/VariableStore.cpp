/*
 * Stores the variables and keeps three ways to reach them in step. Create is where records are
 * made: it enters a new one in the order list, in the exact-name index and, for CBK_ names, in the
 * folded map. Both setters call Find first, which keeps a name from entering the index twice.
 */
#include "script/VariableStore.h"

#include "script/EvaluatorText.h"

namespace qlx {

bool CVariableStore::IsSystemName(std::string_view name)
{
    return name.size() >= 4 && EqualsIgnoringAsciiCase(name.substr(0, 4), "cbk_");
}

CVariable* CVariableStore::Find(std::string_view name) const
{
    return m_byName.Find(name);
}

CVariable* CVariableStore::FindIgnoringCase(std::string_view name) const
{
    if (IsSystemName(name)) {
        auto it = m_systemByFoldedName.find(LowerAsciiCopy(name));
        return it == m_systemByFoldedName.end() ? nullptr : it->second;
    }
    for (CVariable* variable : m_order)
        if (EqualsIgnoringAsciiCase(variable->name, name))
            return variable;
    return nullptr;
}

CVariable& CVariableStore::Create(std::string_view name, double number)
{
    CVariable& variable = m_records.emplace_back();
    variable.name.assign(name);
    variable.number = number;
    m_order.push_back(&variable);
    // The name must be assigned by now, because the index reads its key from the record.
    m_byName.Insert(&variable);
    if (IsSystemName(variable.name))
        m_systemByFoldedName.emplace(LowerAsciiCopy(variable.name), &variable);   // keeps the first
    return variable;
}

bool CVariableStore::SetNumber(std::string_view name, double value)
{
    if (CVariable* variable = Find(name)) {
        // Replaces the number alone; a text set earlier stays in the record.
        variable->number = value;
        return true;
    }
    Create(name, value);
    return false;
}

bool CVariableStore::SetText(std::string_view name, std::string_view text)
{
    if (CVariable* variable = Find(name)) {
        variable->text.assign(text);
        return true;
    }
    Create(name, kStringMarker).text.assign(text);
    return false;
}

} // namespace qlx
