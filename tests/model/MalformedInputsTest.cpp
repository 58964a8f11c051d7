// Damaged, truncated and hostile projects: each must fail (or go on, where the format says so) with
// its message, without a crash, a hang or an allocation the data cannot justify. Inputs found by
// fuzzing are kept as files in malformed/ and loaded here too.

#include "model/ArchiveBlocks.h"
#include "model/Project.h"
#include "writer/ProjectBuilder.h"
#include "writer/ProjectWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace qlx;

namespace {

constexpr int32_t kSentinel = 0x5EED1234;

void PutInt(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Offset just behind the first occurrence of the sentinel int.
size_t After(const std::vector<uint8_t>& bytes, int32_t sentinel = kSentinel)
{
    uint8_t needle[4];
    std::memcpy(needle, &sentinel, 4);
    auto at = std::search(bytes.begin(), bytes.end(), needle, needle + 4);
    EXPECT_NE(at, bytes.end());
    return size_t(at - bytes.begin()) + 4;
}

// A small project that touches most records: two pages, a picture, scripts, objects, a mask and
// embedded files.
CProjectBuilder SmallProject()
{
    CProjectBuilder project;
    project.settings.title = "Small";
    CPage& page = project.Page(0);
    page.hasPicture = true;
    page.picture = SolidPicture(4, 4, 0x808080, EPictureStorage::Zlib);
    AddScriptLine(page.startScript, 99, "", "x=1");
    CPageObject& button = project.AddObject(kKindTextButton, "Go", {10, 10, 90, 35});
    button.text = "Go";
    button.pictures[0] = SolidPicture(2, 2, 0x00FF00, EPictureStorage::Raw);
    AddScriptLine(button.scripts[kScriptMain], 12, "Two");
    project.AddObject(kKindPolygon, "poly", {}).vertices = {{0, 0}, {5, 5}, {0, 5}};
    project.AddPage("Two");
    project.pages.hasMask = true;
    project.pages.maskWidth = 2;
    project.pages.maskHeight = 2;
    project.pages.mask = {0, 1, 2, 3};
    project.Embed(1, "a.wav", {1, 2, 3});
    project.Embed(12, "b.txt", {4, 5});
    return project;
}

struct Damage {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    bool ok;                      // the load goes on after the message
    std::vector<std::string> messages;
};

std::vector<uint8_t> WithSentinel(const std::function<void(CProjectBuilder&)>& set, size_t offset, uint32_t value)
{
    CProjectBuilder project = SmallProject();
    set(project);
    std::vector<uint8_t> bytes = project.Build();
    PutInt(bytes, After(bytes) + offset, value);
    return bytes;
}

const std::string kEnd(kMsgEndOfData);

} // namespace

TEST(MalformedInputs, EveryTruncationFailsCleanly)
{
    for (int version : {1, 3, 7, 11, 13, 22, 30}) {
        CWriteOptions options;
        options.version = version;
        options.packed = version == 13;
        const std::vector<uint8_t> bytes = SmallProject().Build(options);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(LoadProject(bytes).ok);
        for (size_t length = 0; length < bytes.size(); ++length) {
            CProjectLoadResult r = LoadProject(std::span(bytes.data(), length));
            ASSERT_FALSE(r.ok) << "version " << version << " cut at " << length;
            EXPECT_EQ(r.pageManager, nullptr);
            EXPECT_FALSE(r.error.empty());
            // Past the magic every failure is shown; a cut packed layer fails to expand.
            if (!r.silentFailure && r.messages.back() != kMsgSecureLayer) {
                EXPECT_EQ(r.messages.back(), kEnd) << "version " << version << " cut at " << length;
            }
        }
    }
}

TEST(MalformedInputs, NamedDamage)
{
    auto small = [] { return SmallProject().Build(); };
    const Damage cases[] = {
        {"huge page count", [] {
             CProjectBuilder p = SmallProject();
             p.settings.title = "TITLE!";
             std::vector<uint8_t> b = p.Build();
             const std::string title = "TITLE!";
             const size_t at = size_t(std::search(b.begin(), b.end(), title.begin(), title.end()) - b.begin());
             PutInt(b, at + title.size() + 17, 0x7FFFFFFF);
             return b;
         }, false, {kEnd}},
        {"huge object count", [] { return WithSentinel([](CProjectBuilder& p) { p.Page(0).pageValue5 = kSentinel; }, 0, 0x7FFFFFFF); }, false, {kEnd}},
        {"negative object count reads no objects", [] { return WithSentinel([](CProjectBuilder& p) { p.Page(0).pageValue5 = kSentinel; p.Page(0).objects.clear(); }, 0, 0xFFFFFFF0); }, true, {}},
        {"huge script line count", [] { return WithSentinel([](CProjectBuilder& p) { p.Page(0).transitionDuration = kSentinel; }, 0, 0x10000000); }, false, {kEnd}},
        {"huge vertex count", [] {
             return WithSentinel([](CProjectBuilder& p) {
                 CPageObject& o = p.AddObject(kKindPolygon, "v", {});
                 o.linked = true;
                 o.pressAction2 = kSentinel;
             }, 8, 0x20000000);
         }, false, {kEnd}},
        {"huge mask size", [] { return WithSentinel([](CProjectBuilder& p) { p.pages.maskHeight = kSentinel; }, 0, 0xFFFFFFFF); }, false, {kEnd}},
        {"huge embedded count", [] {
             return WithSentinel([](CProjectBuilder& p) { p.pages.mask = {0x34, 0x12, 0xED, 0x5E}; }, 20, 0x40000000);
         }, false, {kEnd}},
        {"huge GIF size", [] {
             return WithSentinel([](CProjectBuilder& p) {
                 CPageObject& o = p.AddObject(kKindAnimatedGif, "gif", {});
                 o.timerId = kSentinel;
                 o.gifData = {'G', 'I', 'F'};
             }, 0, 0x7FFFFFF0);
         }, false, {kEnd}},
        {"huge title length", [] {
             CProjectBuilder p = SmallProject();
             p.settings.title = "TITLE!";
             std::vector<uint8_t> b = p.Build();
             const std::string title = "TITLE!";
             const size_t at = size_t(std::search(b.begin(), b.end(), title.begin(), title.end()) - b.begin());
             b[at - 1] = 0xFF;
             b[at] = 0xFF;
             b[at + 1] = 0xFF;
             PutInt(b, at + 2, 0xFFFFFFF0);
             return b;
         }, false, {kEnd}},
        {"zlib page picture that does not expand", [] {
             std::vector<uint8_t> b = SmallProject().Build();
             const size_t data = After(b, int32_t(kZlibPictureMarker)) + 4;
             b[data + 4] ^= 0x55;
             b[data + 5] ^= 0x55;
             return b;
         }, true, {"Uncompress failed"}},
        {"page picture over the limit", [] {
             CProjectBuilder p = SmallProject();
             p.Page(0).picture.storage = EPictureStorage::Plain;
             p.Page(0).sameBackgroundAsFirstPage = true;
             p.Page(0).pageValue2 = kSentinel;   // then pointer shape, two flags, width, height
             std::vector<uint8_t> b = p.Build();
             const size_t at = After(b) + 12;
             PutInt(b, at, 5000);
             PutInt(b, at + 4, 5001);
             return b;
         }, false, {"ERROR 0: This file cannot be loaded!"}},
        {"object picture stream over the limit", [] {
             CProjectBuilder p = SmallProject();
             CPageObject& o = p.AddObject(kKindBitmap, "big", {});
             o.pictures[0] = SolidPicture(2, 2, 0, EPictureStorage::Jpeg);
             o.colour3 = uint32_t(kSentinel);   // then has-picture, marker, width, height, method
             std::vector<uint8_t> b = p.Build();
             PutInt(b, After(b) + 20, 75000001);
             return b;
         }, false, {"This file is corrupted"}},
        {"unknown image method", [] {
             CProjectBuilder p = SmallProject();
             CPageObject& o = p.AddObject(kKindBitmap, "m", {});
             o.pictures[0] = SolidPicture(2, 2, 0, EPictureStorage::Raw);
             o.colour3 = uint32_t(kSentinel);
             std::vector<uint8_t> b = p.Build();
             PutInt(b, After(b) + 16, 7);
             return b;
         }, false, {"Error 1001: Corrupted file"}},
        {"packed layer that is not zlib", [] {
             CWriteOptions o;
             o.packed = true;
             std::vector<uint8_t> b = SmallProject().Build(o);
             for (size_t i = 24; i < b.size(); i += 7)
                 b[i] ^= 0xA5;
             return b;
         }, false, {std::string(kMsgSecureLayer)}},
        {"packed layer claiming 2 GB", [] {
             CWriteOptions o;
             o.packed = true;
             std::vector<uint8_t> b = SmallProject().Build(o);
             PutInt(b, 16, 0x7FFFFFFF);
             return b;
         }, false, {std::string(kMsgSecureLayer)}},
        {"packed layer of negative size", [] {
             CWriteOptions o;
             o.packed = true;
             std::vector<uint8_t> b = SmallProject().Build(o);
             PutInt(b, 16, 0xFFFFFFFF);
             return b;
         }, false, {std::string(kMsgSecureLayer)}},
        {"packed layers nested without end", [] {
             // Each layer stores the next one unpacked; real projects nest once.
             std::vector<uint8_t> b = SmallProject().Build();
             for (int i = 0; i < 6; ++i)
                 b = StoredOuterLayer(b);
             return b;
         }, false, {std::string(kMsgSecureLayer)}},
        {"the small project itself", small, true, {}},
    };
    for (const Damage& c : cases) {
        const std::vector<uint8_t> bytes = c.make();
        CProjectLoadResult r = LoadProject(bytes);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.messages, c.messages) << c.name;
        EXPECT_EQ(r.pageManager != nullptr, c.ok) << c.name;
    }
}

