// Page, object and script records in the write direction, field for field as the reader takes them.

#include "writer/ProjectWriter.h"

#include "model/PageObject.h"

#include <algorithm>

namespace qlx {

// Nothing here can fail, so there is no result to check. The count comes first, each line ends
// with its own -1, and one more -1 closes the script: two lines give 2, line, -1, line, -1, -1. An
// empty script still takes up space, as 0 and -1.
void CRecordWriter::Script(const CScript& script)
{
    CArchiveWriter& a = m_archive;
    a.WriteInt(int32_t(script.lines.size()));
    for (const auto& line : script.lines) {
        a.WriteInt(line->code);
        a.WriteString(line->firstText);
        a.WriteString(line->secondText);
        a.WriteString(line->thirdText);
        a.WriteString(line->fourthText);
        a.WriteInt(line->spareInt);
        a.WriteInt(line->argumentCount);
        a.WriteReal(line->spareReal);
        a.WriteInt(-1);
    }
    a.WriteInt(-1);
}

// Fields go out in one fixed sequence with no tags, so moving, adding or dropping a write shifts
// everything after it. On failure the bytes already appended stay in the archive, which then ends
// in the middle of a record.
bool CRecordWriter::Page(const CPage& page)
{
    CArchiveWriter& a = m_archive;
    const int32_t v = a.Version();
    a.WriteString(page.name);
    a.WriteInt(page.objectCounter);
    a.WriteString(page.pageValue1);
    a.WriteInt(page.pageValue2);
    // Stored one higher than in the model: -1 becomes 0, and 0 becomes 1.
    a.WriteInt(page.pointerShape + 1);
    a.WriteFlag(page.hasPicture);
    a.WriteFlag(page.sameBackgroundAsFirstPage);
    if (page.hasPicture && !PagePicture(page.picture))
        return false;
    a.WriteColour(page.backgroundColour);
    a.WriteFlag(page.tilePicture);
    a.WriteInt(page.pageValue5);
    a.WriteInt(int32_t(page.objects.size()));
    // A failing object has already set the error, so the page passes the false on and writes no
    // further objects.
    for (const auto& object : page.objects)
        if (!Object(*object))
            return false;
    a.WriteString(page.transitionPlugin);
    a.WriteString("");
    a.WriteString("");
    a.WriteFlag(page.masterBackground);
    a.WriteInt(0);
    a.WriteInt(0);
    a.WriteInt(page.pageValue4);
    a.WriteInt(page.transitionType);
    a.WriteInt(page.transitionDuration);
    // Below version 4 the start script is left out without an error, and the exit script likewise
    // below 19; the page still counts as written.
    if (v >= 4)
        Script(page.startScript);
    if (v >= 11) {
        a.WriteInt(page.dissolveWidth);
        a.WriteInt(page.dissolveHeight);
        CompressedBlock(page.dissolvePattern);
        a.WriteInt(page.transitionFlagA);
        a.WriteInt(page.transitionFlagB);
        for (int i = 0; i < 5; ++i)
            a.WriteInt(0);
    }
    if (v >= 19)
        Script(page.exitScript);
    return true;
}

// The version and values written earlier in the record (linked, kind, the presence flags) decide
// which parts follow, so each of them has to precede the part it governs.
bool CRecordWriter::Object(const CPageObject& o)
{
    CArchiveWriter& a = m_archive;
    const int32_t v = a.Version();
    a.WriteString(o.actionTarget);
    a.WriteString(o.actionParameters);
    a.WriteString(o.thirdName);
    a.WriteString(o.fourthName);
    a.WriteString(o.groupName);
    a.WriteInt(o.action);
    // The marker announcing scripts 1 to 3 exists from version 4 on; it is always written there.
    if (v >= 4)
        a.WriteInt(-1);
    a.WriteInt(o.kind);
    a.WriteRect(o.rect);
    a.WriteString(o.name);
    a.WriteInt(o.styleValue);
    a.WriteInt(o.countValue);
    a.WriteInt(o.value3);
    a.WriteInt(o.value4);
    a.WriteInt(o.value5);
    a.WriteString(o.hoverTarget);
    a.WriteString(o.pressTarget);
    a.WriteInt(o.hoverAction);
    a.WriteInt(o.pressAction);
    if (v >= 2) {
        a.WriteString(o.pressTarget2);
        a.WriteInt(o.pressAction2);
    }
    a.WriteFlag(o.clickable);
    a.WriteFlag(o.linked);
    // A linked object has no appearance part at all: flags, colours, all four pictures and offsets
    // are skipped with no placeholders. The record resumes at the vertices, which both sorts of
    // object write.
    if (!o.linked) {
        a.WriteFlag(o.flag1);
        a.WriteFlag(o.flag2);
        a.WriteFlag(o.flag3);
        a.WriteColour(o.colour1);
        a.WriteColour(o.colour2);
        a.WriteColour(o.colour3);
        // The same HasPicture test drives the flag and the body, so the two cannot disagree.
        // Messages count from 1: index 2 is reported as picture 3.
        for (int i = 0; i < 3; ++i) {
            a.WriteFlag(o.HasPicture(i));
            if (o.HasPicture(i) && !ObjectImage(o.pictures[i]))
                return Prefix("object \"" + o.name + "\", picture " + std::to_string(i + 1) + ": ");
        }
        a.WritePoint(o.picture2Offset);
        a.WritePoint(o.picture3Offset);
        for (int i = 0; i < 3; ++i)
            a.WriteString("");
        for (int i = 0; i < 6; ++i)
            a.WriteInt(0);
        // The fourth picture differs from the first three: its size is written here as two bare
        // integers and only the body is delegated. Before version 21 it is dropped silently.
        if (v >= 21) {
            a.WriteFlag(o.HasPicture(3));
            if (o.HasPicture(3)) {
                a.WriteInt(o.pictures[3].width);
                a.WriteInt(o.pictures[3].height);
                if (!ImageBody(o.pictures[3]))
                    return Prefix("object \"" + o.name + "\", picture 4: ");
            }
        }
    }
    a.WriteInt(int32_t(o.vertices.size()));
    for (const CPoint& p : o.vertices)
        a.WritePoint(p);
    if (v >= 22) {
        a.WriteInt(int32_t(o.outline.size()));
        for (const CPoint& p : o.outline)
            a.WritePoint(p);
        a.WriteInt(o.outlineWidth);
        a.WriteInt(o.outlineHeight);
    }
    a.WriteFlag(o.hidden);
    a.WriteFlag(o.hiddenAtStart);
    a.WriteFlag(o.drawable);
    // Written without a count, unlike the lists around it, so how many values there are is itself
    // part of the format.
    for (int32_t value : o.kindValues)
        a.WriteInt(value);
    a.WriteReal(o.opacity);
    a.WriteFlag(o.opacityMode);
    a.WriteColour(o.hoverTextColour);
    a.WriteString(o.text);
    a.WriteInt(int32_t(o.stringList.size()));
    for (const std::string& item : o.stringList)
        a.WriteString(item);
    // Five integers, then eight single bytes, in the member order of the Windows LOGFONT
    // structure; the face name follows as an archive string instead of a fixed-size array.
    const SLogFont& f = o.font;
    a.WriteInt(f.height);
    a.WriteInt(f.width);
    a.WriteInt(f.escapement);
    a.WriteInt(f.orientation);
    a.WriteInt(f.weight);
    for (uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                      f.pitchAndFamily})
        a.WriteByte(b);
    a.WriteString(f.faceName);
    a.WriteFlag(o.metafile.has_value());
    // The header goes out with no length before it, while the bits are preceded by theirs.
    if (o.metafile) {
        a.WriteBytes(o.metafile->header);
        a.WriteInt(int32_t(o.metafile->bits.size()));
        a.WriteBytes(o.metafile->bits);
    }
    // The six scripts are spread over three places by version: 14 writes scripts[0] to [2], 15
    // adds [3] and [4] after the tooltip, and 16 adds [5].
    if (v >= 4)
        for (int i = 0; i < 3; ++i)
            Script(o.scripts[i]);
    // No flag announces this part; it depends on the version and the kind written earlier. GIF
    // data held by an object of another kind is not written.
    if (v >= 7 && o.kind == kKindAnimatedGif) {
        a.WriteInt(o.timerId);
        a.WriteInt(int32_t(o.gifData.size()));
        a.WriteBytes(o.gifData);
    }
    if (v >= 12) {
        a.WriteFlag(o.hasTooltip);
        if (o.hasTooltip)
            a.WriteString(o.tooltipText);
    }
    if (v >= 15) {
        Script(o.scripts[3]);
        Script(o.scripts[4]);
    }
    if (v >= 16)
        Script(o.scripts[5]);
    // These switches use WriteByteFlag where the earlier ones use WriteFlag; the two calls are not
    // interchangeable in the record.
    if (v >= 23) {
        a.WriteByteFlag(o.fitToFrame);
        a.WritePoint(o.pictureOrigin);
        a.WriteByteFlag(o.scrollBarsAllowed);
        a.WriteByteFlag(o.panByDragging);
        a.WriteByteFlag(o.zoomEnabled);
        a.WriteInt(o.zoomPercent);
        a.WriteByteFlag(o.keepAspect);
        a.WriteByteFlag(o.frameBackground);
        a.WriteColour(o.frameBackgroundColour);
    }
    if (v >= 24)
        a.WriteByteFlag(o.panningLock);
    return true;
}

} // namespace qlx
