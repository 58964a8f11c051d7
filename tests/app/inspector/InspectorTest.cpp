// The inspector beside a real player window (Qt back end, offscreen platform), driven with Qt's
// test facilities: pages, objects and their outline, live variables with a filter, the log and the
// trace, and pause, step and continue stopping the scripts between lines.

#include "app/PlayerWnd.h"
#include "app/PlayerWndFixture.h"
#include "app/inspector/InspectorWindow.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtWindow.h"
#include "support/HeadlessRun.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qlx {
namespace {

using e2e::SetScript;

// Plays a two-page project in a player window with the inspector attached, and checks what the
// inspector's widgets show and when it holds up a script. Start has to run first in a test: it
// builds the player from the services and then the inspector on that player. Two service callbacks
// carry log lines and script lines from the player back to the inspector. RunCounter plays three
// assignments, and Number reads their results straight from the evaluator, so a test can tell how
// far the script has got without trusting the inspector's own table.
class InspectorTest : public ::testing::Test {
protected:
    InspectorTest()
    {
        CPageObject& box = project.AddObject(kKindRectangle, "Box", {10, 20, 110, 70});
        // Hidden so that the object tree has a "yes" to show in its last checked column.
        box.hidden = box.hiddenAtStart = true;
        CPageObject& counter = project.AddObject(kKindScript, "Counter", {0, 0, 16, 16});
        // One assignment per line: which of A, B and C exist tells exactly how many lines have
        // run.
        SetScript(counter.scripts[kScriptMain], "A = 1\nB = 2\nC = 3");
        project.AddPage("Two");
        project.AddObject(kKindText, "Caption", {5, 5, 200, 30}, &project.Page(1)).text = "Two";
    }

    void Start()
    {
        // The services are handed over before the inspector exists, and the destructor drops the
        // inspector before the player. Both callbacks therefore test the pointer on every call
        // instead of capturing the inspector itself.
        SPlayerServices services = set.Services(loop, window);
        services.log = [this](std::string_view line) {
            if (inspector)
                inspector->OnLogLine(line);
        };
        services.lineWatch = [this](const CScript& script, size_t index, const CScriptLine& line) {
            if (inspector)
                inspector->OnScriptLine(script, index, line);
        };
        player = std::make_unique<CPlayerWnd>(services);
        ASSERT_TRUE(player->LoadProjectBytes(project.Build()));
        // Created before OnInitDialog so that lines logged from there on reach it; the trace test
        // looks for the first page's line in the log view.
        inspector = std::make_unique<CInspectorWindow>(*player, loop, &window, CCodePage());
        player->OnInitDialog();
        inspector->Show();
        inspector->Refresh();
    }

    ~InspectorTest() override
    {
        // The inspector was built on a reference to the player, so it has to go first.
        inspector.reset();
        player.reset();
    }

    // Runs the Counter's script as a timer or a click would.
    void RunCounter()
    {
        CPageObject* counter = player->FindObject("Counter");
        ASSERT_NE(counter, nullptr);
        player->RunScript(counter->scripts[kScriptMain], "Counter");
    }

    // Gives "missing" instead of failing when there is no such variable, so a test can state that
    // a line has not run yet.
    std::string Number(const char* name)
    {
        const CVariable* v = nullptr;
        for (const CVariable* variable : player->Evaluator().Variables())
            if (variable->name == name)
                v = variable;
        return v ? CEvaluator::FormatNumber(v->number) : std::string("missing");
    }

    QTreeWidgetItem* ObjectItem(const QString& name)
    {
        // The last argument is the column searched: names stand in column 1, after the kind in
        // column 0. The search is recursive because objects are child items below the page and
        // master nodes.
        const QList<QTreeWidgetItem*> found =
            inspector->ObjectTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 1);
        return found.isEmpty() ? nullptr : found.front();
    }

    // Members are destroyed in reverse order, so the loop, the window and the service set, which
    // the player uses, must stay declared above it.
    CQtMessageLoop loop;
    CQtWindow window;
    test::CPlayerServiceSet set{nullptr};
    CProjectBuilder project;
    std::unique_ptr<CPlayerWnd> player;
    std::unique_ptr<CInspectorWindow> inspector;
};