TEST(MalformedInputs, FilesFoundByFuzzing)
{
    // Each kept file with the messages its load must fail with; a file added to the folder needs
    // its row here.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"packed-garbage.qxd", {std::string(kMsgSecureLayer)}},   // a packed layer of bytes that are no zlib
        {"title-4gb.qxd", {kEnd}},                                 // a title claiming 4 GB
    };
    const std::filesystem::path folder = std::filesystem::path(QLX_MALFORMED_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        seen.insert(name);
        const auto row = expected.find(name);
        ASSERT_NE(row, expected.end()) << "a file without its expected messages";
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        CProjectLoadResult r = LoadProject(bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.pageManager, nullptr);
        EXPECT_EQ(r.messages, row->second);
        EXPECT_EQ(r.error, row->second.back());
    }
    EXPECT_EQ(seen.size(), expected.size()) << "every file of the table is in the folder";
}

namespace {

// Every stored form of a picture: page pictures plain, raw, zlib and JPEG; object pictures plain,
// by each method, and the fourth picture.
CProjectBuilder ProjectOfEveryPictureForm()
{
    CProjectBuilder project;
    const EPictureStorage forms[] = {EPictureStorage::Plain, EPictureStorage::Raw, EPictureStorage::Zlib,
                                     EPictureStorage::Jpeg};
    for (size_t i = 0; i < std::size(forms); ++i) {
        CPage& page = i == 0 ? project.Page(0) : project.AddPage("P" + std::to_string(i));
        page.hasPicture = true;
        page.picture = SolidPicture(8, 8, 0x204080 * uint32_t(i + 1), forms[i]);
    }
    CPageObject& bitmap = project.AddObject(kKindBitmap, "Pictures", {0, 0, 8, 8});
    for (int i = 0; i < 4; ++i)
        bitmap.pictures[i] = SolidPicture(8, 8, 0x102030 * uint32_t(i + 1), forms[3 - i]);
    // An old Video record keeps a mask as picture 3 that the load expands.
    CPageObject& video = project.AddObject(kKindVideo, "Video", {0, 0, 4, 4});
    video.pictures[2] = SolidPicture(4, 4, 0x00FF00, EPictureStorage::Zlib);
    return project;
}

CLoadOptions CheckingPicturesOnly()
{
    CLoadOptions options;
    options.buildPictures = false;
    return options;
}

// The load result apart from the reports of picture streams that do not decode, which only a load
// that decodes them can give.
std::string Verdict(const CProjectLoadResult& r)
{
    std::string text = (r.ok ? "loads" : "fails: " + r.error) + ", version " + std::to_string(r.version) +
                       (r.silentFailure ? ", silent" : "") +
                       (r.truncatedAt ? ", cut at " + std::to_string(*r.truncatedAt) : "") + ", messages";
    for (const std::string& message : r.messages)
        if (message != kMsgUncompress)
            text += " | " + message;
    return text;
}

} // namespace

