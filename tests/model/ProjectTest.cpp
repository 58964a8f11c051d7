/*
 * Checks LoadProject against records made in two ways: spelled out field by field with
 * CArchiveWriter, or assembled by CProjectBuilder and written at a chosen version. The
 * hand-written records pin the order of the stored settings, while the built ones vary a setting,
 * cut or repack the bytes, or write the loaded result out again. Bytes go in directly or through
 * Load and come back as a CProjectLoadResult holding settings, page manager, messages and error. A
 * failed load can leave pageManager null, so a test has to assert ok before it follows that
 * pointer.
 */
#include "model/Project.h"
#include "writer/ArchiveWriter.h"
#include "writer/ProjectBuilder.h"
#include "writer/ProjectWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace qlx;

namespace {

// A page list without pages, masters, mask or embedded files, for the given version.
void WriteEmptyPageList(CArchiveWriter& w)
{
    // The page list is the one part of the hand-written records left to the real writer, so its
    // layout follows the version w was created with.
    CPageManager empty;
    CRecordWriter(w, {}).PageManager(empty);
}

// Takes everything but applyCorrections from the CLoadOptions defaults. Tests that need
// previousSettings or keepStoredPictures fill their own options and call LoadProject directly.
CProjectLoadResult Load(const std::vector<uint8_t>& bytes, bool corrections = true)
{
    CLoadOptions options;
    options.applyCorrections = corrections;
    return LoadProject(bytes, options);
}

} // namespace

TEST(ProjectRecord, Version30WrittenByHand)
{
    // The loader gets only the bytes and takes the version from the digits in the magic string, so
    // this 30 and the one in the string have to agree. Fields carry no tags, so one missing or
    // extra write shifts the values after it.
    CArchiveWriter w(30);
    w.WriteString("Quillanex30");
    w.WriteInt(0);                  // not packed
    w.WriteFlag(false);             // drag by background
    // Spare and reserved fields get distinct numbers between 101 and 107, so a reader that skips
    // or swaps one shows a wrong number below instead of passing on equal zeros.
    w.WriteInt(101);                // spare 1
    w.WriteFlag(false);             // no desktop mode
    w.WriteInt(102);
    w.WriteInt(103);
    w.WriteInt(104);
    w.WriteInt(2);                  // early window layer: desktop mode
    w.WriteInt(105);                // spare 5
    w.WriteFlag(true);              // lock system keys
    w.WriteInt(0);
    w.WriteString("My title");
    w.WriteFlag(false);             // caption
    w.WriteFlag(true);              // frame line
    w.WriteInt(0);
    w.WriteFlag(true);              // shaped window
    w.WriteString("ignored");
    WriteEmptyPageList(w);
    w.WriteInt(106);                // reserved
    w.WriteInt(800);
    w.WriteInt(600);
    w.WriteInt(2);                  // low-colour action
    w.WriteString("<SrcDir>low.qxd");
    w.WriteString("Low page");
    for (int i = 0; i < 3; ++i)
        w.WriteString("x");
    w.WriteInt(0);
    w.WriteInt(0);                  // window layer
    w.WriteFlag(true);              // remember position
    w.WriteString("Section");
    w.WriteFlag(false);             // page palette off
    w.WriteFlag(true);              // see-through
    w.WriteInt(0);
    w.WriteInt(0);
    // One stored int feeds two settings: 2 has to come back as fullScreen 1 with fullScreenForce
    // set.
    w.WriteInt(2);                  // full screen with force
    w.WriteInt(3);                  // screen mode
    w.WriteInt(2);                  // priority
    // The list is a count followed by that many ints, here 2, then 7 and 8. With a wrong count the
    // strings after it would be read from the wrong place.
    w.WriteInt(2);                  // int list of two
    w.WriteInt(7);
    w.WriteInt(8);
    w.WriteInt(0);
    for (int i = 0; i < 6; ++i)
        w.WriteString("s");
    w.WriteString("v29");
    w.WriteFlag(false);             // minimize button
    w.WriteFlag(true);              // maximize button
    w.WriteFlag(true);              // resizable
    w.WriteFlag(true);              // silent installation
    w.WriteInt(107);                // spare 6
    w.WriteInt(0);
    w.WriteInt(0);

    CProjectLoadResult r = Load(w.Bytes());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.version, 30);
    const CProjectSettings& s = r.settings;
    EXPECT_FALSE(s.dragByBackground);
    EXPECT_EQ(s.spare4, 104);
    EXPECT_EQ(s.spare5, 105);
    EXPECT_TRUE(s.desktopMode);
    EXPECT_TRUE(s.lockSystemKeys);
    EXPECT_EQ(s.title, "My title");
    EXPECT_FALSE(s.caption);
    EXPECT_TRUE(s.frameLine);
    EXPECT_TRUE(s.shapedWindow);
    EXPECT_EQ(s.reserved, 106);
    EXPECT_EQ(s.pageWidth, 800);
    EXPECT_EQ(s.pageHeight, 600);
    EXPECT_EQ(s.lowColourAction, 2);
    EXPECT_EQ(s.lowColourProject, "<SrcDir>low.qxd");
    EXPECT_EQ(s.lowColourPage, "Low page");
    EXPECT_TRUE(s.rememberPosition);
    EXPECT_EQ(s.settingsSection, "Section");
    EXPECT_FALSE(s.pagePaletteOff);
    EXPECT_TRUE(s.seeThrough);
    EXPECT_EQ(s.fullScreen, 1);
    EXPECT_TRUE(s.fullScreenForce);
    EXPECT_EQ(s.screenMode, 3);
    EXPECT_EQ(s.priority, 2);
    EXPECT_FALSE(s.minimizeButton);
    EXPECT_TRUE(s.maximizeButton);
    EXPECT_TRUE(s.resizable);
    EXPECT_TRUE(s.silentInstallation);
    EXPECT_EQ(s.spare6, 107);
    ASSERT_NE(r.pageManager, nullptr);
    EXPECT_TRUE(r.pageManager->pages.empty());
}

