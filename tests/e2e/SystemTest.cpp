// The system services as projects use them: programs run and waited for, Windows programs through
// a Wine stand-in, failures in message boxes, the dialog commands answered by the events file,
// files, the song list, the clipboard, the window commands, printing into PDF files and the
// facts scripts read.

#include "support/HeadlessRun.h"

#include "model/ObjectKinds.h"
#include "platform/headless/HeadlessDialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>

namespace qlx::e2e {
namespace {

// Fixture whose tests put programs and files into the test's folder, name them to a script by
// their Windows path through Win, and run a one-page project whose start script holds the
// commands. They then check three things: the variables the run lists, the log lines with a given
// prefix, and the files left in the folder, read back through Read.
class SystemTest : public HeadlessTest {
protected:
    // The Windows form of a host path under the test's folder (drive Z: is the host root).
    std::string Win(const std::string& relative) const { return WindowsFormOf(relative); }
    // A shell script that records its arguments, one a line, into NAME.args and exits with code.
    std::string MakeProgram(const std::string& name, int code)
    {
        // The shell repeats the printf format for each argument, so a test sees how the parameters
        // were split. Every run overwrites the .args file, so Read shows the latest run only.
        const std::string path = WriteFile(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + Folder() + "/"
                                                     + name + ".args\"\nexit " + std::to_string(code) + "\n");
        // setPermissions replaces the whole set, so reading and writing are listed too: the shell
        // has to read a script in order to run it, and execute permission alone would not do.
        QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                                | QFileDevice::WriteOwner);
        return path;
    }
    // WriteFile for a name with folders in it: the parent folders are made first, and mkpath also
    // succeeds when they exist already.
    std::string Make(const std::string& relative, std::string_view text)
    {
        QDir().mkpath(QFileInfo(QString::fromStdString(Folder() + "/" + relative)).path());
        return WriteFile(relative, text);
    }
    // A file that cannot be opened reads as "<missing>", so a program that never ran is told apart
    // from one that ran without arguments.
    std::string Read(const std::string& relative) const
    {
        QFile file(QString::fromStdString(Folder() + "/" + relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }
    // Each call builds a new project, so variables do not carry over from one run to the next
    // within a test, while files in the folder do.
    SRunResult RunScript(const std::string& script, std::string_view events = "", const std::vector<std::string>& options = {})
    {
        CProjectBuilder project;
        SetScript(project.Page().startScript, script);
        return Run(project, events, options);
    }
};

TEST_F(SystemTest, RunWaitsForTheExitCodeAndPassesTheParameters)
{
    MakeProgram("tool", 7);
    // The two blanks before file.txt are deliberate: the program must get two arguments with no
    // empty one between them, while the launch line in the log keeps the parameters just as the
    // script wrote them.
    const SRunResult waited = RunScript("Run(\"" + Win("tool") + "\", \"WAIT -x  file.txt\")");
    EXPECT_EQ(waited.Number("CBK_ReturnVal"), "7");
    EXPECT_EQ(Read("tool.args"), "-x\nfile.txt\n");
    EXPECT_EQ(waited.Lines("launch "), std::vector<std::string>{"launch 1 " + EscapeForLog(Win("tool")) + " | WAIT -x  file.txt"});

    // Without WAIT the result is 0; options in the second field are still read, the first field
    // that is none goes to the program whole.
    const SRunResult plain = RunScript("Run(\"" + Win("tool") + "\", \"x,WAIT\")");
    EXPECT_EQ(plain.Number("CBK_ReturnVal"), "7");
    EXPECT_EQ(Read("tool.args"), "x,WAIT\n");
    MakeProgram("zero", 3);
    // The program exits with 3, so a 0 here shows that its code is not handed on when WAIT is
    // absent.
    EXPECT_EQ(RunScript("Run(\"" + Win("zero") + "\", \"\")\nPause(\"0\")").Number("CBK_ReturnVal"), "0");

    // An empty program does nothing and leaves the variable alone.
    const SRunResult empty = RunScript("CBK_ReturnVal = 5\nRun(\"\", \"WAIT\")");
    // The script sets 5 beforehand because 0 is also what a launch without WAIT leaves; only
    // another value can show that the variable was not touched.
    EXPECT_EQ(empty.Number("CBK_ReturnVal"), "5");
    EXPECT_TRUE(empty.Lines("launch ").empty());
}

TEST_F(SystemTest, WindowsProgramsRunThroughWine)
{
    MakeProgram("fakewine", 4);
    WriteFile("setup.exe", "MZ");
    // The blank in the folder and the capitals in the extension are part of the case: the path
    // must stay one argument, and .BAT must count as a batch file.
    Make("my dir/go.BAT", "@echo off");
    const std::vector<std::string> wine = {"--set", "system.wine=" + Folder() + "/fakewine"};

    EXPECT_EQ(RunScript("Run(\"" + Win("setup.exe") + "\", \"WAIT /S /D=x\")", "", wine).Number("CBK_ReturnVal"), "4");
    // A program is handed over by its host path, unlike the batch file below, and WAIT is taken
    // off before the rest is split.
    EXPECT_EQ(Read("fakewine.args"), Folder() + "/setup.exe\n/S\n/D=x\n");

    // Batch files run in Wine's command interpreter, by their path on Wine's drive Z:.
    RunScript("Run(\"" + Win("my dir/go.BAT") + "\", \"WAIT one\")", "", wine);
    EXPECT_EQ(Read("fakewine.args"), "cmd\n/C\n" + Win("my dir/go.BAT") + "\none\n");

    // No Wine: the box for a program nobody can run.
    const SRunResult none = RunScript("Run(\"" + Win("setup.exe") + "\", \"WAIT\")", "", {"--set", "system.wine="});
    EXPECT_EQ(none.Lines("message-box "), std::vector<std::string>{
        "message-box Error | There is no application associated with the given filename extension. -> 1"});
    // Even with WAIT the result is 0 when nothing could be started.
    EXPECT_EQ(none.Number("CBK_ReturnVal"), "0");
}

TEST_F(SystemTest, FailedLaunchesShowTheMatchingError)
{
    WriteFile("plain.txt", "not a program");
    QDir().mkpath(QString::fromStdString(Folder() + "/locked"));
    // An empty box means that the launch must show no message box at all.
    struct SCase {
        std::string script;
        std::string box;
    };
    // The first two cases differ in what is absent: only the file, in a folder that exists, or the
    // folder itself. Each has its own error text.
    const SCase cases[] = {
        {"Run(\"" + Win("missing") + "\", \"\")", "message-box Error | The system cannot find the file specified. -> 1"},
        {"Run(\"" + Win("no/such/folder/x") + "\", \"\")", "message-box Error | The system cannot find the path specified. -> 1"},
        {"RunQXD(\"" + Win("none.qxd") + "\", \"NEW_WINDOW\")", ""},   // headless: only logged
    };
    for (const SCase& c : cases) {
        const SRunResult r = RunScript(c.script);
        // An attempt is logged exactly once, whether or not it succeeds.
        EXPECT_EQ(r.Lines("launch ").size(), 1u) << c.script;
        EXPECT_EQ(r.Lines("message-box "), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.script;
    }
}

TEST_F(SystemTest, DialogCommandsTakeTheChosenAnswers)
{
    // FileString is asked before and after a file is chosen. It gives -1 while there is no choice;
    // after C:\data\a.txt it gives 1 for DATA, so case is ignored, and 0 for zzz. The variable
    // before starts at 0, so the -1 must come from the command.
    const std::string script =
        "before = 0\nFileString(\"data\", \"before\")\n"
        "OpenFile(\"Text files (*.txt)|*.txt||\", \"*.txt\")\nfirst$ = OpenFile$\n"
        "FileString(\"DATA\", \"found\")\nFileString(\"zzz\", \"notFound\")\n"
        "OpenFile(\"Text files (*.txt)|*.txt||\", \"*.txt\")\n"
        "BrowseForFolder(\"Pick\", \"\")\nColorPicker()\nFontPicker()\nFontPicker()\n";
    // The answers are used up in the order the dialogs open: two for OpenFile, then one for the
    // folder, one for the colour and two for the fonts. A bare "choose" cancels. Adding a dialog
    // to the script means adding its answer at the same place here.
    const SRunResult r = RunScript(script, "choose C:\\data\\a.txt\nchoose\nchoose C:\\music\nchoose 255,0,0\n"
                                           "choose Arial|BOLD|12|0|NONE|\nchoose Times New Roman|ITALIC|10|0|UNDERLINE|\n");
    EXPECT_EQ(r.Number("before"), "-1");
    // Listed texts have their backslashes doubled, and the C++ literal doubles them again, so four
    // here stand for one in the variable.
    EXPECT_EQ(r.Text("first$"), "C:\\\\data\\\\a.txt");
    EXPECT_EQ(r.Number("found"), "1");
    EXPECT_EQ(r.Number("notFound"), "0");
    // The second dialog was cancelled: all three texts are empty.
    EXPECT_EQ(r.Text("OpenFile$"), "");
    EXPECT_EQ(r.Text("CBK_OpenFile"), "");
    // BrowseForFolder writes the same variable as OpenFile, so this is the folder's value, put
    // there after the cancelled dialog. It has no closing backslash, whereas the folder OpenFile
    // leaves does.
    EXPECT_EQ(r.Text("CBK_OpenDir"), "C:\\\\music");
    EXPECT_EQ(r.Text("CBK_SelColor"), "255,0,0");
    // The second FontPicker replaces the first one's answer.
    EXPECT_EQ(r.Text("CBK_Font"), "Times New Roman|ITALIC|10|0|UNDERLINE|");

    // A run of its own, since the cancelled dialog above emptied these variables. A chosen path is
    // split into the name and the folder with its closing backslash.
    const SRunResult confirmed = RunScript("OpenFile(\"\", \"\")", "choose C:\\data\\a.txt\n");
    EXPECT_EQ(confirmed.Text("CBK_OpenFile"), "a.txt");
    EXPECT_EQ(confirmed.Text("CBK_OpenDir"), "C:\\\\data\\\\");
}

TEST_F(SystemTest, SearchForFilesFillsTheSongListInNameOrder)
{
    // The extensions come in mixed case, at several depths, and skip.txt matches neither pattern.
    for (const char* name : {"tree/b.MP3", "tree/A.wav", "tree/sub/c.mp3", "tree/sub/skip.txt", "tree/Z/d.Wav"})
        Make(name, "x");
    // The link leads back to the top of the tree. A search that followed it again and again would
    // list the same songs more than once or never end.
    std::filesystem::create_symlink(Folder() + "/tree", Folder() + "/tree/sub/loop");   // searched once
    // One pattern has no star, the other has one and a blank before it, and both must work. The
    // list is read by a number and by a variable; 0 and 5 lie outside its four entries and must
    // give empty text without a script error.
    const std::string script = "SearchForFiles(\"" + Win("tree") + "\", \".MP3, *.wav\")\n"
                               "one$ = <List>1\ntwo$ = <List>2\nk = 3\nthree$ = <List>k\nfour$ = <List>4\n"
                               "none$ = <List>0 + <List>5\nSongListPlay(\"1\")\nSongListNext()\n";
    // The search lets the window handle its messages: the run's end waits until it is done.
    const SRunResult r = RunScript(script, "wait 100\n");
    EXPECT_EQ(r.Number("CBK_NumInList"), "4");
    EXPECT_EQ(r.Number("CBK_CurItemList"), "1");
    // The files hold just the letter x, so there is no playing time to add up.
    EXPECT_EQ(r.Number("CBK_TotalListSec"), "0");
    EXPECT_EQ(r.Text("one$"), EscapeForLog(Win("tree/A.wav")));
    EXPECT_EQ(r.Text("two$"), EscapeForLog(Win("tree/b.MP3")));
    EXPECT_EQ(r.Text("three$"), EscapeForLog(Win("tree/sub/c.mp3")));
    // Z comes last because the order ignores case: by character code Z (90) would come before the
    // b (98) of b.MP3.
    EXPECT_EQ(r.Text("four$"), EscapeForLog(Win("tree/Z/d.Wav")));
    EXPECT_EQ(r.Text("none$"), "");
    EXPECT_TRUE(r.Lines("script-error").empty());
}

TEST_F(SystemTest, FilesLoadTextAndClipboard)
{
    WriteFile("a.txt", "from the file");
    // Fills the name up so that the whole Windows path has 251 characters. If the folder's part
    // takes 30, the name is one a and 251 - 30 - 1 = 220 x, and 30 + 221 = 251.
    const std::string longName = "a" + std::string(251 - Win("").size() - 1, 'x');
    WriteFile(longName, "x");
    // LoadText reads a file when its source starts with FILE: or with a drive; a bare a.txt is
    // taken as the text itself. The target List$[k] is worked out first, so with k = 2 it fills
    // entry 2. The second Clipboard command shows that blanks and case around "send" do not
    // matter.
    const std::string script =
        "FileExist(\"" + Win("a.txt") + "\", \"exists\")\n"
        "FileExist(\"" + Win("b.txt") + "\", \"missing\")\n"
        "FileExist(\"" + Win(longName) + "\", \"tooLong\")\n"
        "LoadText(\"file$\", \"FILE:" + Win("a.txt") + "\")\n"
        "LoadText(\"drive$\", \"" + Win("a.txt") + "\")\n"
        "LoadText(\"plain$\", \"a.txt\")\n"
        "k = 2\nLoadText(\"List$[k]\", \"STRING:two\")\n"
        "total = 41\nClipboard(\"send\", \"total + 1\")\nClipboard(\"get\", \"back$\")\n"
        "word$ = 'hello'\nClipboard(\" SEND \", \"word$\")\nClipboard(\"get\", \"number\")\nClipboard(\"get\", \"text$\")\n";
    const SRunResult r = RunScript(script);
    // The tooLong case rests on this exact length, so it is checked as well.
    EXPECT_EQ(Win(longName).size(), 251u);
    EXPECT_EQ(r.Number("exists"), "1");
    EXPECT_EQ(r.Number("missing"), "0");
    // The file is there, since WriteFile made it; the 0 comes from the length of its path.
    EXPECT_EQ(r.Number("tooLong"), "0");
    EXPECT_EQ(r.Text("file$"), "from the file");
    EXPECT_EQ(r.Text("drive$"), "from the file");
    EXPECT_EQ(r.Text("plain$"), "a.txt");
    EXPECT_EQ(r.Text("List$[2]"), "two");
    // The text to send is evaluated as an expression: 41 + 1 arrives as 42, not as "total + 1".
    EXPECT_EQ(r.Text("back$"), "42");
    // The clipboard holds hello at this point, and a numeric variable takes text that is no number
    // as 0.
    EXPECT_EQ(r.Number("number"), "0");
    EXPECT_EQ(r.Text("text$"), "hello");
}

TEST_F(SystemTest, InstalledFontsJoinTheRunAndBadFilesAreReported)
{
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFileInfo::exists(QString::fromStdString(font)))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    QFile::copy(QString::fromStdString(font), QString::fromStdString(Folder() + "/extra.ttf"));
    WriteFile("broken.ttf", "not a font");
    // The good font comes first and must install silently; only the broken and the absent file
    // each bring a box, in script order.
    const SRunResult r = RunScript("InstallFont(\"" + Win("extra.ttf") + "\")\nInstallFont(\"" + Win("broken.ttf") + "\")\n"
                                   "InstallFont(\"" + Win("none.ttf") + "\")\n");
    const std::vector<std::string> boxes = r.Lines("message-box ");
    // An ASSERT, because the next lines index both boxes. They search from the bar onwards, so the
    // box's title is left open.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("| Error, Cannot create Font resource \\n" + EscapeForLog(Win("broken.ttf")) + " -> 1"), std::string::npos);
    EXPECT_NE(boxes[1].find("| Error, Cannot create Font resource \\n" + EscapeForLog(Win("none.ttf")) + " -> 1"), std::string::npos);
}

TEST_F(SystemTest, CopyFileMakesTheFolderChainButNeverThroughALink)
{
    WriteFile("src.txt", "payload");
    QDir().mkpath(QString::fromStdString(Folder() + "/outside"));
    QDir().mkpath(QString::fromStdString(Folder() + "/dest"));
    // The link sits inside the target folder and points out of it; the second copy names a path
    // that passes through it.
    std::filesystem::create_symlink(Folder() + "/outside", Folder() + "/dest/link");
    const SRunResult r = RunScript("SysCommand(\"copyfile\", \"" + Win("src.txt") + "," + Win("dest/a/b/c.txt") + "\")\n"
                                   "SysCommand(\"COPYFILE\", \"" + Win("src.txt") + "," + Win("dest/link/new/c.txt") + "\")\n");
    EXPECT_EQ(Read("dest/a/b/c.txt"), "payload");
    // Not even the folder may appear behind the link, so the refusal has to come before any folder
    // is made.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Folder() + "/outside/new")));
    // The one box belongs to the second copy; the first, which had to make a and b, succeeds
    // silently.
    ASSERT_EQ(r.Lines("message-box ").size(), 1u);
    EXPECT_NE(r.Lines("message-box ")[0].find("Can't copy\\n" + EscapeForLog(Win("dest/link/new/c.txt"))), std::string::npos);
}

TEST_F(SystemTest, WindowCommandsAndSystemFacts)
{
    CProjectBuilder project;
    project.settings.pageWidth = 320;
    project.settings.pageHeight = 200;
    // A 0 in resizewindow keeps that side as it is: the width becomes 640 and the height stays the
    // page's 200.
    SetScript(project.Page().startScript, "SysCommand(\"resizewindow\", \"640,0\")\nw = clientwidth()\nh = clientheight()\n"
                                          "v$ = winver()\nf = procfreq()\np$ = proctype()\n");
    const SRunResult r = Run(project, "", {"--set", "system.windows_version=4.0.71234567"});
    EXPECT_EQ(r.Number("w"), "640");
    EXPECT_EQ(r.Number("h"), "200");
    // The minor number is padded to two digits and the build is cut to its low 16 bits: 71234567 -
    // 1086 * 65536 = 62471, which gives 4.00.62471.
    EXPECT_EQ(r.Text("v$"), "4.00." + std::to_string(71234567 & 0xFFFF));
    // Speed and processor name depend on the machine, so the test asks only for a positive number
    // and some text.
    EXPECT_GT(std::stod(r.Number("f")), 0);
    EXPECT_NE(r.Text("p$"), "");
    // Without the setting, the version reported is a fixed default.
    EXPECT_EQ(Run(project, "").Text("v$"), "5.01.2600");
}

// execute returns a negative value when the program cannot be started, so an absent tool counts as
// not there. Only pdftotext is tried; pdftoppm comes in the same package.
bool HavePoppler()
{
    return QProcess::execute("pdftotext", {"-v"}) == 0;
}

TEST_F(SystemTest, PrintingWritesThePdfFileTheDialogNames)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm) are not installed";
    CProjectBuilder project;
    project.settings.pageWidth = 200;
    project.settings.pageHeight = 100;
    project.Page().backgroundColour = MakeColor(255, 0, 0);
    std::string lines;
    // Numbered lines let the first and the last be found in the output, and 150 of them are too
    // many for one page.
    for (int i = 1; i <= 150; ++i)
        lines += "Line " + std::to_string(i) + "\r\n";
    CPageObject& text = project.AddObject(kKindText, "Story", {0, 0, 10, 10});
    text.text = lines;
    // Hidden objects stay off the printed page, which must be plain red for the picture test, yet
    // PrintText still prints their text.
    text.hidden = true;
    CPageObject& big = project.AddObject(kKindText, "Big", {0, 0, 10, 10});
    big.text = "Large";
    big.hidden = true;
    // A negative height gives the character height in pixels: 20 * 96 / 72 = 26.7, rounded to 27.
    big.font.height = -27;   // 20 points on the 96-dpi screen
    big.font.faceName = "Arial";
    SetScript(project.Page().startScript, "PrintPage(\"50\")\nPrintText(\"Story\", \"\")\nPrintPage(\"\")\n"
                                          "PrintText(\"Big\", \"FONT_FROM_OBJECT\")\n");
    const std::string page = Folder() + "/page.pdf";
    const std::string story = Folder() + "/story.pdf";
    const std::string large = Folder() + "/large.pdf";
    // One answer for each of the four print commands, in script order; the bare "choose" cancels
    // the second PrintPage.
    const SRunResult r = Run(project, "choose " + page + "\nchoose " + story + "\nchoose\nchoose " + large + "\n");
    EXPECT_EQ(r.Lines("dialog print"), (std::vector<std::string>{"dialog print -> " + EscapeForLog(page),
                                                                  "dialog print -> " + EscapeForLog(story),
                                                                  "dialog print -> cancel",
                                                                  "dialog print -> " + EscapeForLog(large)}));