// Checking each picture's record and stream without making its pixels decides every load as the
// player's own load does: the same success or failure, with the same message, for every single
// byte changed and every cut of a project that holds every picture form.
TEST(MalformedInputs, CheckingPicturesDecidesEveryLoadAsBuildingThem)
{
    for (int version : {30, 22}) {
        CWriteOptions write;
        write.version = version;
        const std::vector<uint8_t> bytes = ProjectOfEveryPictureForm().Build(write);
        ASSERT_FALSE(bytes.empty());
        int failed = 0, undecoded = 0;
        auto compare = [&](std::span<const uint8_t> damaged, const std::string& what) {
            const CProjectLoadResult built = LoadProject(damaged);
            EXPECT_EQ(Verdict(LoadProject(damaged, CheckingPicturesOnly())), Verdict(built))
                << "version " << version << ", " << what;
            failed += !built.ok;
            undecoded += built.ok && std::count(built.messages.begin(), built.messages.end(), kMsgUncompress) > 0;
        };
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x01)}) {
                std::vector<uint8_t> damaged = bytes;
                damaged[at] ^= flip;
                compare(damaged, "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
            }
        }
        // Both kinds of damage are among them: records that stop the load, and streams that only
        // leave their picture empty.
        EXPECT_GT(failed, 0);
        EXPECT_GT(undecoded, 0);
        for (size_t length = 0; length < bytes.size(); ++length)
            compare(std::span(bytes.data(), length), "cut at " + std::to_string(length));
    }
}