TEST(ProjectRecord, Version1WrittenByHand)
{
    CArchiveWriter w(1);
    w.WriteString("Quillanex1");
    // Version 1 has no packed flag, so the title follows the magic string at once.
    w.WriteString("Old");
    w.WriteFlag(true);
    w.WriteFlag(false);
    w.WriteInt(0);
    w.WriteFlag(false);
    WriteEmptyPageList(w);
    w.WriteInt(0);
    w.WriteInt(320);
    w.WriteInt(200);
    w.WriteInt(0);
    w.WriteString("");
    w.WriteString("");
    for (int i = 0; i < 3; ++i)
        w.WriteString("");
    w.WriteInt(0);
    CProjectLoadResult r = Load(w.Bytes());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.settings.title, "Old");
    EXPECT_EQ(r.settings.pageWidth, 320);
    // Version 1 stores neither a section name nor a page palette flag, so both values here are
    // defaults.
    EXPECT_EQ(r.settings.settingsSection, "QLX");
    EXPECT_TRUE(r.settings.pagePaletteOff);
}

TEST(ProjectRecord, MagicAndVersion)
{
    // Each non-empty list opens with the length of its magic string. Without the whole word
    // Quillanex the load fails silently, with no messages. The whole word with no digits behind
    // it, or with text before it, is reported instead. Both kinds of failure still set error and
    // leave pageManager null.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        bool silent;
        std::vector<std::string> messages;
    } cases[] = {
        {"not a project", {4, 'J', 'u', 'n', 'k', 0, 0, 0, 0}, false, true, {}},
        {"empty file", {}, false, true, {}},
        {"magic cut short", {11, 'Q', 'u', 'i'}, false, true, {}},
        {"no digits", {9, 'Q', 'u', 'i', 'l', 'l', 'a', 'n', 'e', 'x', 0, 0, 0, 0}, false, false,
         {"This file is corrupted or it was created for new version of QLX player."}},
        {"text before the magic word", {12, 'X', 'Q', 'u', 'i', 'l', 'l', 'a', 'n', 'e', 'x', '3', '0', 0, 0, 0, 0},
         false, false, {"This file is corrupted or it was created for new version of QLX player."}},
    };
    for (const auto& c : cases) {
        CProjectLoadResult r = Load(c.bytes);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.silentFailure, c.silent) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
        EXPECT_EQ(r.pageManager, nullptr) << c.name;
    }
}

