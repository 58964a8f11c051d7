// List boxes through the script commands, with headless list views: the ways items are added, list
// files, deleting, selecting and reading back, sorting, moving, the list options, dropped files,
// the window's life and the list's picture in a headless screenshot.

#include "support/FormsFixture.h"

#include "platform/files/HostFileSystem.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace qlx::test {
namespace {

// Drives a list box with script commands and checks the rows, selection and options that reach its
// headless view. The constructor adds the list to the page, registers the commands and opens the
// window, and Command then builds each script call. Items live in the list's model and the view
// shows rows made from them, so the two can differ in order and the model outlives the window.
// Some tests fill the model directly or play the user through the view, where a command cannot do
// it. List files are written to a scratch folder that the destructor removes.
class ListBoxTest : public FormsFixture {
protected:
    // The order of these members matters: Scratch() assigns folder while files is being built, and
    // lists takes the address of files.
    std::filesystem::path folder;
    CHostFileSystem files{Scratch().string()};
    CListBoxController lists{ListServices(&files)};
    CPageObject& list;

    // The reference is bound here because the list object is made by Add, and the page has to hold
    // it before its window is created.
    ListBoxTest() : list(Add(kKindListBox, "List", {10, 10, 210, 110}))
    {
        lists.RegisterCommands(runner);
        lists.CreateWindow(list);
    }
    ~ListBoxTest() override
    {
        // With an error code, remove_all reports a failure instead of throwing out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The process id and the test's name make the folder distinct, so tests running in parallel
    // processes do not share files.
    std::filesystem::path Scratch()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("qlx-forms-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        return folder;
    }
    // A file in the scratch folder; returns its Windows path.
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = folder / name;
        // Binary mode keeps line ends and zero bytes as given. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before a command reads the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return files.ToWindows(path.string()).value_or("");
    }
    // Valid only while the list has a window. After DestroyWindows the pointer is null, and after
    // a new CreateWindow this returns the new view.
    CHeadlessListView& View() { return *static_cast<CHeadlessListView*>(ListBoxOf(list).Window()); }
    // Reads the titles in the order shown, which after a shuffle of the rows is not the order of
    // the items.
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (const SListViewRow& row : View().Rows())
            titles.push_back(row.title);
        return titles;
    }
    // Builds a call such as ListBoxDeleteItem("List","2"). The argument is not escaped, so it must
    // not contain a double quote.
    void Command(std::string_view name, std::string_view second)
    {
        Run(std::string(name) + "(\"List\",\"" + std::string(second) + "\")");
    }
    void AddAll(std::initializer_list<const char*> titles)
    {
        for (const char* title : titles)
            Command("ListBoxAddItem", std::string("STRING:") + title);
    }
};

TEST_F(ListBoxTest, ItemsComeFromTextsVariablesAndArrays)
{
    evaluator.SetText("title$", "Song");
    evaluator.SetText("Tag$", "Gold");
    evaluator.SetText("A$[1]", "first");
    evaluator.SetText("A$[2]", "second");
    struct SCase {
        const char* item;
        std::vector<SListViewRow> rows;
        const char* listed;   // what ListBoxGetItems returns
    };
    // Both array spellings walk A$[1] and A$[2] and stop at the missing third element. For
    // "title$,Tag$" the row shows the first variable while reading back gives "G", taken from the
    // second. A list file that cannot be found is added as plain text.
    const SCase cases[] = {
        {"Plain text", {{"1.", "Plain text", "unkn."}}, "Plain text;"},
        {"STRING:title$", {{"1.", "Song", "unkn."}}, "Song;"},
        {"A[]$", {{"1.", "first", "unkn."}, {"2.", "second", "unkn."}}, "first;second;"},
        {"A$[]", {{"1.", "first", "unkn."}, {"2.", "second", "unkn."}}, "first;second;"},
        {"title$,Tag$", {{"1.", "Song", "unkn."}}, "G;"},
        {"C:\\missing\\file.m3u", {{"1.", "C:\\missing\\file.m3u", "unkn."}}, "C:\\missing\\file.m3u;"},
    };
    for (const SCase& c : cases) {
        Command("ListBoxAddItem", "RESET");
        Command("ListBoxAddItem", c.item);
        EXPECT_EQ(View().Rows(), c.rows) << c.item;
        // The fields are the variable for the texts, the one for the row numbers, the separator
        // and the one for the count. The second is left empty here, so no row numbers are asked
        // for.
        Command("ListBoxGetItems", "out$,,;,n");
        EXPECT_EQ(Text("out$"), c.listed) << c.item;
        EXPECT_EQ(Number("n"), double(c.rows.size())) << c.item;
    }
}