TEST_F(InspectorTest, ListsPagesAndObjectsAndGoesToAPageOnDoubleClick)
{
    Start();
    QListWidget* pages = inspector->PageList();
    ASSERT_EQ(pages->count(), 2);
    EXPECT_TRUE(pages->item(0)->text().contains("Page 1"));
    EXPECT_TRUE(pages->item(0)->font().bold());
    EXPECT_FALSE(pages->item(1)->font().bold());

    QTreeWidgetItem* box = ObjectItem("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(0), "Rectangle");
    EXPECT_EQ(box->text(2), "10, 20, 110, 70");
    EXPECT_EQ(box->text(3), "yes");
    EXPECT_EQ(inspector->ObjectTree()->topLevelItemCount(), 3);   // the page and the two masters

    QListWidget* list = inspector->PageList();
    // visualItemRect answers in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());   // a double click follows a click
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCoreApplication::processEvents();   // the page change goes through the player's messages
    inspector->Refresh();
    EXPECT_EQ(player->PageManager()->CurrentPage()->name, "Two");
    EXPECT_TRUE(list->item(1)->font().bold());
    // The tree follows the current page: Caption is on page Two and Box on the first, so one
    // appears as the other goes.
    EXPECT_NE(ObjectItem("Caption"), nullptr);
    EXPECT_EQ(ObjectItem("Box"), nullptr);
}

TEST_F(InspectorTest, SelectingAnObjectOutlinesItWithoutChangingThePage)
{
    Start();
    // A deep copy, so that later painting into the window's frame cannot change the picture
    // compared against.
    const QImage before = window.Frame().copy();
    QTreeWidgetItem* box = ObjectItem("Box");
    ASSERT_NE(box, nullptr);
    inspector->ObjectTree()->setCurrentItem(box);
    ASSERT_NE(inspector->Outlined(), nullptr);
    EXPECT_EQ(inspector->Outlined()->name, "Box");
    EXPECT_EQ(window.Frame(), before);   // the outline lies over the page, not in it
    // Clearing the selection leaves the tree's current item in place, so the outline has to follow
    // the selection and not the current item.
    inspector->ObjectTree()->clearSelection();
    EXPECT_EQ(inspector->Outlined(), nullptr);
}

TEST_F(InspectorTest, VariablesAreShownLiveAndFiltered)
{
    Start();
    RunCounter();
    inspector->Refresh();
    QTableWidget* table = inspector->VariableTable();
    // Looks the row up again by name on each call, since filtering changes which rows exist; -1
    // means not listed.
    auto rowOf = [table](const QString& name) {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == name)
                return row;
        return -1;
    };
    const int b = rowOf("B");
    ASSERT_GE(b, 0);
    EXPECT_EQ(table->item(b, 1)->text(), "2");
    // No Refresh follows the typing, so the filter must act by itself. The small "b" has to keep
    // "B", which makes the match case-insensitive.
    QTest::keyClicks(inspector->VariableFilter(), "b");
    EXPECT_GE(rowOf("B"), 0);
    EXPECT_EQ(rowOf("A"), -1);
    for (int row = 0; row < table->rowCount(); ++row)
        EXPECT_TRUE(table->item(row, 0)->text().contains("b", Qt::CaseInsensitive));
}

TEST_F(InspectorTest, RunningUnpausedChangesNothingAndTracesEveryLine)
{
    Start();
    RunCounter();
    EXPECT_EQ(Number("A"), "1");
    EXPECT_EQ(Number("C"), "3");
    EXPECT_FALSE(inspector->Stopped());
    inspector->Refresh();
    const QString trace = inspector->TraceView()->toPlainText();
    EXPECT_TRUE(trace.contains("Counter | 1 | A = 1")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("Counter | 3 | C = 3")) << trace.toStdString();
    EXPECT_TRUE(inspector->LogView()->toPlainText().contains("page Page 1"));
}

TEST_F(InspectorTest, PauseStopsBeforeTheNextLineAndStepRunsOneLine)
{
    Start();
    QPushButton* pause = nullptr;
    for (QPushButton* button : inspector->widget()->findChildren<QPushButton*>())
        if (button->text() == "Pause")
            pause = button;
    ASSERT_NE(pause, nullptr);
    // No script is running yet, so the click only records a request, which takes effect at the
    // next script line.
    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(inspector->PauseRequested());

    // The script stops inside RunCounter; what the user would do meanwhile runs from the event queue.
    std::vector<std::string> seen;
    // Declared ahead of its body because the lambda queues itself again. It and the steps capture
    // locals by reference, which works because RunCounter returns only after the last step.
    std::function<void()> next;
    std::vector<std::function<void()>> steps = {
        [&] {
            seen.push_back("stopped " + std::to_string(inspector->Stopped()) + " A " + Number("A") + " held "
                           + std::to_string(loop.Held()));
            inspector->Step();
        },
        [&] {
            seen.push_back("stopped " + std::to_string(inspector->Stopped()) + " A " + Number("A") + " B " + Number("B"));
            seen.push_back(inspector->StatusLine()->text().toStdString());
            inspector->Continue();
        },
    };
    size_t at = 0;
    next = [&] {
        steps[at++]();
        if (at < steps.size())
            QTimer::singleShot(0, next);
    };
    // Queued before RunCounter, which blocks while the script is stopped. The timer can fire only
    // because the stop keeps processing events.
    QTimer::singleShot(0, next);
    RunCounter();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "stopped 1 A missing held 1");
    EXPECT_EQ(seen[1], "stopped 1 A 1 B missing");
    EXPECT_EQ(seen[2], "Stopped before Counter | 2: B = 2");
    EXPECT_EQ(Number("C"), "3");
    EXPECT_FALSE(inspector->Stopped());
    EXPECT_FALSE(loop.Held());
}

} // namespace
} // namespace qlx