TEST(ProjectRecord, VersionsAboveThirtyReadAsThirty)
{
    CProjectBuilder project;
    std::vector<uint8_t> bytes = project.Build();
    // Byte 0 holds the length 11 and bytes 1 to 11 hold Quillanex30, so index 11 is the last
    // digit. The check keeps the next line from patching some other byte if the builder's default
    // version changes.
    ASSERT_EQ(bytes[11], '0');
    bytes[11] = '7';   // "Quillanex37"
    CProjectLoadResult r = Load(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    // The number from the file is reported as it stands, although the record is read with the
    // layout of version 30.
    EXPECT_EQ(r.version, 37);
    EXPECT_EQ(r.pageManager->pages.size(), 1u);
}

TEST(ProjectRecord, PackedOuterLayer)
{
    CProjectBuilder project;
    project.settings.title = "Packed";
    CWriteOptions options;
    options.version = 13;
    options.packed = true;
    CProjectLoadResult r = Load(project.Build(options));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.packed);
    EXPECT_EQ(r.settings.title, "Packed");

    // Expanded size 0: an empty project, no error.
    CArchiveWriter empty(13);
    empty.WriteString("Quillanex13");
    // The 1 marks the record as packed and the 0 after it is the expanded size. With no settings
    // to read, the title stays at its default, Untitled.
    empty.WriteInt(1);
    empty.WriteInt(0);
    CProjectLoadResult e = Load(empty.Bytes());
    EXPECT_TRUE(e.ok);
    EXPECT_TRUE(e.messages.empty());
    ASSERT_NE(e.pageManager, nullptr);
    EXPECT_TRUE(e.pageManager->pages.empty());
    EXPECT_EQ(e.settings.title, "Untitled");

    // Stored unpacked inside the layer (packed size 0).
    CWriteOptions plain;
    plain.version = 13;
    const std::vector<uint8_t> inner = project.Build(plain);
    CProjectLoadResult s = Load(StoredOuterLayer(inner, 13));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.settings.title, "Packed");
}

// The pictures of a load share one budget against the file's size. Packed once more, a picture
// that already packs well makes the file far smaller than the picture could come from, and the
// load runs out of the budget before the picture takes any memory.
TEST(ProjectRecord, PicturesShareOneBudgetAgainstTheFileSize)
{
    CProjectBuilder project;
    project.Page().hasPicture = true;
    project.Page().picture = SolidPicture(2000, 2000, 0x336699, EPictureStorage::Zlib);
    CWriteOptions options;
    // Deflate shrinks data by at most about 1032 to 1, so the 12,000,000 bytes of this picture
    // need some 11,600 bytes in a file packed once. At 2048 bytes of budget for each file byte,
    // that is enough.
    const std::vector<uint8_t> plain = project.Build(options);
    const CProjectLoadResult loaded = Load(plain);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.pageManager->pages[0]->picture.rgb.size(), size_t(2000) * 2000 * 3);

    options.packed = true;
    const std::vector<uint8_t> packed = project.Build(options);
    // Tests the setup, not the loader: the second packing must bring the file below 5828 bytes.
    // With 5827 the budget is 5827 * 2048 + 65536 = 11,999,232, just short of the picture. In a
    // larger file the refusal below would not be due.
    ASSERT_LT(packed.size() * 2048 + 65536, size_t(2000) * 2000 * 3);
    const CProjectLoadResult refused = Load(packed);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, kMsgOutOfMemory);
}

