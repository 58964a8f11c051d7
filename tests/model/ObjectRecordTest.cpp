/*
 * Checks how one page object record is read from stored bytes, including the changes made for
 * records of older versions. Two tests lay the record out field by field with CArchiveWriter, so
 * the layout is pinned without help from CRecordWriter; the other two write through CRecordWriter
 * and read the result back. Both ways end in ReadObject, which also fails when the reader stops
 * short of the last byte. The hand-written helpers must run in stored order: WriteHead, then
 * WriteMiddle, then the scripts the version has.
 */
#include "model/ArchiveReader.h"
#include "model/PageObject.h"
#include "model/Project.h"
#include "writer/ArchiveWriter.h"
#include "writer/ProjectBuilder.h"
#include "writer/ProjectWriter.h"

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// A script starts with its line count and ends with an int after the lines, so an empty one is
// just 0 and -1.
void WriteEmptyScript(CArchiveWriter& w)
{
    w.WriteInt(0);
    w.WriteInt(-1);
}

// The fields before the picture block, in stored order.
void WriteHead(CArchiveWriter& w, int32_t kindField, bool linked, int version)
{
    // Every value written here differs from its neighbours, so a reader that swaps two fields
    // shows up in the checks.
    for (const char* s : {"target", "params", "third", "fourth", "group"})
        w.WriteString(s);
    w.WriteInt(11);                 // action
    // A negative kind field is a marker, and the real kind follows as one more int. With -1 the
    // record holds -1 and then the Script kind; with a plain kind it holds that single int.
    w.WriteInt(kindField);
    if (kindField < 0)
        w.WriteInt(kKindScript);
    w.WriteRect({1, 2, 30, 40});
    w.WriteString("Obj");
    // The last of these five, 9, is the one the test looks for in value5.
    for (int v : {5, 6, 7, 8, 9})
        w.WriteInt(v);
    w.WriteString("hover");
    w.WriteString("press");
    w.WriteInt(3);
    w.WriteInt(8);
    // Records of version 1 have no second press text and action, so writing them there would shift
    // every later field.
    if (version >= 2) {
        w.WriteString("press2");
        w.WriteInt(10);
    }
    w.WriteFlag(true);              // clickable
    // A linked record stores no picture block. Both callers pass true, which is why WriteMiddle
    // can follow directly.
    w.WriteFlag(linked);
}

// Vertex list up to and including the metafile flag (no metafile).
void WriteMiddle(CArchiveWriter& w, std::string_view face, int version)
{
    w.WriteInt(1);
    w.WritePoint({4, 5});
    if (version >= 22) {
        w.WriteInt(0);
        w.WriteInt(64);
        w.WriteInt(48);
    }
    w.WriteFlag(false);
    w.WriteFlag(true);
    w.WriteFlag(true);
    // Six values for kindValues; the last, 26, must land at index 5.
    for (int v : {21, 22, 23, 24, 25, 26})
        w.WriteInt(v);
    // 0.25 has an exact binary form, so the test can compare the real for equality.
    w.WriteReal(0.25);
    w.WriteFlag(true);
    w.WriteColour(0x123456);
    w.WriteString("hello");
    // The string list is stored as its count, then that many strings.
    w.WriteInt(2);
    w.WriteString("a");
    w.WriteString("b");
    // The font's five ints: height -13 comes first and weight 700 last.
    for (int v : {-13, 0, 0, 0, 700})
        w.WriteInt(v);
    // The font's eight single bytes, from italic (1) to pitchAndFamily (34). The face name follows
    // as a string of its own.
    for (int b : {1, 0, 0, 0, 0, 0, 0, 34})
        w.WriteByte(uint8_t(b));
    w.WriteString(face);
    w.WriteFlag(false);
}

