#include "script/CommandTable.h"

#include "model/Script.h"
#include "platform/AsciiCase.h"

namespace qlx {

namespace {

// Codes are stored in projects, so a slip in the table would silently misread every script that
// uses the command: the table is checked while compiling.
constexpr bool TableIsSound()
{
    for (size_t i = 0; i < kCommandTable.size(); ++i) {
        const SCommandInfo& row = kCommandTable[i];
        if (row.name.empty() || row.name.size() > kMaxCommandNameLength)
            return false;
        if (row.code < 0 || row.code > kMaxCommandCode || IsControlCode(row.code))
            return false;
        if (row.argumentCount < 0 || row.argumentCount > 2)
            return false;
        for (size_t j = i + 1; j < kCommandTable.size(); ++j) {
            if (kCommandTable[j].code == row.code || EqualsIgnoringAsciiCase(kCommandTable[j].name, row.name))
                return false;
        }
    }
    return true;
}

static_assert(kCommandTable.size() == 158);
static_assert(TableIsSound(), "command table rows must have unique names and codes in range");

// Row index per code, -1 where no command has the code.
constexpr std::array<int16_t, kMaxCommandCode + 1> MakeCodeIndex()
{
    std::array<int16_t, kMaxCommandCode + 1> index{};
    for (auto& slot : index)
        slot = -1;
    for (size_t i = 0; i < kCommandTable.size(); ++i)
        index[size_t(kCommandTable[i].code)] = int16_t(i);
    return index;
}

constexpr auto kCodeIndex = MakeCodeIndex();

// Every code that is neither a control code nor above the range belongs to a command.
constexpr bool CodesAreDense()
{
    for (int32_t code = 0; code <= kMaxCommandCode; ++code) {
        if ((kCodeIndex[size_t(code)] < 0) != (IsControlCode(code) || (code > kCodeCommentLast && code < kCodeComment)))
            return false;
    }
    return true;
}
static_assert(CodesAreDense());

} // namespace

const SCommandInfo* FindCommand(std::string_view name)
{
    if (name.empty() || name.size() > kMaxCommandNameLength)
        return nullptr;
    for (const SCommandInfo& row : kCommandTable) {
        if (EqualsIgnoringAsciiCase(row.name, name))
            return &row;
    }
    return nullptr;
}

const SCommandInfo* CommandByCode(int32_t code)
{
    if (code < 0 || code > kMaxCommandCode)
        return nullptr;
    const int16_t index = kCodeIndex[size_t(code)];
    return index < 0 ? nullptr : &kCommandTable[size_t(index)];
}

} // namespace qlx
