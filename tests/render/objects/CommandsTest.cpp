/*
 * Runs short scripts through the script runner and checks what the registered render commands do
 * to two in-memory pages; background pictures are also loaded by direct calls. The fixture
 * registers the commands before each of its tests, with a compositor and a callback that records
 * delete requests. A test then runs its text and reads the outcome from the page objects, from
 * script variables, or from the repaints and messages that the host collected. Objects and
 * variables pile up within one test, so the order of script lines matters.
 */
#include "render/objects/RenderCommands.h"

#include "platform/files/HostFileSystem.h"
#include "render/objects/TextObject.h"
#include "render/page/Compositor.h"

#include "writer/ProjectWriter.h"

#include "RenderScriptHost.h"
#include "support/DrawingCompositor.h"
#include "support/JpegHeader.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qlx {
namespace {

// Both pointers are borrowed: the page goes on owning the object, so a request is usable only
// while that object exists.
struct SDeleteRequest {
    CPage* page;
    CPageObject* object;
};

// Member order matters here: the runner is built from references to the host and evaluator, so
// both must come first. The two page references point into the host's page manager and have to
// stay valid while further pages are added.
class RenderCommands : public ::testing::Test {
protected:
    test::CRenderScriptHost host;
    CEvaluator evaluator;
    CScriptRunner runner{host, evaluator};
    CDrawingCompositor compositor;
    std::vector<SDeleteRequest> deletes;
    CPage& page = host.pages.AddPage("Main");
    CPage& other = host.pages.AddPage("Other");

    void SetUp() override
    {
        SRenderCommandServices services;
        services.compositor = &compositor;
        // Only the addresses are recorded and nothing is removed, which lets a test see that the
        // object outlives the script.
        services.postDeleteObject = [this](CPage& p, CPageObject& o) { deletes.push_back({&p, &o}); };
        RegisterCommands(runner, services);
    }
    bool Run(std::string_view text)
    {
        CScript script;
        CScriptParser::Compile(script, text, false, nullptr);
        return runner.RunScript(script);
    }
    std::string Text(const char* name)
    {
        std::string t;
        evaluator.GetText(name, t);
        return t;
    }
    double Number(const char* name)
    {
        double v = 0;
        evaluator.GetNumber(name, v);
        return v;
    }
};

// All cases add to the same page, so a case's position in the table is also its object's index.
// The checks after the loop rely on that, and the second circle is named Circle1 only because the
// first case already took Circle.
TEST_F(RenderCommands, CreateCommandsMakeTheirKindsWithDefaultsAndFields)
{
    struct SCase {
        const char* line;
        int kind;
        // Sizes are added to the position and negative ones are normalised: x 10 with width -30
        // gives left -20 and right 10. Lines include their end point, so 5 plus 10 ends at 16.
        SRect rect;
        // Channels are clamped to 0..255: 300, -5, 7 becomes 255, 0, 7.
        TColor colour1;
        const char* name;
    } cases[] = {
        {"CreateCircle(\"\", \"n$\")", kKindCircle, {0, 0, 50, 50}, MakeColor(255, 0, 0), "Circle"},
        {"CreateCircle(\"Circle\", \"n$, 10, 20, -30, 40, 300, -5, 7\")", kKindCircle, {-20, 20, 10, 60}, MakeColor(255, 0, 7), "Circle1"},
        {"CreateRectangle(\"Box\", \"n$, 1, 2, 3, -4, 0, 128, 0\")", kKindRectangle, {1, -2, 4, 2}, MakeColor(0, 128, 0), "Box"},
        {"CreateLine(\"\", \"n$, 5, 5, 10, 10\")", kKindLine, {5, 5, 16, 16}, MakeColor(255, 0, 0), "Line"},
        {"CreateLineAB(\"Up\", \"n$, 50, 10, 10, 40\")", kKindLine, {10, 10, 51, 41}, MakeColor(255, 0, 0), "Up"},
        {"CreateHotSpot(\"\", \"n$, 3, 4\")", kKindHotSpot, {3, 4, 53, 54}, 0xFFFFFF, "HotSpot"},
        {"CreateTextButton(\"\", \"n$, 1, 2\")", kKindTextButton, {1, 2, 81, 27}, 0xC0C0C0, "TextBTN"},
        {"CreateParagraph(\"\", \"n$, 0, 0, 100, -50\")", kKindParagraph, {0, -50, 100, 0}, 0, "Paragraph"},
        {"CreateScript(\"\", \"n$\")", kKindScript, {0, 0, 16, 16}, 0xFFFFFF, "Script"},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(Run(c.line)) << c.line;
        const CPageObject& o = *page.objects.back();
        EXPECT_EQ(o.kind, c.kind) << c.line;
        EXPECT_EQ(o.rect, c.rect) << c.line;
        EXPECT_EQ(o.colour1, c.colour1) << c.line;
        EXPECT_EQ(o.name, c.name) << c.line;
        EXPECT_EQ(Text("n$"), c.name) << c.line;
        // The new object is repainted when the run ends: grown by 2, then by 1.
        ASSERT_FALSE(host.invalidated.empty());
        // For the first circle, {0, 0, 50, 50}, this is {-3, -3, 53, 53}.
        EXPECT_EQ(host.invalidated.back(), o.rect.Normalized().Inflated(3, 3)) << c.line;
    }
    EXPECT_EQ(page.objectCounter, int(std::size(cases)));
    EXPECT_EQ(page.objects[4]->countValue, 1);   // the line from (50, 10) to (10, 40) rises
    EXPECT_EQ(page.objects[3]->countValue, 0);
    EXPECT_TRUE(page.objects[5]->clickable);
    EXPECT_EQ(page.objects[8]->text, "Any comments here");
}

// The text is the last field, so everything after its first comma belongs to it. A text that names
// a variable is replaced by the variable's value; other text stays as written.
TEST_F(RenderCommands, TextsAreSubstitutedAndKeepTheirCommas)
{
    evaluator.SetText("say$", "from a variable");
    ASSERT_TRUE(Run("CreateText(\"\", \"n$, 5, 6, Hello, world\")\n"
                    "CreateParagraph(\"P\", \",0,0,80,80,say$\")\n"
                    "CreateTextButton(\"\", \",0,0,,,OK\")"));
    const CPageObject& text = *page.objects[0];
    EXPECT_EQ(text.text, "Hello, world");
    EXPECT_EQ(text.colour2, MakeColor(0x80, 0, 0));
    EXPECT_FALSE(text.clickable);
    // Measuring with the same compositor and font keeps the expected size independent of the fonts
    // installed.
    const SSize size = TextNaturalSize(compositor, text.font, "Hello, world");
    EXPECT_EQ(text.rect, (SRect{5, 6, 5 + size.cx, 6 + size.cy}));
    // Without this, a measurement of zero width would satisfy the rectangle check as well.
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(page.objects[1]->text, "from a variable");
    EXPECT_EQ(page.objects[2]->text, "OK");
    EXPECT_EQ(page.objects[2]->rect, (SRect{0, 0, 80, 25}));   // empty fields take the defaults
}

TEST_F(RenderCommands, APageQualifiedNameCreatesOnThatPage)
{
    ASSERT_TRUE(Run("CreateHotSpot(\"Other::Spot\", \"\")"));
    ASSERT_EQ(other.objects.size(), 1u);
    EXPECT_EQ(other.objects[0]->name, "Spot");
    EXPECT_TRUE(page.objects.empty());
}

// A name that matches no object posts nothing and does not stop the script, hence one request from
// two lines.
TEST_F(RenderCommands, DeleteObjectIsPostedForAfterTheScript)
{
    test::Add(other, kKindRectangle, {0, 0, 5, 5}).name = "Gone";
    ASSERT_TRUE(Run("DeleteObject(\"Other::Gone\")\nDeleteObject(\"Missing\")"));
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].page, &other);
    EXPECT_EQ(deletes[0].object, other.objects[0].get());
    EXPECT_EQ(other.objects.size(), 1u);   // still there until the message arrives
}