// Reads one object from the bytes as the given version. The options and the context are declared
// before the reader because it works through them while the object is read. The version must be
// the one the bytes were written with, since it decides which fields are expected; a mismatch
// shows as a failed read or as bytes left at the end. Failures are only recorded, so the object is
// returned even then.
CPageObject ReadObject(const std::vector<uint8_t>& bytes, int version, bool corrections = true)
{
    CLoadOptions options;
    options.applyCorrections = corrections;
    CReadContext context;
    context.version = version;
    context.options = &options;
    CArchiveReader reader(bytes, context);
    CPageObject object;
    EXPECT_TRUE(object.Serialize(reader)) << (context.messages.empty() ? "" : context.messages[0]);
    EXPECT_TRUE(reader.AtEnd());
    return object;
}

} // namespace

TEST(ObjectRecord, ScriptMarkerAndLinkedRecordWrittenByHand)
{
    // Version 4: kind -1 then 17, linked, so no picture block; three scripts follow the font.
    CArchiveWriter w(4);
    WriteHead(w, -1, true, 4);
    WriteMiddle(w, "Tahoma", 4);
    // The line below is stored as its code, four texts, an int, the argument count and a real. The
    // first -1 after them belongs to the line, the second closes the script.
    w.WriteInt(1);   // script 1: one line
    w.WriteInt(12);
    for (const char* s : {"one", "two", "", "four"})
        w.WriteString(s);
    w.WriteInt(3);
    w.WriteInt(2);
    w.WriteReal(1.5);
    w.WriteInt(-1);
    w.WriteInt(-1);
    WriteEmptyScript(w);
    WriteEmptyScript(w);

    CPageObject o = ReadObject(w.Bytes(), 4);
    EXPECT_EQ(o.kind, kKindScript);
    EXPECT_EQ(o.actionTarget, "target");
    EXPECT_EQ(o.groupName, "group");
    EXPECT_EQ(o.action, 11);
    EXPECT_EQ(o.rect, (CRect{1, 2, 30, 40}));
    EXPECT_EQ(o.name, "Obj");
    EXPECT_EQ(o.value5, 9);
    EXPECT_EQ(o.hoverAction, 3);
    EXPECT_EQ(o.pressAction2, 10);
    EXPECT_TRUE(o.linked);
    EXPECT_EQ(o.colour1, 0xFFFFFFu);   // no picture block: defaults stay
    ASSERT_EQ(o.vertices.size(), 1u);
    EXPECT_EQ(o.vertices[0], (CPoint{4, 5}));
    EXPECT_TRUE(o.drawable);
    EXPECT_EQ(o.kindValues[5], 26);
    EXPECT_EQ(o.opacity, 0.25);
    EXPECT_EQ(o.text, "hello");
    EXPECT_EQ(o.stringList, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.font.height, -13);
    EXPECT_EQ(o.font.weight, 700);
    EXPECT_EQ(o.font.italic, 1);
    EXPECT_EQ(o.font.pitchAndFamily, 34);
    EXPECT_EQ(o.font.faceName, "Tahoma");
    ASSERT_EQ(o.scripts[0].lines.size(), 1u);
    const CScriptLine& line = *o.scripts[0].lines[0];
    EXPECT_EQ(line.code, 12);
    EXPECT_EQ(line.secondText, "two");
    EXPECT_EQ(line.fourthText, "four");
    EXPECT_EQ(line.spareInt, 3);
    EXPECT_EQ(line.argumentCount, 2);
    EXPECT_EQ(line.spareReal, 1.5);
}

// A Windows LOGFONT keeps 32 characters for the face name including the terminator, so 31 is the
// longest name that fits. A name of 32 is read past but dropped, and the font keeps its default
// face, Arial.
TEST(ObjectRecord, FaceNamesOf32CharactersAreNotTaken)
{
    const struct {
        std::string face;
        std::string expected;
    } cases[] = {{std::string(31, 'F'), std::string(31, 'F')}, {std::string(32, 'F'), "Arial"}};
    for (const auto& c : cases) {
        // A version 1 record ends with the metafile flag, so no scripts are written after
        // WriteMiddle.
        CArchiveWriter w(1);
        WriteHead(w, kKindText, true, 1);
        WriteMiddle(w, c.face, 1);
        EXPECT_EQ(ReadObject(w.Bytes(), 1).font.faceName, c.expected);
    }
}

