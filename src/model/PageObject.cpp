/*
 * Loads one page object from its archive record and later shows or hides it. The record has no
 * field tags, so reading depends on consuming values in exactly the stored order, with the archive
 * version and a few stored flags deciding which blocks are present. Once the whole record is in,
 * older versions are converted to the current field meanings if corrections are on. Showing and
 * hiding changes the model flags first and then drives windows and timers through optional hooks;
 * a Group is walked separately, and that walk comes back to SetHidden for each member that is not
 * a Group.
 */
#include "model/PageObject.h"

#include "model/ArchiveBlocks.h"
#include "model/ArchiveReader.h"
#include "model/KindValues.h"
#include "model/Page.h"

#include <algorithm>

namespace qlx {

namespace {

bool ReadPoints(CArchiveReader& archive, std::vector<CPoint>& points)
{
    points.clear();
    const int32_t count = archive.ReadInt();
    // The 8 is the size of one point, two 4-byte integers. The count is checked before reserve so
    // that a damaged record cannot ask for a huge allocation.
    if (!archive.CheckCount(count, 8))
        return false;
    points.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        CPoint p;
        p.x = archive.ReadInt();
        p.y = archive.ReadInt();
        points.push_back(p);
    }
    return !archive.Failed();
}

// Old Video records keep their mask as one byte per pixel at the start of picture 3, inverted.
void ExpandInvertedMask(CPicture& picture)
{
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    // Walk backwards so each source byte is read before its pixel overwrites it.
    for (size_t i = pixels; i-- > 0;) {
        // With two pixels holding 0x00 and 0xFF, i = 1 turns byte 1 into 0x00 and fills bytes 3 to
        // 5, then i = 0 turns byte 0 into 0xFF and fills bytes 0 to 2. Going forwards, pixel 0
        // would overwrite byte 1 before it was read.
        const uint8_t value = uint8_t(~picture.rgb[i]);
        picture.rgb[i * 3] = value;
        picture.rgb[i * 3 + 1] = value;
        picture.rgb[i * 3 + 2] = value;
    }
}

} // namespace

