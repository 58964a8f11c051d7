// The evaluator's window, object and machine functions as the played window answers them: a
// project whose answers are known asks every one of them.

#include "support/HeadlessRun.h"

#include <QFile>

#include <string>

namespace qlx::e2e {
namespace {

class WindowQueriesTest : public HeadlessTest {};

// MemTotal of this machine in megabytes.
std::string TotalMemoryMegabytes()
{
    QFile file("/proc/meminfo");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("MemTotal:"))
            return std::to_string(line.mid(9).trimmed().split(' ').front().toULongLong() >> 10);
    return {};
}

TEST_F(WindowQueriesTest, EveryQueryAnswersWhatThePlayedWindowShows)
{
    CProjectBuilder project;
    project.settings.pageWidth = 320;
    project.settings.pageHeight = 240;
    // An 80 x 50 picture in a 60 x 40 frame, panned by (-7, -3), at opacity 0.25.
    CPageObject& pic = project.AddObject(kKindBitmap, "Pic", {10, 20, 70, 60});
    pic.pictures[0] = SolidPicture(80, 50, 0x0000FF);
    pic.fitToFrame = false;
    pic.pictureOrigin = {-7, -3};
    pic.opacity = 0.25;
    // A fitted picture shows its 40 x 30 display picture.
    CPageObject& fit = project.AddObject(kKindBitmap, "Fit", {100, 20, 140, 50});
    fit.pictures[0] = SolidPicture(80, 50, 0x00FF00);
    fit.pictures[1] = SolidPicture(40, 30, 0x00FF00);
    fit.styleValue = 1;
    project.AddObject(kKindRectangle, "Gone", {0, 0, 5, 5}).hiddenAtStart = true;
    project.AddObject(kKindListBox, "List", {150, 20, 300, 80});
    std::string fill;
    for (int i = 0; i < 20; ++i)
        fill += "ListBoxAddItem(\"List\",\"STRING:row\")\n";
    SetScript(project.Page().startScript, fill);

    struct SQuery {
        const char* call;
        const char* answer;
    };
    // Asked on key A with the pointer at (211, 203) and no button held.
    const SQuery queries[] = {
        {"mousex()", "211"}, {"mousey()", "203"},
        {"mouselbutton()", "0"}, {"mouserbutton()", "0"}, {"mousembutton()", "0"},
        // --scale 2: the window is twice the page, centred on the 1024 x 768 screen.
        {"pubwidth()", "640"}, {"pubheight()", "480"}, {"pubx()", "192"}, {"puby()", "144"},
        {"clientwidth()", "320"}, {"clientheight()", "240"},
        {"screenwidth()", "1024"}, {"screenheight()", "768"},
        {"workareawidth()", "1024"}, {"workareaheight()", "728"},   // a 40-pixel panel
        {"screencolors()", "24"}, {"usingwinnt()", "1"},
        {"ismaximized()", "0"}, {"isminimized()", "0"},
        {"isvisible(Pic)", "1"}, {"isvisible(Gone)", "0"},
        {"objectx(Pic)", "10"}, {"objecty(Pic)", "20"}, {"objectwidth(Pic)", "60"}, {"objectheight(Pic)", "40"},
        {"imagewidth(Pic)", "80"}, {"imageheight(Pic)", "50"},
        {"imagescrollx(Pic)", "-7"}, {"imagescrolly(Pic)", "-3"},
        {"imagewidth(Fit)", "40"}, {"imageheight(Fit)", "30"},
        {"getimageopacity(Pic)", "25"},
        {"scrollbarsize(List)", "16"}, {"scrollbarsize(Pic)", "0"},
    };
    std::string script = "who$ = currentobject()\nmemory$ = getmemory()\nversion$ = winver()\ncpu$ = proctype()\n"
                         "clock = procfreq()\n";
    for (size_t i = 0; i < std::size(queries); ++i)
        script += "q" + std::to_string(i) + " = " + queries[i].call + "\n";
    AddKeyScript(project, "A", script);
    // Held buttons and the window's states, each on a key of its own.
    const std::pair<const char*, const char*> keys[] = {
        {"L", "left = mouselbutton()"},
        {"R", "right = mouserbutton()"},
        {"M", "Maximize()\nmaximized = ismaximized()"},
        {"N", "Minimize()\nminimized = isminimized()\nstillMaximized = ismaximized()"},
    };
    for (auto [key, text] : keys)
        AddKeyScript(project, key, text);

    SRunResult r = Run(project,
                       "move 211 203\nkey A\n"
                       "down 211 203\nkey L\nup 211 203\n"
                       "rdown 211 203\nkey R\nrup 211 203\n"
                       "key M\nkey N\n",
                       {"--scale", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t i = 0; i < std::size(queries); ++i)
        EXPECT_EQ(r.Number("q" + std::to_string(i)), queries[i].answer) << queries[i].call;
    EXPECT_EQ(r.Text("who$"), "KeyA");
    EXPECT_EQ(r.Text("version$"), "5.01.2600") << "the default of system.windows_version";
    EXPECT_NE(r.Text("cpu$"), "");
    EXPECT_GT(std::stod(r.Number("clock")), 0.0) << "the measured processor clock";
    EXPECT_EQ(r.Number("left"), "1");
    EXPECT_EQ(r.Number("right"), "1");
    EXPECT_EQ(r.Number("maximized"), "1");
    EXPECT_EQ(r.Number("minimized"), "1");
    EXPECT_EQ(r.Number("stillMaximized"), "0");

    // The machine's memory: all of it first, then what is available, which is less.
    const std::string memory = r.Text("memory$");
    const size_t slash = memory.find('/');
    ASSERT_NE(slash, std::string::npos) << memory;
    EXPECT_EQ(memory.substr(0, slash), TotalMemoryMegabytes());
    const unsigned long long available = std::stoull(memory.substr(slash + 1));
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, std::stoull(memory.substr(0, slash)));
}

} // namespace
} // namespace qlx::e2e