TEST_F(ListBoxTest, ListFilesAddOneItemPerLine)
{
    struct SCase {
        const char* name;
        std::string bytes;
        std::vector<std::string> titles;
    };
    // Only "\r\n" ends a line, so "a\nb\n" stays one item, and empty lines add nothing. The
    // explicit length 10 keeps the embedded zero byte, where the list file's reading ends: "b" is
    // added, "c" and "d" are not. A file of 1048575 bytes is accepted and one byte more is
    // refused.
    const SCase cases[] = {
        {"songs.m3u", "#EXTM3U\r\n#EXTINF:123,Song\r\nC:\\music\\a.mp3\r\n", {"#EXTM3U", "#EXTINF:123,Song", "C:\\music\\a.mp3"}},
        {"unix.txt", "a\nb\n", {"a\nb\n"}},
        {"gaps.txt", "a\r\n\r\nb", {"a", "b"}},
        {"zero.txt", std::string("a\r\nb\0c\r\nd", 10), {"a", "b"}},
        {"almost.txt", std::string(1048575, 'x'), {std::string(1048575, 'x')}},
        {"toobig.txt", std::string(1048576, 'x'), {}},
    };
    for (const SCase& c : cases) {
        Command("ListBoxAddItem", "RESET");
        // Messages pile up in the host, so they are cleared to leave just those of this case.
        host.messages.clear();
        Command("ListBoxAddItem", WriteFile(c.name, c.bytes));
        EXPECT_EQ(Titles(), c.titles) << c.name;
        EXPECT_EQ(host.messages, c.titles.empty() ? std::vector<std::string>{"The list file is too big"}
                                                  : std::vector<std::string>{})
            << c.name;
        // Rows from a list file have an empty time, unlike the "unkn." of items added as text.
        for (const SListViewRow& row : View().Rows())
            EXPECT_EQ(row.time, "") << c.name;
    }
    // Without a "." the path is not a list file but a text.
    const std::string plain = WriteFile("noext", "a\r\nb\r\n");
    Command("ListBoxAddItem", "RESET");
    Command("ListBoxAddItem", plain);
    EXPECT_EQ(Titles(), std::vector<std::string>{plain});
}

TEST_F(ListBoxTest, DeletingRenumbersAndIgnoresMissingRows)
{
    AddAll({"a", "b", "c"});
    // Row numbers start at 1. Removing row 2 takes out "b", and "c" moves up and is numbered "2.".
    Command("ListBoxDeleteItem", "2");
    EXPECT_EQ(View().Rows(), (std::vector<SListViewRow>{{"1.", "a", "unkn."}, {"2.", "c", "unkn."}}));
    Command("ListBoxDeleteItem", "5");
    Command("ListBoxDeleteItem", "0");
    EXPECT_EQ(View().Rows().size(), 2u);
    // While 0 and numbers past the end are ignored, -1 stands for all rows.
    Command("ListBoxDeleteItem", "-1");
    EXPECT_TRUE(View().Rows().empty());
}

TEST_F(ListBoxTest, SelectionReadsBackWithRowNumbers)
{
    AddAll({"a", "b", "c"});
    Command("ListBoxSelectItem", "1");
    // Selecting a row adds to the selection and leaves row 1 selected.
    Command("ListBoxSelectItem", "3");
    EXPECT_EQ(View().Selection(), (std::vector<bool>{true, false, true}));
    Command("ListBoxGetSelectedItems", "sel$,rows$,|,count");
    // The separator follows every entry, the last one too.
    EXPECT_EQ(Text("sel$"), "a|c|");
    EXPECT_EQ(Text("rows$"), "1|3|");
    EXPECT_EQ(Number("count"), 2.0);

    Command("ListBoxGetSelectedItems", "plain,rows$,|,count");   // the first field must end in "$"
    EXPECT_EQ(Number("count"), 2.0);
    std::string untouched;
    // The command was refused before writing, so the variable does not even exist.
    EXPECT_FALSE(evaluator.GetText("plain", untouched));

    Command("ListBoxDeselectItem", "-1");
    // Sets the flags in the view without a command, which shows that the selection is read back
    // from the window.
    View().UserSelect({false, true, false});   // the user clicks row 2
    Command("ListBoxGetSelectedItems", "sel$,rows$,|,count");
    EXPECT_EQ(Text("sel$"), "b|");
    EXPECT_EQ(Number("count"), 1.0);

    Command("ListBoxGetItems", "all$,nums$,,n");   // no separator
    EXPECT_EQ(Text("all$"), "abc");
    EXPECT_EQ(Text("nums$"), "123");
}