// On false the object stays partly filled. Fields that the record's version lacks keep the values
// they had before the call.
bool CPageObject::Serialize(CArchiveReader& archive)
{
    const int32_t version = archive.Version();
    const bool corrections = archive.ApplyCorrections();

    actionTarget = archive.ReadString();
    actionParameters = archive.ReadString();
    thirdName = archive.ReadString();
    fourthName = archive.ReadString();
    groupName = archive.ReadString();
    action = archive.ReadInt();
    kind = archive.ReadInt();
    // A negative kind is only a marker: the real kind is the next integer, and the first three
    // script slots come much later in the record, from version 4 on.
    const bool scriptsFollow = kind < 0;
    if (scriptsFollow)
        kind = archive.ReadInt();
    rect = archive.ReadRect();
    name = archive.ReadString();
    styleValue = archive.ReadInt();
    countValue = archive.ReadInt();
    value3 = archive.ReadInt();
    value4 = archive.ReadInt();
    value5 = archive.ReadInt();
    hoverTarget = archive.ReadString();
    pressTarget = archive.ReadString();
    hoverAction = archive.ReadInt();
    pressAction = archive.ReadInt();
    if (version >= 2) {
        pressTarget2 = archive.ReadString();
        pressAction2 = archive.ReadInt();
    }
    clickable = archive.ReadFlag();
    linked = archive.ReadFlag();
    if (archive.Failed())
        return false;

    // A linked object stores none of this block, so its flags, colours and pictures are left as
    // they were.
    if (!linked) {
        flag1 = archive.ReadFlag();
        flag2 = archive.ReadFlag();
        flag3 = archive.ReadFlag();
        colour1 = archive.ReadColour();
        colour2 = archive.ReadColour();
        colour3 = archive.ReadColour();
        for (int i = 0; i < 3; ++i) {
            if (archive.ReadFlag()) {
                if (!ReadObjectImage(archive, pictures[i]))
                    return false;
            }
        }
        picture2Offset.x = archive.ReadInt();
        picture2Offset.y = archive.ReadInt();
        picture3Offset.x = archive.ReadInt();
        picture3Offset.y = archive.ReadInt();
        // These three strings and six integers are not kept, but they must be read to bring the
        // archive to the next field.
        for (int i = 0; i < 3; ++i)
            archive.ReadString();
        for (int i = 0; i < 6; ++i)
            archive.ReadInt();
        // The version test comes first because older records have no flag here; reading one would
        // shift everything after it.
        if (version >= 21 && archive.ReadFlag()) {
            const int32_t width = archive.ReadInt();
            const int32_t height = archive.ReadInt();
            if (archive.Failed() || !ReadImageBody(archive, width, height, pictures[3]))
                return false;
        }
        if (archive.Failed())
            return false;
        if (corrections && version < 23 && kind == kKindVideo && HasPicture(2))
            ExpandInvertedMask(pictures[2]);
        if (corrections && version <= 20 && (kind == kKindBitmap || kind == kKindVideo))
            needsDisplayRebuild = true;
    }

    if (!ReadPoints(archive, vertices))
        return false;
    if (version >= 22) {
        if (!ReadPoints(archive, outline))
            return false;
        outlineWidth = archive.ReadInt();
        outlineHeight = archive.ReadInt();
    }
    hidden = archive.ReadFlag();
    hiddenAtStart = archive.ReadFlag();
    drawable = archive.ReadFlag();
    for (int32_t& value : kindValues)
        value = archive.ReadInt();
    opacity = archive.ReadReal();
    opacityMode = archive.ReadFlag();
    hoverTextColour = archive.ReadColour();
    text = archive.ReadString();

    const int32_t listCount = archive.ReadInt();
    if (!archive.CheckCount(listCount, 1))
        return false;
    stringList.clear();
    for (int32_t i = 0; i < listCount && !archive.Failed(); ++i)
        stringList.push_back(archive.ReadString());

    font.height = archive.ReadInt();
    font.width = archive.ReadInt();
    font.escapement = archive.ReadInt();
    font.orientation = archive.ReadInt();
    font.weight = archive.ReadInt();
    font.italic = archive.ReadByte();
    font.underline = archive.ReadByte();
    font.strikeOut = archive.ReadByte();
    font.charSet = archive.ReadByte();
    font.outPrecision = archive.ReadByte();
    font.clipPrecision = archive.ReadByte();
    font.quality = archive.ReadByte();
    font.pitchAndFamily = archive.ReadByte();
    std::string face = archive.ReadString();
    // A Windows font face name holds at most 31 characters plus its terminator. A longer name is
    // dropped and the previous face stays.
    if (face.size() < 32)
        font.faceName = std::move(face);

    if (archive.ReadFlag())
        metafile = ReadMetafileRecord(archive);
    if (archive.Failed())
        return false;

    if (version >= 4 && scriptsFollow) {
        for (int i = 0; i < 3; ++i)
            if (!scripts[i].Serialize(archive))
                return false;
    }
    if (version >= 7 && kind == kKindAnimatedGif) {
        timerId = archive.ReadInt();
        const int32_t size = archive.ReadInt();
        gifData.clear();
        // A zero or negative size leaves gifData empty. The taken bytes are a view, so they are
        // copied into the object.
        if (size > 0) {
            std::span<const uint8_t> bytes = archive.Take(uint32_t(size));
            gifData.assign(bytes.begin(), bytes.end());
        }
    }
    if (version >= 12) {
        hasTooltip = archive.ReadFlag();
        if (hasTooltip)
            tooltipText = archive.ReadString();
    }
    if (version >= 15) {
        if (!scripts[3].Serialize(archive) || !scripts[4].Serialize(archive))
            return false;
    }
    if (version >= 16 && !scripts[5].Serialize(archive))
        return false;
    if (version >= 23) {
        fitToFrame = archive.ReadByteFlag();
        pictureOrigin.x = archive.ReadInt();
        pictureOrigin.y = archive.ReadInt();
        scrollBarsAllowed = archive.ReadByteFlag();
        panByDragging = archive.ReadByteFlag();
        zoomEnabled = archive.ReadByteFlag();
        zoomPercent = archive.ReadInt();
        keepAspect = archive.ReadByteFlag();
        frameBackground = archive.ReadByteFlag();
        frameBackgroundColour = archive.ReadColour();
    }
    if (version >= 24)
        panningLock = archive.ReadByteFlag();
    if (archive.Failed())
        return false;

    // Nothing below reads the archive. Without corrections the caller gets the values as stored;
    // with them, the steps run from older to newer versions and add up.
    if (!corrections)
        return true;
    // Order matters here: styleValue and opacityMode are copied to their new places before being
    // overwritten, and the main script is copied to slot 4 before its lines are cleared.
    if (version < 22 && kind == kKindVideo) {
        kindValues[kind_value::kVideoSpeed] = value4;
        kindValues[kind_value::kVideoLoop] = countValue;
        kindValues[kind_value::kVideoSound] = styleValue;
        styleValue = 0;
        kindValues[kind_value::kVideoFullScreen] = opacityMode ? 1 : 0;
        opacity = 1.0;
        opacityMode = HasPicture(2);
        scripts[kScriptSlot4].CopyFrom(scripts[kScriptMain]);
        scripts[kScriptMain].lines.clear();
    }
    // Version 24 records still carry the earlier TextButton colours.
    if (version <= 24 && kind == kKindTextButton) {
        colour3 = 0x800000;
        hoverTextColour = 0xFFFFFF;
    }
    if (version < 25 && kind == kKindListBox)
        kindValues[kind_value::kListBoxAddDropped] = 1;
    // A version 24 Line from (10, 10) to (110, 60) becomes (14, 14) to (106, 56), and the next
    // step makes its far corner (107, 57). A version 25 Line gets only that second step.
    if (version < 25 && kind == kKindLine) {
        rect.left += 4;
        rect.top += 4;
        rect.right -= 4;
        rect.bottom -= 4;
    }
    if (version < 26 && kind == kKindLine) {
        rect.right += 1;
        rect.bottom += 1;
    }
    if (version < 27 && kind == kKindVideo && HasPicture(2)) {
        needsDisplayRebuild = true;
        needsPictureRefit = true;
        opacityMode = true;
    }
    if (version < 28 && kind == kKindEditBox) {
        panByDragging = false;
        styleValue = 3;
        colour3 = 0;
        flag3 = false;
        zoomEnabled = true;
    }
    return true;
}