TEST(ProjectRecord, ACutProjectSaysWhereItEndsAndADamagedLayerDoesNot)
{
    CProjectBuilder project;
    project.Page().name = "One";
    project.AddObject(kKindText, "Hello", {0, 0, 40, 20}).text = "Hello";
    const std::vector<uint8_t> whole = project.Build();
    ASSERT_TRUE(Load(whole).ok);
    // The length byte and Quillanex30 fill 12 bytes, so 13 is the first cut that leaves data after
    // the magic string. A cut inside the string fails silently instead. Steps of 7 let the cut
    // fall at varying places within fields.
    for (size_t size = 13; size < whole.size(); size += 7) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        CProjectLoadResult r = Load(cut);
        ASSERT_FALSE(r.ok) << size;
        EXPECT_EQ(r.error, kMsgEndOfData) << size;
        EXPECT_EQ(r.truncatedAt, std::optional<size_t>(size)) << size;
    }

    // A layer stored inside the record that is shorter than its record: the data inside ends,
    // not the file.
    CWriteOptions plain;
    plain.version = 13;
    const std::vector<uint8_t> inner = project.Build(plain);
    // The third argument gives the layer a size 10 bytes below that of the record in it. The file
    // itself is complete, so truncatedAt has no file position to give and stays empty.
    CProjectLoadResult damaged = Load(StoredOuterLayer(inner, 13, int32_t(inner.size() - 10)));
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.error, kMsgEndOfData);
    EXPECT_FALSE(damaged.truncatedAt.has_value());
}

TEST(ProjectRecord, CorrectionsOfTheWindowSettings)
{
    // The columns up to section are what the file asks for, the last four what the load must make
    // of it. An early layer of 2 gives desktop mode unless noDesktop is set. See-through survives
    // desktop mode alone, but not together with layer 1, and not with a caption.
    const struct {
        const char* name;
        int32_t early;
        int32_t layer;
        bool noDesktop;
        bool caption;
        bool seeThrough;
        std::string section;
        bool desktop;
        bool seeThroughAfter;
        int32_t layerAfter;
        const char* sectionAfter;
    } cases[] = {
        {"desktop mode", 2, 0, false, false, true, "S", true, true, 0, "S"},
        {"desktop and top-most both asked", 2, 1, false, false, true, "S", true, false, 1, "S"},
        {"desktop mode switched off", 2, 0, true, false, false, "S", false, false, 0, "S"},
        {"caption forbids see-through", 0, 0, false, true, true, "S", false, false, 0, "S"},
        {"empty section", 0, 0, false, false, false, "", false, false, 0, "QLX"},
    };
    for (const auto& c : cases) {
        CProjectBuilder project;
        project.settings.earlyWindowLayer = c.early;
        project.settings.windowLayer = c.layer;
        project.settings.noDesktopMode = c.noDesktop;
        project.settings.caption = c.caption;
        project.settings.seeThrough = c.seeThrough;
        project.settings.settingsSection = c.section;
        CProjectLoadResult r = Load(project.Build());
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.settings.desktopMode, c.desktop) << c.name;
        EXPECT_EQ(r.settings.seeThrough, c.seeThroughAfter) << c.name;
        EXPECT_EQ(r.settings.windowLayer, c.layerAfter) << c.name;
        EXPECT_EQ(r.settings.settingsSection, c.sectionAfter) << c.name;
    }
}

TEST(ProjectRecord, FieldsAnOldVersionLacksKeepThePreviousSettings)
{
    CProjectBuilder project;
    // Corrections clear see-through in a window with a caption, so the caption is off on both
    // sides to leave the inherited value standing.
    project.settings.caption = false;
    CWriteOptions options;
    options.version = 7;
    CProjectSettings previous;
    previous.seeThrough = true;       // since 9
    previous.minimizeButton = false;  // since 18
    previous.fullScreenForce = true;  // always cleared
    previous.settingsSection = "Old";
    previous.caption = false;
    CLoadOptions load;
    // The options hold only a pointer, so previous must stay alive until LoadProject returns.
    load.previousSettings = &previous;
    CProjectLoadResult r = LoadProject(project.Build(options), load);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.settings.seeThrough);
    EXPECT_FALSE(r.settings.minimizeButton);
    EXPECT_FALSE(r.settings.fullScreenForce);
    EXPECT_EQ(r.settings.settingsSection, project.settings.settingsSection);   // since 5: read
    EXPECT_EQ(r.settings.title, "Test");
}