TEST_F(ListBoxTest, SortsOrderItemsAndRandomOrderOnlyTheRows)
{
    struct SCase {
        const char* key;
        std::vector<SListItem> items;
        std::vector<std::string> titles;
    };
    // TIME is not an order by duration: "10:00" comes before "9:59", and "1:02:00" after both.
    // VALUE compares leading numbers, with "abc" counting as 0, so 9 comes before "10 x" although
    // text order would reverse them.
    const SCase cases[] = {
        {"NAME", {{"banana", "", ""}, {"Apple", "", ""}, {"cherry", "", ""}}, {"Apple", "banana", "cherry"}},
        {"TIME", {{"long", "1:02:00", ""}, {"nine", "9:59", ""}, {"ten", "10:00", ""}}, {"ten", "nine", "long"}},
        {"VALUE", {{"10 x", "", ""}, {"9", "", ""}, {"abc", "", ""}}, {"abc", "9", "10 x"}},
        {"REVERSE", {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}}, {"c", "b", "a"}},
        {"name", {{"b", "", ""}, {"a", "", ""}}, {"b", "a"}},   // keys are case-exact
    };
    for (const SCase& c : cases) {
        CListBoxOb& model = ListBoxOf(list);
        model.Clear();
        for (const SListItem& item : c.items)
            model.Append(item);
        // Items appended straight to the model need this call to appear as rows.
        model.RefreshRows();
        Command("ListBoxSortItems", c.key);
        EXPECT_EQ(Titles(), c.titles) << c.key;
    }

    // RANDOMIZE draws each row from the items not yet shown; with a draw that always takes the
    // last one the rows come out reversed, while the items keep their order.
    CListBoxController reversing({&runner, nullptr, nullptr, [](uint32_t bound) { return bound - 1; }, {}});
    // Registering again on the same runner puts this controller's commands in place of the earlier
    // ones, so the fixed draw is used below.
    reversing.RegisterCommands(runner);
    Command("ListBoxAddItem", "RESET");
    AddAll({"a", "b", "c"});
    // With three items the draws are 2, 1 and 0, which take "c", then "b", then "a".
    Command("ListBoxSortItems", "RANDOMIZE");
    Command("ListBoxGetItems", "shown$,,;,n");
    EXPECT_EQ(Text("shown$"), "c;b;a;");
    EXPECT_EQ(ListBoxOf(list).Items().front().title, "a");
    Command("ListBoxAddItem", "RANDOMIZE");   // shuffles the items themselves
    EXPECT_EQ(ListBoxOf(list).Items().front().title, "c");
}

TEST_F(ListBoxTest, MovingNeedsExactlyOneSelectedRow)
{
    AddAll({"a", "b", "c", "d"});
    Command("ListBoxSelectItem", "1");
    // The target is the row's final position: "a" leaves row 1 and ends up third, and the
    // selection moves with it.
    Command("ListBoxMoveItem", "3");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_EQ(View().Selection(), (std::vector<bool>{false, false, true, false}));
    // Row 3 is still selected from the move, so there are now two selected rows and the next move
    // does nothing.
    Command("ListBoxSelectItem", "1");
    Command("ListBoxMoveItem", "4");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "c", "a", "d"}));
}

