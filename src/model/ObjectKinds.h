#pragma once
// Names of the object kinds, for logs, the project tool and messages.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qlx {

// "Text", "TextButton", ...; empty for codes without a kind name.
std::string_view ObjectKindName(int32_t kind);
// The code of a kind name (exact case), or nullopt.
std::optional<int32_t> ObjectKindFromName(std::string_view name);

} // namespace qlx