// Writes the same object in each version, reads it back and writes what was read. Equal bytes mean
// that the reader took every field the writer stored, in the same order. Fields a version cannot
// store are lost in the first write and so are missing from both.
TEST(ObjectRecord, EveryVersionReadsWhatTheWriterWrites)
{
    CPageObject o;
    o.kind = kKindAnimatedGif;
    o.name = "All";
    o.rect = {3, 4, 50, 60};
    o.pictures[0] = SolidPicture(4, 3, 0x102030, EPictureStorage::Zlib);
    o.pictures[1] = SolidPicture(2, 2, 0x405060);
    o.pictures[3] = SolidPicture(3, 1, 0x708090, EPictureStorage::Raw);
    o.outline = {{1, 1}, {2, 2}};
    o.gifData = {'G', 'I', 'F'};
    o.timerId = 42;
    o.hasTooltip = true;
    o.tooltipText = "tip";
    o.zoomPercent = 150;
    o.panningLock = true;
    o.metafile = CMetafilePicture{};
    o.metafile->bits = {9, 8, 7};
    AddScriptLine(o.scripts[1], 5, "x");
    AddScriptLine(o.scripts[5], 6, "y");
    for (int version = 1; version <= 30; ++version) {
        CArchiveWriter first(version);
        CWriteOptions options;
        options.version = version;
        ASSERT_TRUE(CRecordWriter(first, options).Object(o)) << version;
        // Corrections are off here: they change values of old records on purpose, and the second
        // write would then differ from the first.
        CPageObject read = ReadObject(first.Bytes(), version, false);
        CArchiveWriter second(version);
        ASSERT_TRUE(CRecordWriter(second, options).Object(read)) << version;
        EXPECT_EQ(first.Bytes(), second.Bytes()) << "version " << version;
        // The byte comparison cannot notice a field that both writes leave out, so these checks
        // pin the first version that stores each one: 7 for GIF data, 21 for the fourth picture,
        // 16 for the sixth script and 24 for the panning lock.
        EXPECT_EQ(read.gifData.empty(), version < 7) << version;
        EXPECT_EQ(read.HasPicture(3), version >= 21) << version;
        EXPECT_EQ(read.scripts[5].Empty(), version < 16) << version;
        EXPECT_EQ(read.panningLock, version >= 24) << version;
    }
}

