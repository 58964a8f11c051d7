/*
 * Searches the kind table from the top, by code or by exact name; ObjectKindName goes through
 * ObjectKindInfo, and a miss gives null, an empty view or nullopt.
 */
#include "model/ObjectKinds.h"

namespace qlx {

const SObjectKindInfo* ObjectKindInfo(int32_t kind)
{
    for (const SObjectKindInfo& row : kObjectKindTable)
        if (row.code == kind)
            return &row;
    return nullptr;
}

std::string_view ObjectKindName(int32_t kind)
{
    const SObjectKindInfo* row = ObjectKindInfo(kind);
    return row ? row->name : std::string_view{};
}

std::optional<int32_t> ObjectKindFromName(std::string_view name)
{
    for (const SObjectKindInfo& row : kObjectKindTable)
        if (row.name == name)
            return row.code;
    return std::nullopt;
}

} // namespace qlx
