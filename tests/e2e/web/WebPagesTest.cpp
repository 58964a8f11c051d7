// WebBrowser objects on the real browser engine in headless runs: local pages whose own scripts
// follow the links that drive the project, the Browser command with the history, what screenshots
// show, a browser engine that cannot start, and pages that never load or link without end.

#include "support/HeadlessRun.h"
#include "support/LoopbackServer.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <string>

namespace qlx::e2e {
namespace {

// The Windows form of a host path (drive Z: is the host root).
std::string WindowsPath(std::string host)
{
    // A page at /tmp/t/links.html becomes Z:\tmp\t\links.html.
    std::replace(host.begin(), host.end(), '/', '\\');
    return "Z:" + host;
}

// A page whose script follows the links one after the other.
std::string PageFollowing(const std::vector<std::string>& links, const std::string& body = {})
{
    // Builds the inside of a JavaScript array: links a and b give 'a', 'b'. Nothing is escaped, so
    // a link must not hold a single quote, a backslash or a line break; double quotes are fine.
    std::string list;
    for (const std::string& link : links)
        list += (list.empty() ? "'" : ", '") + link + "'";
    // The first link is followed 60 ms after the load event and each further one 60 ms after the
    // one before. This works only while the links leave the document in place: one that loaded
    // another page would end the script and drop the rest of the list.
    return "<html><body style='margin:0;background:#ff0000'>" + body +
           "<script>const links = [" + list + "];\n"
           "let next = 0;\n"
           "function follow() { if (next < links.length) { location.href = links[next++]; setTimeout(follow, 60); } }\n"
           "window.addEventListener('load', () => setTimeout(follow, 60));</script></body></html>";
}

// Fixture for the browser tests. A test writes its page with WriteFile, places a view on it with
// AddBrowser and lets Run play the project; the results come back as variables, log lines and
// screenshots.
class WebPagesTest : public HeadlessTest {
protected:
    // pageFile is a name inside the test's folder. The view covers 200 x 150 pixels from (20, 20)
    // to (220, 170), which the clicks and pixel checks below count on.
    CPageObject& AddBrowser(CProjectBuilder& project, const std::string& pageFile, CPage* page = nullptr)
    {
        CPageObject& web = project.AddObject(kKindWebBrowser, "Web", {20, 20, 220, 170}, page);
        web.text = WindowsPath(Folder() + "/" + pageFile);
        return web;
    }
};

TEST_F(WebPagesTest, LinksOfAPageChangePagesAndRunScripts)
{
    // The page link stands last because it leaves the page that holds the view. The first two
    // links carry the same unfinished assignment, once under scriptcode0 and once under
    // scriptcode1, so that their error reports can be told apart.
    WriteFile("links.html", PageFollowing({
        "scriptcode0:quiet%20=%20(",
        "scriptcode1:loud%20=%20(",
        "script:Intro::Start",
        "SCRIPTCODE1:a%20=%201%0D%0Ab%20=%20a%20+%201",
        "scriptcode1:Show(\"Marked\")%0D%0Avisible%20=%20isvisible(Marked)",
        "page:Q%27",
    }));
    CProjectBuilder project;
    // The link script:Intro::Start names this page and the script object on it, so the two have to
    // agree.
    project.Page().name = "Intro";
    AddBrowser(project, "links.html");
    CPageObject& start = project.AddObject(kKindScript, "Start", {0, 0, 10, 10});
    SetScript(start.scripts[kScriptMain], "started = started + 1");
    CPageObject& marked = project.AddObject(kKindRectangle, "Marked", {230, 20, 240, 30});
    // The rectangle starts hidden, so isvisible can answer 1 only if the link's Show ran first.
    marked.hidden = marked.hiddenAtStart = true;
    // The name holds the three characters %27 literally. Had the link been decoded, it would ask
    // for a page named Q' and arrived would stay unset.
    CPage& quoted = project.AddPage("Q%27");
    SetScript(quoted.startScript, "arrived = 1");
    // Six links 60 ms apart need well under half a second; the rest of the wait is for the engine
    // to start and load the page.
    SRunResult r = Run(project, "wait 3000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Number("started"), "1");
    EXPECT_EQ(r.Number("a"), "1") << "%0D%0A broke the line";
    EXPECT_EQ(r.Number("b"), "2");
    EXPECT_EQ(r.Number("visible"), "1") << "the quotes of the arguments as the page wrote them";
    EXPECT_EQ(r.Number("arrived"), "1") << "%27 stays as written";
    EXPECT_EQ(r.Lines("page "), (std::vector<std::string>{"page Intro", "page Q%27"}));
    // Only scriptcode1 shows what the parser says.
    const std::vector<std::string> errors = r.Lines("script-error ");
    // Two broken scripts ran but one error line is expected, the one from scriptcode1.
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_EQ(r.Text("quiet"), "<unset>");
    EXPECT_EQ(r.Text("CBK_URLpath"), "page:Q%27") << "the last address the page asked for";
}

TEST_F(WebPagesTest, ClicksOnTheViewReachThePageAndClicksBesideItTheProject)
{
    // The link is stretched over the whole view, so a click anywhere in it follows the link.
    WriteFile("click.html", "<html><body style='margin:0'><a href='scriptcode0:clicked%20=%201' "
                            "style='position:absolute;left:0;top:0;width:100%;height:100%'>anywhere</a></body></html>");
    CProjectBuilder project;
    // A hot spot under the view that reaches out beside it.
    CPageObject& beside = project.AddObject(kKindHotSpot, "Beside", {20, 20, 300, 170});
    // The hot spot reaches from 20 to 300 across while the view ends at 220, which leaves a strip
    // 80 pixels wide where only the hot spot can be hit.
    beside.clickable = true;
    SetScript(beside.scripts[kScriptMain], "besides = besides + 1");
    AddBrowser(project, "click.html");
    // x = 250 is in the free strip, x = 100 is where both objects lie. The listing between the two
    // clicks keeps their effects apart.
    SRunResult r = Run(project, "wait 800\nclick 250 100\nwait 300\nvars\nclick 100 100\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.NumberAt(0, "besides"), "1");
    EXPECT_EQ(r.NumberAt(0, "clicked"), "<unset>");
    EXPECT_EQ(r.Number("clicked"), "1") << "the link under the pointer was followed";
    EXPECT_EQ(r.Number("besides"), "1") << "the click on the view did not reach the page below it";
}

TEST_F(WebPagesTest, BrowserOpensAddressesAndGoesBackOnlyWhenItCan)
{
    WriteFile("first.html", "<html><body>first</body></html>");
    WriteFile("second.html", "<html><body>second</body></html>");
    CProjectBuilder project;
    AddBrowser(project, "first.html");
    AddKeyScript(project, "B", "Browser(\"Web\", \"back\")");
    AddKeyScript(project, "S", "Browser(\"Web\", \"" + WindowsPath(Folder() + "/second.html") + "\")");
    // Back is pressed once with no history, then the second page is opened, then back is pressed
    // again; a listing follows each step.
    SRunResult r = Run(project, "wait 800\nkey B\nwait 300\nvars\nkey S\nwait 800\nvars\nkey B\nwait 800\nvars\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.listings.size(), 4u);
    // n must be below the number of listings checked above. The at call throws if the variable was
    // not listed, which fails the test.
    auto url = [&r](size_t n) { return r.listings[n].at("CBK_URLpath").text; };
    // The project gave the address as a Z: path, but the variable holds a file URL of the host
    // path.
    const std::string first = "file://" + Folder() + "/first.html";
    EXPECT_EQ(url(0), first) << "back did nothing before a second page";
    EXPECT_EQ(url(1), "file://" + Folder() + "/second.html");
    EXPECT_EQ(url(2), first);
}

TEST_F(WebPagesTest, PrintWritesThePageIntoTheChosenPdf)
{
    WriteFile("print.html", "<html><body><h1>Printed page</h1></body></html>");
    CProjectBuilder project;
    AddBrowser(project, "print.html");
    AddKeyScript(project, "P", "Browser(\"Web\", \"print\")");
    const std::string pdf = Folder() + "/page.pdf";
    // The file name is queued before the key opens the print dialog. The last wait leaves time for
    // the PDF to be written before the run ends.
    SRunResult r = Run(project, "choose " + pdf + "\nwait 800\nkey P\nwait 1500\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Lines("dialog print"), (std::vector<std::string>{"dialog print -> " + pdf}));
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no PDF was written";
    // A PDF file begins with these five bytes, so an empty file or an error text under the chosen
    // name does not pass.
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
}

TEST_F(WebPagesTest, ScreenshotShowsThePageAndTheStatusLine)
{
    WriteFile("red.html", "<html><body style='margin:0;background:#ff0000'></body></html>");
    CProjectBuilder project;
    project.Page().backgroundColour = 0x00FF00;
    CPageObject& web = AddBrowser(project, "red.html");
    web.flag1 = true;            // status line
    web.colour1 = 0xFF0000;      // blue status line (blue-green-red)
    const std::string shot = Folder() + "/shot.png";
    SRunResult r = Run(project, "wait 1000\nscreenshot " + shot + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    // QImage gives red-green-blue, the project's colours are blue-green-red: the status line's
    // 0xFF0000 therefore comes back as 0x0000FF below, while the red of the HTML page is written
    // the same way on both sides.
    EXPECT_EQ(image.pixel(100, 80) & 0xFFFFFF, 0xFF0000u) << "the page";
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0x00FF00u) << "the page of the project around it";
    // y = 162 lies in the last 8 rows of the view, which ends at 170.
    EXPECT_EQ(image.pixel(150, 162) & 0xFFFFFF, 0x0000FFu) << "the status line";
}

TEST_F(WebPagesTest, WithoutTheEngineTheHostSaysSoAndAddressesGoToTheDesktop)
{
    // The environment belongs to the whole test program, so the old value is kept and put back
    // after the run.
    const QByteArray saved = qgetenv("QTWEBENGINEPROCESS_PATH");
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    CProjectBuilder project;
    CPageObject& web = project.AddObject(kKindWebBrowser, "Web", {20, 20, 220, 170});
    web.text = "http://example.org/start";
    AddKeyScript(project, "O", "Browser(\"Web\", \"http://example.org/other\")");
    const std::string shot = Folder() + "/shot.png";
    SRunResult r = Run(project, "key O\nscreenshot " + shot + "\n");
    // This comes before the first ASSERT, since a failed one leaves the test at once and later
    // tests would then run without an engine. qgetenv gives an empty array for a variable that is
    // not set.
    if (saved.isEmpty())
        qunsetenv("QTWEBENGINEPROCESS_PATH");
    else
        qputenv("QTWEBENGINEPROCESS_PATH", saved);
    ASSERT_EQ(r.status, 0) << r.err;
    // The first address is the object's own, opened when the page starts; the second comes from
    // the Browser command on key O.
    EXPECT_EQ(r.Lines("launch "), (std::vector<std::string>{"launch 3 http://example.org/start | ",
                                                            "launch 3 http://example.org/other | "}));
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(22, 22) & 0xFFFFFF, 0xFFFFFFu) << "a white host";
    // Counts the black pixels in the view's 200 x 150 area. Asking for more than 50 shows that
    // text was drawn without tying the test to a font or wording.
    int dark = 0;
    for (int y = 20; y < 170; ++y)
        for (int x = 20; x < 220; ++x)
            dark += (image.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 50) << "with its message";
}

TEST_F(WebPagesTest, PageThatNeverLoadsHoldsTheClockNoLongerThanTheSetting)
{
    test::CLoopbackServer server("http", Folder());
    CProjectBuilder project;
    CPageObject& web = project.AddObject(kKindWebBrowser, "Web", {20, 20, 220, 170});
    web.text = server.Url("stall");
    // The timer is started by the page itself, so it can tick only once the project's clock moves.
    SetScript(project.Page().startScript, "ScriptTimer(\"Tick\", \"200\")");
    CPageObject& tick = project.AddObject(kKindScript, "Tick", {0, 0, 10, 10});
    SetScript(tick.scripts[kScriptMain], "ticked = 1");
    // The load may hold the clock for 300 ms. The 200 ms timer then has to fire within the 400 ms
    // wait; if the clock stood still until the load ended, ticked would stay unset.
    SRunResult r = Run(project, "wait 400\n", {"--set", "web.load_wait_ms=300"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Number("ticked"), "1") << "the clock went on after the wait";
}

TEST_F(WebPagesTest, LinkOfAnyLengthIsTakenOverWhole)
{
    // A script link of some 300 000 characters: 30 000 assignments.
    std::string code = "scriptcode0:n%20=%200";
    // Each pass adds 23 characters as written and 11 once decoded, a line break and n = n + 1.
    // That makes about 690 000 in the link and 330 000 in the script.
    for (int i = 0; i < 30000; ++i)
        code += "%0D%0An%20=%20n%20+%201";
    WriteFile("long.html", PageFollowing({code}));
    CProjectBuilder project;
    AddBrowser(project, "long.html");
    SRunResult r = Run(project, "wait 2000\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // n counts the assignments that arrived, so a link cut short anywhere could not give the full
    // number.
    EXPECT_EQ(r.Number("n"), "30000");
}

} // namespace
} // namespace qlx::e2e