// The value is a percentage given as an expression: v is 40, so the opacity becomes 0.4. A
// rectangle is left alone, yet the run still succeeds.
TEST_F(RenderCommands, ImageOpacityTurnsOpacityModeOnAndRepaintsAtOnce)
{
    CPageObject& pic = test::Add(page, kKindBitmap, {10, 10, 30, 30});
    pic.name = "Pic";
    CPageObject& box = test::Add(page, kKindRectangle, {0, 0, 5, 5});
    box.name = "Box";
    evaluator.SetNumber("v", 40);
    ASSERT_TRUE(Run("ImageOpacity(\"Pic\", \"v\")\nImageOpacity(\"Box\", \"10\")"));
    EXPECT_DOUBLE_EQ(pic.opacity, 0.4);
    EXPECT_TRUE(pic.opacityMode);
    EXPECT_FALSE(box.opacityMode);
    ASSERT_FALSE(host.invalidated.empty());
    // The first recorded repaint is the picture's own rectangle grown by 1.
    EXPECT_EQ(host.invalidated.front(), (SRect{9, 9, 31, 31}));
}

// Indexes are column then row, counted from 1, and a 0 when setting means the whole row or column.
// Reading needs one real cell, so a 0 or an index past the edge gives -1.
TEST_F(RenderCommands, MatrixSetFillsRowsColumnsOrAllAndMatrixGetReadsCells)
{
    CPageObject& grid = test::Add(page, kKindMatrix, {0, 0, 40, 30});
    grid.name = "Grid";
    grid.styleValue = 4;   // columns
    grid.countValue = 3;   // rows
    evaluator.SetNumber("c", 3);
    ASSERT_TRUE(Run("MatrixSet(\"Grid[0, 2]\", \"2\")\n"
                    "MatrixSet(\"Grid[c,0]\", \"1\")\n"
                    "MatrixSet(\"Grid[5, 1]\", \"3\")\n"
                    "MatrixGet(\"Grid[0, 2]\", \"a\")\n"
                    "MatrixGet(\"Grid[1, 2]\", \"b\")\n"
                    "MatrixGet(\"Grid[c, 2]\", \"d\")\n"
                    "MatrixGet(\"Grid[2, 1]\", \"e\")\n"
                    "MatrixGet(\"Grid[2, 4]\", \"f\")"));
    EXPECT_EQ(Number("a"), -1);
    EXPECT_EQ(Number("b"), 2);
    EXPECT_EQ(Number("d"), 1);   // the column set after the row
    EXPECT_EQ(Number("e"), 0);   // untouched: column 5 is outside the grid
    EXPECT_EQ(Number("f"), -1);
    // Cells are stored row by row, four to a row. Column 3 of row 2 is index 4 + 2 = 6 and holds
    // 1, because the column was filled after the row.
    const std::vector<uint8_t> expected = {0, 0, 1, 0, 2, 2, 1, 2, 0, 0, 1, 0};
    EXPECT_EQ(grid.matrixCells, expected);
}