TEST(MalformedInputs, CheckedPicturesStayEmptyAndStreamsThatDoNotDecodeGoUnreported)
{
    const std::vector<uint8_t> bytes = ProjectOfEveryPictureForm().Build();
    const CProjectLoadResult checked = LoadProject(bytes, CheckingPicturesOnly());
    ASSERT_TRUE(checked.ok) << checked.error;
    for (const auto& page : checked.pageManager->pages) {
        EXPECT_TRUE(page->picture.Empty()) << page->name;
        for (const auto& object : page->objects)
            for (const CPicture& picture : object->pictures)
                EXPECT_TRUE(picture.Empty()) << object->name;
    }
    EXPECT_EQ(checked.pageManager->pages[3]->picture.storage, EPictureStorage::Jpeg);

    // A zlib stream that does not expand is reported; only the player's load, which decodes it,
    // can tell.
    std::vector<uint8_t> damaged = bytes;
    const size_t stream = After(damaged, int32_t(kZlibPictureMarker)) + 4;
    damaged[stream] ^= 0x55;
    damaged[stream + 1] ^= 0x55;
    const CProjectLoadResult built = LoadProject(damaged);
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.messages, std::vector<std::string>{std::string(kMsgUncompress)});
    const CProjectLoadResult damagedChecked = LoadProject(damaged, CheckingPicturesOnly());
    ASSERT_TRUE(damagedChecked.ok);
    EXPECT_TRUE(damagedChecked.messages.empty());
}
