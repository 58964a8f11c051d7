/*
 * Loads a page from the archive and keeps its list of objects: finding, naming, adding and
 * deleting them. The list owns the objects, while the hover and capture pointers only refer into
 * it, so whatever removes objects must also clear those pointers. Fields are read strictly in
 * stored order, and the archive's version decides which later parts are present.
 */
#include "model/Page.h"

#include "model/ArchiveBlocks.h"
#include "model/ArchiveReader.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstdio>

namespace qlx {

namespace {

// The smallest object record: five empty strings, action, kind, rectangle, name, five values, two
// strings, two actions, clickable and linked (linked, so no picture block), the point count and
// the rest of the fixed fields.
constexpr size_t kMinObjectRecord = 5 + 4 + 4 + 16 + 1 + 20 + 2 + 8 + 8 + 4 + 12 + 24 + 8 + 4 + 4 + 1 + 4 + 28 + 1 + 4;

} // namespace

bool CPage::Serialize(CArchiveReader& archive)
{
    const int32_t version = archive.Version();
    // Destroying the objects leaves the hover and capture pointers dangling until the next two
    // lines clear them.
    objects.clear();
    hoverObject = nullptr;
    captureObject = nullptr;
    displayCache.reset();

    name = archive.ReadString();
    objectCounter = archive.ReadInt();
    pageValue1 = archive.ReadString();
    pageValue2 = archive.ReadInt();
    // A stored 3 becomes 2, and a stored 0 or less becomes 0. The subtraction is done in 64 bits
    // so that the smallest int32 cannot overflow.
    pointerShape = int32_t(std::max<int64_t>(int64_t(archive.ReadInt()) - 1, 0));
    hasPicture = archive.ReadFlag();
    sameBackgroundAsFirstPage = archive.ReadFlag();
    if (archive.Failed())
        return false;
    if (hasPicture && !ReadPagePicture(archive, picture))
        return false;
    backgroundColour = archive.ReadColour();
    tilePicture = archive.ReadFlag();
    pageValue5 = archive.ReadInt();

    const int32_t count = archive.ReadInt();
    // The count is checked against the smallest possible record before the loop relies on it.
    if (!archive.CheckCount(count, kMinObjectRecord))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto object = std::make_unique<CPageObject>();
        // An object joins the page only once its record has been read; after a failure the page
        // keeps the objects read before it.
        if (!object->Serialize(archive))
            return false;
        objects.push_back(std::move(object));
    }

    transitionPlugin = archive.ReadString();
    // Values read without being kept still have to be consumed, or the fields after them would be
    // read from the wrong position.
    archive.ReadString();
    archive.ReadString();
    masterBackground = archive.ReadFlag();
    archive.ReadInt();
    archive.ReadInt();
    pageValue4 = archive.ReadInt();
    transitionType = archive.ReadInt();
    transitionDuration = archive.ReadInt();
    if (archive.Failed())
        return false;
    if (version >= 4 && !startScript.Serialize(archive))
        return false;
    if (version >= 11) {
        dissolveWidth = archive.ReadInt();
        dissolveHeight = archive.ReadInt();
        dissolvePattern = ReadCompressedBlock(archive, kMsgDissolve);
        transitionFlagA = archive.ReadInt();
        transitionFlagB = archive.ReadInt();
        for (int i = 0; i < 5; ++i)
            archive.ReadInt();
    }
    if (archive.Failed())
        return false;
    if (version >= 19 && !exitScript.Serialize(archive))
        return false;
    return !archive.Failed();
}

// Objects are searched back to front in drawing order, so among objects with the same name the
// rearmost is returned.
CPageObject* CPage::FindObject(std::string_view objectName, bool ignoreCase) const
{
    if (!ignoreCase) {
        for (const auto& object : objects)
            if (object->name == objectName)
                return object.get();
        return nullptr;
    }
    for (const auto& object : objects)
        if (EqualsIgnoringAsciiCase(object->name, objectName))
            return object.get();
    return nullptr;
}

bool CPage::HasObjectNamed(std::string_view objectName) const
{
    return FindObject(objectName, false) != nullptr;
}

// With "Line" and "Line1" taken the result is "Line2": each number is added to the base, not to
// the previous candidate. Case counts here, so "line" is free beside "Line".
std::string CPage::MakeUniqueName(std::string_view base) const
{
    std::string candidate(base);
    for (int n = 1; HasObjectNamed(candidate); ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", n);
        candidate = std::string(base) + number;
    }
    return candidate;
}

// The list holds pointers, so its growth does not move objects and earlier references stay valid.
// The name is not checked here; callers wanting a unique one use MakeUniqueName first.
CPageObject& CPage::AddObject(std::unique_ptr<CPageObject> object)
{
    objects.push_back(std::move(object));
    return *objects.back();
}

CPageObject& CPage::AddObject(int32_t kind, std::string name, CRect rect)
{
    auto object = std::make_unique<CPageObject>();
    object->kind = kind;
    object->name = std::move(name);
    object->rect = rect;
    return AddObject(std::move(object));
}

// Matches by address without reading through the pointer.
bool CPage::DeleteObject(const CPageObject* object)
{
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& held) { return held.get() == object; });
    if (it == objects.end())
        return false;
    // Both references are dropped before the erase, which destroys the object they may point to.
    if (hoverObject == object)
        hoverObject = nullptr;
    if (captureObject == object)
        captureObject = nullptr;
    objects.erase(it);
    return true;
}

void CPage::ResetRuntimeState()
{
    hoverObject = nullptr;
    captureObject = nullptr;
    objectCounter = 0;
    pageValue1.clear();
}

} // namespace qlx