namespace {

// Groups may list Groups. The walk keeps its own stack (a long chain of Groups cannot exhaust the
// thread's), and skips a Group already being applied further up, so a Group that lists itself or
// two that list each other end. Members are applied in list order, depth first.
void SetGroupHidden(CPageObject& group, bool hide, bool alsoAtStart, CPage* page, IObjectWindowHooks* hooks)
{
    struct Level {
        CPageObject* group;
        size_t next;
    };
    std::vector<Level> stack{{&group, 0}};
    // Sets a Group's own flags directly, because calling SetHidden on it would start a second
    // walk.
    auto finish = [&](CPageObject& g) {
        g.hidden = hide;
        if (alsoAtStart)
            g.hiddenAtStart = hide;
    };
    while (!stack.empty()) {
        Level& level = stack.back();
        // Without a page no names can be looked up, so only the Group itself changes. The pointer
        // is saved before pop_back, which ends the life of level.
        if (!page || level.next >= level.group->stringList.size()) {
            CPageObject* done = level.group;
            stack.pop_back();
            finish(*done);
            continue;
        }
        // The index advances before a nested Group is pushed, so the walk resumes at the following
        // member; the push may also move the stack's storage, after which level must not be used.
        CPageObject* object = page->FindObject(level.group->stringList[level.next++], true);
        if (!object)
            continue;
        // If A lists B and x, and B lists A and y, then A is skipped inside B and the order is y,
        // B, x, A.
        const bool active = std::any_of(stack.begin(), stack.end(), [&](const Level& l) { return l.group == object; });
        if (active)
            continue;
        if (object->kind == kKindGroup)
            stack.push_back({object, 0});
        else
            object->SetHidden(hide, alsoAtStart, page, hooks);
    }
}

} // namespace

void CPageObject::SetHidden(bool hide, bool alsoAtStart, CPage* page, IObjectWindowHooks* hooks)
{
    if (kind == kKindGroup) {
        SetGroupHidden(*this, hide, alsoAtStart, page, hooks);
        return;
    }
    // The fade is stopped before the object becomes visible, so that its opacity is already
    // restored.
    if (!hide && hooks)
        hooks->StopFade(*this);
    hidden = hide;
    if (alsoAtStart)
        hiddenAtStart = hide;
    if (!hooks)
        return;
    hooks->ShowChildWindows(*this, !hide);
    switch (kind) {
    case kKindAnimatedGif:
        if (hide)
            hooks->KillTimer(timerId);
        else
            hooks->RestartAnimation(*this);
        break;
    case kKindEffect:
        // Effects use the fixed timer 100, just above the AnimatedGif range of 10 to 99, with
        // countValue as the period in milliseconds. A TimerObject keeps its timer number in value4
        // instead.
        if (hide)
            hooks->KillTimer(100);
        else
            hooks->SetTimer(100, countValue);
        break;
    case kKindTimerObject:
        if (hide)
            hooks->KillTimer(value4);
        else
            hooks->SetTimer(value4, countValue);
        break;
    default:
        break;
    }
}

} // namespace qlx