// Each row stores the same object under its own kind and version, then reads it with corrections
// on. Rows on both sides of a limit show where a correction stops.
TEST(ObjectRecord, VersionCorrections)
{
    struct Case {
        const char* name;
        int version;
        int32_t kind;
        void (*check)(const CPageObject&);
    };
    const Case cases[] = {
        {"TextButton of version 24", 24, kKindTextButton, [](const CPageObject& o) {
             // The stored 0x111111 and 0x222222 are replaced by the colours CreateTextButton gives
             // a new button.
             EXPECT_EQ(o.colour3, 0x800000u);
             EXPECT_EQ(o.hoverTextColour, 0xFFFFFFu);
         }},
        {"TextButton of version 25 keeps its colours", 25, kKindTextButton, [](const CPageObject& o) {
             EXPECT_EQ(o.colour3, 0x111111u);
             EXPECT_EQ(o.hoverTextColour, 0x222222u);
         }},
        {"old ListBox", 24, kKindListBox, [](const CPageObject& o) { EXPECT_EQ(o.kindValues[5], 1); }},
        {"old Line both shifts", 24, kKindLine, [](const CPageObject& o) { EXPECT_EQ(o.rect, (CRect{14, 24, 97, 197})); }},
        {"Line of version 25", 25, kKindLine, [](const CPageObject& o) { EXPECT_EQ(o.rect, (CRect{10, 20, 101, 201})); }},
        {"Line of version 26", 26, kKindLine, [](const CPageObject& o) { EXPECT_EQ(o.rect, (CRect{10, 20, 100, 200})); }},
        {"old EditBox", 27, kKindEditBox, [](const CPageObject& o) {
             // The stored object has style 11, flag3 set and zoom off, so each of these values was
             // changed by the load.
             EXPECT_FALSE(o.panByDragging);
             EXPECT_EQ(o.styleValue, 3);
             EXPECT_EQ(o.colour3, 0u);
             EXPECT_FALSE(o.flag3);
             EXPECT_TRUE(o.zoomEnabled);
         }},
        {"old Video", 21, kKindVideo, [](const CPageObject& o) {
             // Four values move into kindValues, and the style value is cleared behind them.
             EXPECT_EQ(o.kindValues[5], 44);   // value 4
             EXPECT_EQ(o.kindValues[4], 22);   // count value
             EXPECT_EQ(o.kindValues[3], 11);   // style value
             EXPECT_EQ(o.styleValue, 0);
             EXPECT_EQ(o.kindValues[1], 1);    // opacity mode as stored
             EXPECT_EQ(o.opacity, 1.0);
             EXPECT_TRUE(o.opacityMode);       // picture 3 present (and version below 27)
             EXPECT_TRUE(o.scripts[kScriptMain].Empty());
             // The script was stored as the main one and moves whole to slot 4.
             ASSERT_EQ(o.scripts[kScriptSlot4].lines.size(), 1u);
             EXPECT_EQ(o.scripts[kScriptSlot4].lines[0]->firstText, "main");
             EXPECT_TRUE(o.needsDisplayRebuild);
             EXPECT_TRUE(o.needsPictureRefit);
             // Version below 23: picture 3 held one inverted byte per pixel.
             EXPECT_EQ(o.pictures[2].rgb[0], 0xFF - 0x0F);
             // Each pixel takes three bytes, so index 2 ends the first pixel and index 3 starts
             // the second. The stored 0x0F must come back as 0xF0 in both.
             EXPECT_EQ(o.pictures[2].rgb[2], 0xFF - 0x0F);
             EXPECT_EQ(o.pictures[2].rgb[3], 0xFF - 0x0F);
         }},
        {"Video of version 26", 26, kKindVideo, [](const CPageObject& o) {
             // Version 26 lies between the limits: the style value and picture 3 stay as stored,
             // while the display rebuild is still asked for.
             EXPECT_EQ(o.styleValue, 11);
             EXPECT_TRUE(o.opacityMode);
             EXPECT_TRUE(o.needsDisplayRebuild);
             EXPECT_EQ(o.pictures[2].rgb[0], 0x0F);
         }},
        {"Video of version 27", 27, kKindVideo, [](const CPageObject& o) {
             EXPECT_FALSE(o.needsDisplayRebuild);
             EXPECT_FALSE(o.needsPictureRefit);
         }},
        {"old Bitmap", 20, kKindBitmap, [](const CPageObject& o) { EXPECT_TRUE(o.needsDisplayRebuild); }},
        {"Bitmap of version 21", 21, kKindBitmap, [](const CPageObject& o) { EXPECT_FALSE(o.needsDisplayRebuild); }},
    };
    for (const Case& c : cases) {
        CPageObject o;
        o.kind = c.kind;
        // Source of the Line rows. Version 25 adds 1 to right and bottom, giving 101 and 201.
        // Version 24 also moves every side inwards by 4: 10 and 20 become 14 and 24, 101 and 201
        // become 97 and 197.
        o.rect = {10, 20, 100, 200};
        o.styleValue = 11;
        o.countValue = 22;
        o.value4 = 44;
        o.colour3 = 0x111111;
        o.hoverTextColour = 0x222222;
        o.opacityMode = true;
        o.flag3 = true;
        o.zoomEnabled = false;
        // All three channels are equal, so a single byte per pixel is enough to hold this picture.
        o.pictures[2] = SolidPicture(2, 2, 0x0F0F0F);
        AddScriptLine(o.scripts[kScriptMain], 7, "main");
        CArchiveWriter w(c.version);
        CWriteOptions options;
        options.version = c.version;
        ASSERT_TRUE(CRecordWriter(w, options).Object(o)) << c.name;
        SCOPED_TRACE(c.name);
        c.check(ReadObject(w.Bytes(), c.version));
    }
}