TEST_F(RenderCommands, PageBackgroundLoadsFromABitmapFileOrShowsTheLoadError)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("qlx-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> bmp = test::Bmp24(test::Solid(4, 3, 0x00FF00));
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the script loads them.
    std::ofstream(folder / "back.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    // The bytes are those of back.bmp, so only the file name differs between the load that works
    // and the one that fails.
    std::ofstream(folder / "back.jpeg", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    CHostFileSystem files(folder.string());
    SRenderCommandServices services;
    services.files = &files;
    // The registration in SetUp had no file system, so the commands are registered again with one.
    // The services hold just its address, so it must outlive the runs below.
    RegisterCommands(runner, services);

    ASSERT_TRUE(Run("SetProjectParam(\"PAGEBG\", \"IMAGE=C:\\back.bmp\")"));
    EXPECT_TRUE(page.hasPicture);
    EXPECT_EQ(page.picture.width, 4);
    EXPECT_EQ(test::PixelOf(page.picture, 3, 2), 0x00FF00u);
    EXPECT_TRUE(host.messages.empty());

    // Only the last four characters choose the decoder: ".jpeg" is none of them.
    ASSERT_TRUE(Run("SetProjectParam(\"PAGEBG\", \"IMAGE=C:\\back.jpeg\")"));
    // A failed load also takes away the picture set by the earlier command.
    EXPECT_FALSE(page.hasPicture);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Image Load Error"});
    std::filesystem::remove_all(folder);
}

// A picture larger than the page in either direction is stretched to the page size without keeping
// its proportions: 30 x 10 becomes 20 x 20. Tiling is switched off only when both sides are
// larger, and 8 x 8 is kept as it is.
TEST(PageBackground, LargePicturesAreFittedToThePage)
{
    struct SCase {
        int w, h;
        SSize expected;
        bool tiled;
    } cases[] = {{30, 10, {20, 20}, true}, {10, 30, {20, 20}, true}, {30, 30, {20, 20}, false}, {8, 8, {8, 8}, true}};
    for (const SCase& c : cases) {
        CPage page;
        page.pageWidth = page.pageHeight = 20;
        page.tilePicture = true;
        // Any non-null pointer will do as a cache, since the test only asks whether it is dropped.
        page.displayCache = std::make_shared<int>(1);
        // The mixed-case ending shows that the extension is matched without regard to case.
        ASSERT_TRUE(SetPageBackgroundFromFile(page, "x.Bmp", test::Bmp24(test::Solid(c.w, c.h, 0xFF)))) << c.w;
        EXPECT_EQ((SSize{page.picture.width, page.picture.height}), c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(page.tilePicture, c.tiled) << c.w << "x" << c.h;
        EXPECT_FALSE(page.displayCache) << "the cached background is rebuilt";
    }
}

TEST(PageBackground, AJpegWhoseHeaderClaimsMoreThanItsBytesCanHoldIsRefused)
{
    // A few hundred bytes whose frame header says 8000 x 8000: decoding it would take 192 MB.
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(test::Solid(8, 8, 0x808080), 90, jpeg));
    ASSERT_LT(jpeg.size(), 1000u);
    ASSERT_TRUE(test::SetJpegFrameSize(jpeg, 8000, 8000));
    CPage page;
    page.pageWidth = page.pageHeight = 20;
    EXPECT_FALSE(SetPageBackgroundFromFile(page, "claims.jpg", jpeg));
    EXPECT_FALSE(page.hasPicture);
    // A refused file must leave no pixel buffer behind, not just a cleared flag.
    EXPECT_TRUE(page.picture.rgb.empty());
    // The same picture with its own header is a background.
    jpeg.clear();
    // The earlier bytes carry the altered header, so the picture is encoded afresh.
    ASSERT_TRUE(EncodeJpeg(test::Solid(8, 8, 0x808080), 90, jpeg));
    EXPECT_TRUE(SetPageBackgroundFromFile(page, "small.jpg", jpeg));
    EXPECT_EQ((SSize{page.picture.width, page.picture.height}), (SSize{8, 8}));
}

} // namespace
} // namespace qlx