TEST(ProjectRecord, MastersOfVersion2AreEmptyUntilAReferenceNamesThem)
{
    CProjectBuilder project;
    project.AddObject(kKindRectangle, "back", {}, &project.MasterPage());
    CWriteOptions options;
    options.version = 2;
    CProjectLoadResult r = Load(project.Build(options));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.pageManager->masterPage->objects.empty());
    // The order of these checks matters, because FindObject changes the master page: it finds
    // nothing, yet the name goes from Page 1 to Master Page 000.
    EXPECT_EQ(r.pageManager->masterPage->name, "Page 1");
    EXPECT_EQ(r.pageManager->FindObject("Master Page::x"), nullptr);
    EXPECT_EQ(r.pageManager->masterPage->name, "Master Page 000");

    options.version = 3;
    CProjectLoadResult v3 = Load(project.Build(options));
    ASSERT_TRUE(v3.ok);
    // From version 3 the master's objects are stored, and the lookup ignores case in both the page
    // and the object name.
    EXPECT_NE(v3.pageManager->FindObject("master page::BACK"), nullptr);
}

TEST(ProjectRecord, EveryVersionRoundTripsThroughTheWriter)
{
    CProjectBuilder project;
    project.settings.title = "Round trip";
    project.settings.spare5 = 5;
    CPage& first = project.Page(0);
    first.hasPicture = true;
    first.picture = SolidPicture(8, 4, 0x204080, EPictureStorage::Zlib);
    first.dissolveWidth = 2;
    first.dissolveHeight = 2;
    // One value for each cell of the 2 by 2 dissolve grid. The mask below likewise needs 2 * 1
    // values.
    first.dissolvePattern = {1, 2, 3, 4};
    first.transitionType = 5;
    AddScriptLine(first.startScript, 99, "", "a=1");
    AddScriptLine(first.exitScript, 99, "", "a=2");
    CPageObject& object = project.AddObject(kKindBitmap, "pic", {0, 0, 8, 4});
    object.pictures[0] = SolidPicture(8, 4, 0x112233, EPictureStorage::Jpeg);
    object.pictures[1] = SolidPicture(8, 4, 0x445566, EPictureStorage::Raw);
    AddScriptLine(object.scripts[kScriptMain], 12, "Two");
    project.AddPage("Two").backgroundColour = 0x0000FF;
    project.AddObject(kKindText, "logo", {}, &project.MasterLayer()).text = "front";
    project.pages.windowOutline = {{0, 0}, {10, 0}, {5, 5}};
    project.pages.hasMask = true;
    project.pages.maskWidth = 2;
    project.pages.maskHeight = 1;
    project.pages.mask = {0, 255};
    project.Embed(1, "click.wav", {'R', 'I', 'F', 'F'});
    project.Embed(12, "readme.txt", {'h', 'i'});

    CLoadOptions keep;
    // Corrections would alter settings before they are written again, and a decoded JPEG does not
    // encode back to the same bytes. The stored picture data is therefore kept and reused.
    keep.applyCorrections = false;
    keep.keepStoredPictures = true;
    for (int version = 1; version <= 30; ++version) {
        for (bool packed : {false, true}) {
            // The packed layer exists from version 13 on, so versions 1 to 12 run once and 13 to
            // 30 twice, 48 round trips in all.
            if (packed && version < 13)
                continue;
            CWriteOptions options;
            options.version = version;
            options.packed = packed;
            std::string error;
            const std::vector<uint8_t> bytes = project.Build(options, &error);
            ASSERT_FALSE(bytes.empty()) << error;
            CProjectLoadResult r = LoadProject(bytes, keep);
            ASSERT_TRUE(r.ok) << "version " << version << ": " << r.error;
            EXPECT_EQ(r.packed, packed);
            const std::vector<uint8_t> again = WriteProject(r.settings, *r.pageManager, options).bytes;
            // Comparing whole files covers the stored fields without naming them. What a version
            // cannot hold is absent from both sides, so the counts below are checked separately.
            EXPECT_EQ(again, bytes) << "version " << version << (packed ? " packed" : "");
            EXPECT_EQ(r.pageManager->pages.size(), 2u);
            EXPECT_EQ(r.pageManager->embeddedFiles.items.size(), version >= 7 ? 2u : 0u);
        }
    }
}
