/*
 * Fills scripts from a project's archive and makes independent copies of them. CScript::Serialize
 * reads a line count and has CScriptLine::Serialize fill a new line for each, while CopyFrom
 * clones line by line because every line has a single owner.
 */
#include "model/Script.h"

#include "model/ArchiveReader.h"

namespace qlx {

namespace {
// Code, four empty texts, spare int, argument count, spare real, trailer.
constexpr size_t kMinLineRecord = 4 + 4 + 4 + 4 + 8 + 4;
} // namespace

bool CScriptLine::Serialize(CArchiveReader& archive)
{
    code = archive.ReadInt();
    firstText = archive.ReadString();
    secondText = archive.ReadString();
    thirdText = archive.ReadString();
    fourthText = archive.ReadString();
    spareInt = archive.ReadInt();
    argumentCount = archive.ReadInt();
    spareReal = archive.ReadReal();
    archive.ReadInt();   // trailer
    return !archive.Failed();
}

// If a line fails to read, that line is dropped but the ones before it stay in the list, so a
// false result can leave a partly filled script.
bool CScript::Serialize(CArchiveReader& archive)
{
    lines.clear();
    const int32_t count = archive.ReadInt();
    if (!archive.CheckCount(count, kMinLineRecord))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto line = std::make_unique<CScriptLine>();
        if (!line->Serialize(archive))
            return false;
        lines.push_back(std::move(line));
    }
    archive.ReadInt();   // trailer
    return !archive.Failed();
}

void CScript::CopyFrom(const CScript& other)
{
    // Without this test, clearing the list would destroy the very lines about to be copied.
    if (this == &other)
        return;
    lines.clear();
    lines.reserve(other.lines.size());
    for (const auto& source : other.lines) {
        auto line = std::make_unique<CScriptLine>();
        // Copied by hand, so a new stored field has to be added here as well as in Serialize.
        line->code = source->code;
        line->firstText = source->firstText;
        line->secondText = source->secondText;
        line->thirdText = source->thirdText;
        line->fourthText = source->fourthText;
        line->spareInt = source->spareInt;
        line->argumentCount = source->argumentCount;
        line->spareReal = source->spareReal;
        lines.push_back(std::move(line));
    }
}

} // namespace qlx