    // The half-scale page: red, half the paper wide, centred, at the top.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "20", "-singlefile", QString::fromStdString(page),
                                             QString::fromStdString(Folder() + "/page")}), 0);
    // The -singlefile option leaves the page number out of the file name, so the picture is
    // exactly page.png.
    const QImage picture(QString::fromStdString(Folder() + "/page.png"));
    ASSERT_FALSE(picture.isNull());
    const int W = picture.width();
    // White paper has full red as well, so the green limit is what tells the two apart; the
    // margins in both limits allow for blended pixels.
    auto red = [&](int x, int y) { return qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) < 80; };
    // Centred at half the width, the page covers the paper from 1/4 to 3/4 across, so W / 2 is
    // inside and W / 5 outside. Being twice as wide as high, it is only a quarter of the paper's
    // width tall and ends well above the middle.
    EXPECT_TRUE(red(W / 2, 4));
    EXPECT_FALSE(red(W / 5, 4));
    EXPECT_FALSE(red(W / 2, picture.height() / 2));

    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", QString::fromStdString(story), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const std::string out = pdftotext.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("Line 1\n"), std::string::npos);
    EXPECT_NE(out.find("Line 150"), std::string::npos);
    // Several pages, each numbered, the text going on where the page before stopped.
    const std::size_t pages = std::count(out.begin(), out.end(), '\f');
    // pdftotext closes each page with a form feed, so their number is the number of pages.
    EXPECT_GE(pages, 2u);
    EXPECT_NE(out.find(" 2\n"), std::string::npos);

    // The object's 20-point font prints 20 points high (the word's box is a little taller).
    QProcess boxes;
    boxes.start("pdftotext", {"-bbox", QString::fromStdString(large), "-"});
    ASSERT_TRUE(boxes.waitForFinished(30000));
    const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
    // The -bbox output gives each word's box in points, measured from the top of the page. The two
    // groups catch the upper and lower edge of "Large", and their difference is its height.
    const QRegularExpressionMatch word =
        QRegularExpression(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Large<)re").match(html);
    ASSERT_TRUE(word.hasMatch()) << html.toStdString();
    const double height = word.captured(2).toDouble() - word.captured(1).toDouble();
    EXPECT_GT(height, 18.0);
    EXPECT_LT(height, 28.0);
}

} // namespace
} // namespace qlx::e2e