TEST_F(ListBoxTest, ParamsSetColumnsColoursAndDrops)
{
    evaluator.SetText("CBK_SelColor", "0,128,255");
    // A colour part may name a variable, and values above 255 wrap: 300 - 256 = 44.
    evaluator.SetNumber("Red", 300);
    Command("ListBoxParam", "NUMBERS=off");
    Command("ListBoxParam", "times= ON");
    Command("ListBoxParam", "background=Red,0,2");
    Command("ListBoxParam", "Text=CBK_SelColor");
    Command("ListBoxParam", "idtags=on");
    EXPECT_FALSE(View().ShowsNumbers());
    EXPECT_TRUE(View().ShowsTimes());
    EXPECT_EQ(View().Colours().background, MakeColor(44, 0, 2));
    EXPECT_EQ(View().Colours().text, MakeColor(0, 128, 255));

    // Dropped files become items while the list takes drops and its own setting adds them.
    const std::string host = (folder / "clip.avi").string();
    View().UserDropFiles({host});
    EXPECT_TRUE(View().Rows().empty()) << "drops are refused until drag&drop is on";
    Command("ListBoxParam", "drag&drop=on");
    View().UserDropFiles({host});
    EXPECT_TRUE(View().Rows().empty()) << "the list does not add dropped files";
    // This is the list's own setting to add dropped files. The list box is discarded and created
    // again so that it starts with the new value, and drag&drop has to be turned on again for it.
    list.kindValues[5] = 1;
    list.listBox.reset();
    lists.CreateWindow(list);
    Command("ListBoxParam", "drag&drop=on");
    // The file without an extension is skipped, and the other is listed under its Windows path
    // rather than its host path.
    View().UserDropFiles({host, (folder / "noextension").string()});
    EXPECT_EQ(Titles(), std::vector<std::string>{files.ToWindows(host).value()});
}

TEST_F(ListBoxTest, WindowComesAndGoesWithThePageAndTheListStays)
{
    AddAll({"a", "b"});
    ASSERT_TRUE(list.childWindow);
    EXPECT_TRUE(View().IsVisible());
    lists.ShowWindow(list, false);
    EXPECT_FALSE(View().IsVisible());

    lists.DestroyWindows(*page);
    EXPECT_EQ(list.childWindow, nullptr);
    EXPECT_EQ(ListBoxOf(list).Window(), nullptr);
    // The item goes into the model, and the window created below is filled from there.
    Command("ListBoxAddItem", "STRING:c");   // commands work without a window
    // A hidden object still gets its window, which just does not show.
    list.hidden = true;
    lists.CreateWindows(*page);
    EXPECT_FALSE(View().IsVisible());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "b", "c"}));

    // Moved with more rows than fit: the window is wider by the scroll bar and 2 pixels.
    for (int i = 0; i < 20; ++i)
        Command("ListBoxAddItem", "STRING:more");
    list.rect = list.rect.Offset(5, 0);
    lists.MoveWindow(list);
    // Moving by 5 turns 10..210 into 15..215, and the scroll bar's width and 2 are then added on
    // the right.
    EXPECT_EQ(View().Rect(), (SRect{15, 10, 215 + View().VerticalScrollBarWidth() + 2, 110}));
}

TEST_F(ListBoxTest, HeadlessScreenshotShowsTheList)
{
    AddAll({"a", "b", "c"});
    Command("ListBoxParam", "background=0,0,255");
    Command("ListBoxSelectItem", "2");
    const int row = View().RowHeight();
    const QImage frame = Paint();
    EXPECT_EQ(PixelAt(frame, 100, 10 + row / 2), MakeColor(0, 0, 255)) << "row 1 on the list background";
    EXPECT_EQ(PixelAt(frame, 100, 10 + row + row / 2), View().Colours().selection) << "row 2 selected";
    // Makes sure the sample point below the three rows still lies inside the list, whose bottom is
    // 110.
    ASSERT_LT(10 + 3 * row + row / 2, 110);
    EXPECT_EQ(PixelAt(frame, 100, 10 + 3 * row + row / 2), MakeColor(0, 0, 255)) << "below the rows";

    // The page holds the list's picture, so a change repaints the list's place on the page.
    loop.HandleDue();
    // The pending work was handled just before, so the invalid region found next comes from this
    // sort.
    Command("ListBoxSortItems", "REVERSE");
    EXPECT_TRUE(loop.InvalidRegion().Intersects(View().Rect()));

    lists.ShowWindow(list, false);
    EXPECT_EQ(PixelAt(Paint(), 100, 10 + row / 2), 0xFFFFFFu) << "a hidden window shows nothing";
}

} // namespace
} // namespace qlx::test
