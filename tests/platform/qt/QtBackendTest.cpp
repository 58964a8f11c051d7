/*
 * Runs the Qt side of the platform layer against real widgets: key codes, the mapping between page
 * and widget pixels, the message loop with its window, dialogs and the clipboard. Qt events sent
 * to the widget go through the window to the loop, which calls a recording handler with page
 * coordinates and key codes. A modal dialog blocks its caller, so the tests queue a zero timer
 * first, which then fires inside the dialog's own event loop and presses the buttons. Tests that
 * compare the log let Qt handle its pending events and clear the log where paints from showing the
 * window would get in the way.
 */
#include "platform/DrawDevice.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtWindow.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qlx;

namespace {

TEST(QtKeys, QtKeysMapToTheOriginalKeyCodes)
{
    struct SCase {
        int qt;
        Qt::KeyboardModifiers mods;
        int vk;
    };
    // The modifiers decide between keys that Qt gives the same code: 7 and plus differ on the
    // keypad and on the main keys. A shifted sign goes back to the key it is typed with, so the
    // exclamation mark gives '1'. A key with no counterpart gives 0.
    const SCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, kVkReturn}, {Qt::Key_Enter, Qt::KeypadModifier, kVkReturn},
        {Qt::Key_Escape, Qt::NoModifier, kVkEscape}, {Qt::Key_Backtab, Qt::ShiftModifier, kVkTab},
        {Qt::Key_A, Qt::NoModifier, 'A'},            {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
        {Qt::Key_7, Qt::NoModifier, '7'},            {Qt::Key_7, Qt::KeypadModifier, kVkNumpad0 + 7},
        {Qt::Key_F1, Qt::NoModifier, kVkF1},         {Qt::Key_F12, Qt::NoModifier, kVkF1 + 11},
        {Qt::Key_PageDown, Qt::NoModifier, kVkNext}, {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_Plus, Qt::KeypadModifier, kVkAdd},  {Qt::Key_Plus, Qt::ShiftModifier, 0xBB},
        {Qt::Key_Down, Qt::NoModifier, kVkDown},     {Qt::Key_Adiaeresis, Qt::NoModifier, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qt, c.mods), c.vk) << c.qt;
}

TEST(QtWindow, FullScreenFitsThePageAndLetterboxesWithSquarePixels)
{
    // The smaller of the two ratios wins: 1280 / 640 is 2 and 720 / 480 is 1.5. The page becomes
    // 960 wide, which leaves a bar of (1280 - 960) / 2 = 160 on each side.
    const SViewMapping wide = SViewMapping::Fit(QSize(1280, 720), {640, 480});
    EXPECT_DOUBLE_EQ(wide.scale, 1.5);
    EXPECT_EQ(wide.target, QRect(160, 0, 960, 720));
    EXPECT_EQ(wide.ToPage(160, 0), (SPoint{0, 0}));
    EXPECT_EQ(wide.ToPage(1119.5, 719.5), (SPoint{639, 479}));
    // A point on the bar is not clamped to the page: (100 - 160) / 1.5 is -40, so a caller can
    // tell that it lies outside.
    EXPECT_EQ(wide.ToPage(100, 10).x, -40);
    // The left edge 160 + 1.5 is rounded down to 161 and the right edge is 160 + 3 = 163, so the
    // rectangle covers the partly touched pixel as well.
    EXPECT_EQ(wide.ToWidget({1, 1, 2, 2}), QRect(161, 1, 2, 2));

    // Here the width limits the scale, 400 / 200 = 2 against 600 / 100 = 6, and the bars of 200
    // lie above and below.
    const SViewMapping tall = SViewMapping::Fit(QSize(400, 600), {200, 100});
    EXPECT_EQ(tall.target, QRect(0, 200, 400, 200));
    EXPECT_EQ(tall.ToPage(399, 399), (SPoint{199, 99}));
}

TEST(QtWindow, WindowShowsItsClientAreaFromTheTopLeftAtTheChosenScale)
{
    struct SCase {
        QSize widget;
        double scale;
        SSize frame;   // the client area in page pixels
    };
    const SCase cases[] = {
        {{400, 260}, 1, {400, 260}},
        {{700, 460}, 2, {350, 230}},
        {{701, 459}, 2, {351, 230}},   // a half-shown last column still belongs to the frame
        {{90, 40}, 3, {30, 14}},
        {{0, 0}, 2, {0, 0}},
    };
    for (const SCase& c : cases) {
        // Sizes are divided by the scale and rounded up: 701 / 2 is 350.5 and gives 351, 40 / 3 is
        // 13.3 and gives 14. Rounding down would leave a strip of the widget that no page pixel
        // covers.
        const SSize frame = FrameSizeFor(c.widget, c.scale);
        EXPECT_EQ(frame, c.frame) << c.widget.width() << "x" << c.widget.height() << " at " << c.scale;
        const SViewMapping m = SViewMapping::TopLeft(frame, c.scale);
        EXPECT_EQ(m.target.topLeft(), QPoint(0, 0));
        // The target is the frame multiplied back, so it may reach past the widget: 351 columns at
        // 2 take 702 pixels of a widget 701 wide.
        EXPECT_EQ(m.target.size(), QSize(int(frame.cx * c.scale), int(frame.cy * c.scale)));
    }
    const SViewMapping doubled = SViewMapping::TopLeft({350, 230}, 2);
    EXPECT_EQ(doubled.ToPage(599.5, 399.5), (SPoint{299, 199}));
    EXPECT_EQ(doubled.ToPage(650, 420), (SPoint{325, 210}));   // beyond the page, still the client area
    EXPECT_EQ(doubled.ToWidget({10, 20, 30, 25}), QRect(20, 40, 40, 10));
}

// The log has no times here, since this loop runs on the real clock. The fill in the paint handler
// is far larger than the window, so only the clipping limits what it changes.
struct SRecorder : IWindowHandler {
    std::vector<std::string> log;
    void OnMessage(uint32_t id, uintptr_t w, intptr_t) override { log.push_back("msg" + std::to_string(id) + "/" + std::to_string(w)); }
    void OnPaint(CDrawDevice& device, const SRect& r) override
    {
        log.push_back("paint" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                      std::to_string(r.bottom));
        device.FillRect({0, 0, 1000, 1000}, 0x0000FF);
    }
    void OnMouseDown(EMouseButton b, SPoint p, uint32_t state) override
    {
        log.push_back(std::string(b == EMouseButton::Right ? "rdown" : "down") + std::to_string(p.x) + "," +
                      std::to_string(p.y) + (state & kStateShift ? "S" : ""));
    }
    void OnKeyDown(int vk, uint32_t, bool) override { log.push_back("key" + std::to_string(vk)); }
    void OnChar(char32_t c) override { log.push_back("char" + std::to_string(uint32_t(c))); }
    void OnClose() override { log.push_back("close"); }
};

// At a scale of 2 the page of 100 x 80 fills a widget of 200 x 160, so a mix-up of page and widget
// pixels shows in the numbers. The handler and the window are attached before the window is shown,
// so that its first events find both.
struct SQtFixture : testing::Test {
    CQtMessageLoop loop;
    CQtWindow window;
    SRecorder rec;
    void SetUp() override
    {
        loop.SetHandler(&rec);
        loop.AttachWindow(&window);
        window.SetViewScale(2.0);
        window.SetClientSize({100, 80});
        window.Show(EShowState::Normal);
    }
};

TEST_F(SQtFixture, PostedMessagesArriveInOrderAndPaintFillsOnlyTheInvalidPart)
{
    EXPECT_EQ(window.widget()->size(), QSize(200, 160));
    // Lets the paint that comes with showing the window happen now, so that the log below begins
    // with this test's own calls.
    QApplication::processEvents();
    rec.log.clear();
    window.Frame().fill(0xFF000000u);
    loop.PostMessage(2247, 1);
    loop.PostMessage(2250, 2);
    loop.Invalidate({10, 10, 20, 15});
    // Paints at once, ahead of the two messages that were posted earlier but still wait for the
    // pump.
    loop.UpdateWindow();
    EXPECT_TRUE(loop.PumpMessages());
    // The entries are read by index below, so a shorter log has to stop the test here.
    ASSERT_GE(rec.log.size(), 3u);
    EXPECT_EQ(rec.log[0], "paint10,10,20,15");
    EXPECT_EQ(rec.log[1], "msg2247/1");
    EXPECT_EQ(rec.log[2], "msg2250/2");
    EXPECT_EQ(window.Frame().pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(window.Frame().pixel(20, 10), 0xFF000000u);
    EXPECT_TRUE(loop.InvalidRegion().IsEmpty());

    // Half a second is long enough that the timer does not come due between these calls.
    loop.SetTimer(600, 500);
    EXPECT_TRUE(loop.HasTimer(600));
    EXPECT_TRUE(loop.KillTimer(600));
    EXPECT_FALSE(loop.HasTimer(600));
    EXPECT_FALSE(loop.KillTimer(600));

    // The quit is remembered: pumping reports it, and a Run started afterwards returns the exit
    // code.
    loop.RequestQuit(4);
    EXPECT_FALSE(loop.PumpMessages());
    EXPECT_EQ(loop.Run(), 4);
}

TEST_F(SQtFixture, AHeldLoopKeepsItsMessagesAndDropsInputUntilReleased)
{
    QApplication::processEvents();
    rec.log.clear();
    // Holding treats the two kinds differently. The message posted now waits and comes out first
    // after the release, with 2250 behind it, while the key press is thrown away, so no "key65"
    // appears even later.
    loop.Hold(true);
    loop.PostMessage(2247, 1);
    SInputEvent key;
    key.kind = SInputEvent::EKind::KeyDown;
    key.virtualKey = 'A';
    loop.DeliverInput(key);
    QApplication::processEvents();
    EXPECT_TRUE(rec.log.empty());
    loop.PostMessage(2250, 2);
    loop.Hold(false);
    QApplication::processEvents();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"msg2247/1", "msg2250/2"}));
}

TEST_F(SQtFixture, InputIsMappedToPagePixelsAndKeyCodes)
{
    QWidget* w = window.widget();
    // Widget point (21, 41) at a scale of 2 is 10.5, 20.5 on the page and is rounded down to 10,
    // 20.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(21, 41), w->mapToGlobal(QPointF(21, 41)), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w, &key);
    // A key that carries text is reported twice, first as the key code 81 for 'Q' and then as the
    // character 113 for 'q'. F1 has no text and gives the key code alone.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(w, &letter);
    QCloseEvent close;
    QApplication::sendEvent(w, &close);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"rdown10,20S", "key112", "key81", "char113", "close"}));
    EXPECT_FALSE(close.isAccepted());   // the player decides about closing
    // No release was sent for either, so both still count as down; mouse buttons are kept in the
    // same state as keys.
    EXPECT_TRUE(loop.IsKeyDown(kVkF1));
    EXPECT_TRUE(loop.IsKeyDown(kVkRButton));
}

TEST(QtWindowSeeThrough, WithoutACompositorTheScreenBehindShowsAcrossTheWholeClientArea)
{
    // The desktop: a window over the whole screen whose every pixel tells where it lies.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    QWidget desktop(nullptr, Qt::FramelessWindowHint);
    const QRect area = screen->geometry();
    QImage pattern(area.size(), QImage::Format_RGB32);
    // Red and green hold the low bytes of x and y, and blue holds what is above them. Pixel (300,
    // 250) becomes 44, 250, 16. With 16 steps for each direction in blue, no colour repeats on a
    // screen of up to 4096 x 4096.
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x >> 8) * 16 + (y >> 8)));
    QPalette look;
    look.setBrush(QPalette::Window, QBrush(pattern));
    desktop.setPalette(look);
    desktop.setAutoFillBackground(true);
    desktop.setGeometry(area);
    desktop.show();
    QApplication::processEvents();

    struct SPaintsNothing : IWindowHandler {
    } handler;
    // The handler draws nothing, so whatever the frame holds in the end was put there by the
    // see-through window itself.
    CQtMessageLoop loop;
    CQtWindow window;
    loop.SetHandler(&handler);
    loop.AttachWindow(&window);
    SWindowStyle style;
    style.caption = false;
    window.SetStyle(style);
    window.SetClientSize({120, 80});
    window.MoveTo({200, 150});
    window.SetSeeThrough(true);
    window.Show(EShowState::Normal);
    QApplication::processEvents();
    // Maximised, the client area reaches far past the page and the part of the screen the
    // window first covered.
    window.Show(EShowState::Maximized);
    QApplication::processEvents();
    loop.InvalidateAll();
    loop.PaintInvalid();
    const QImage& frame = window.Frame();
    // Keeps the fixed points below inside the frame, the farthest being (300, 250).
    ASSERT_GT(frame.width(), 400);
    ASSERT_GT(frame.height(), 300);
    // Where page pixel (0, 0) lies in the pattern. The screen's own origin is taken off because a
    // screen need not begin at (0, 0) of the desktop.
    const QPoint corner = window.widget()->mapToGlobal(window.Mapping().target.topLeft()) - area.topLeft();
    int wrong = 0;
    // The first two points lie within the page of 120 x 80, (119, 79) being its last pixel. The
    // others lie beyond it, up to the last corner of the maximised frame.
    for (const QPoint at : {QPoint(10, 10), QPoint(119, 79), QPoint(130, 20), QPoint(300, 250),
                            QPoint(frame.width() - 1, frame.height() - 1)}) {
        const QRgb expected = pattern.pixel(corner + at);
        if ((frame.pixel(at) & 0xFFFFFF) != (expected & 0xFFFFFF) && wrong++ < 5)
            ADD_FAILURE() << "page pixel (" << at.x() << ", " << at.y() << ") is #" << std::hex
                          << (frame.pixel(at) & 0xFFFFFF) << ", the screen behind it #" << (expected & 0xFFFFFF);
    }
    EXPECT_EQ(wrong, 0);
}

// A box shown by a mouse-down script: the release goes to the box, not to the player.
struct SModalOnPress : SRecorder {
    CQtWindow* window = nullptr;
    CQtDialogs dialogs;
    QWidget* grabberWhileShown = nullptr;
    void OnMouseDown(EMouseButton b, SPoint p, uint32_t state) override
    {
        SRecorder::OnMouseDown(b, p, state);
        window->CaptureMouse(true);   // as a held button does
        // Queued before the box exists and run by the box's event loop. The grabber has to be read
        // here, while the box is up, because the state after it closes says nothing about whether
        // a click could get through.
        QTimer::singleShot(0, [this] {
            grabberWhileShown = QWidget::mouseGrabber();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                    box->button(QMessageBox::Ok)->click();
        });
        // Does not return until the timer above has pressed OK, so the whole life of the box lies
        // inside the mouse-down handler.
        dialogs.MessageBox(MessageBoxFromFlags("T", "Pressed", 0));
    }
    void OnMouseMove(SPoint p, uint32_t state) override
    {
        log.push_back("move" + std::to_string(p.x) + "," + std::to_string(p.y) + (state & kStateLButton ? "L" : ""));
    }
};

TEST(QtWindowModal, BoxOnPressEndsTheCaptureAndForgetsTheSwallowedRelease)
{
    CQtMessageLoop loop;
    CQtWindow window;
    SModalOnPress rec;
    rec.window = &window;
    loop.SetHandler(&rec);
    loop.AttachWindow(&window);
    window.SetViewScale(2.0);
    window.SetClientSize({100, 80});
    window.Show(EShowState::Normal);
    QApplication::processEvents();
    QWidget* w = window.widget();
    // Widget point (61, 81) is page point (30, 40), away from the press at (10, 20), so the move
    // expected after the box can only come from the real pointer.
    QCursor::setPos(w->mapToGlobal(QPoint(61, 81)));
    QApplication::processEvents();
    rec.log.clear();

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(21, 41), w->mapToGlobal(QPointF(21, 41)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_EQ(rec.grabberWhileShown, nullptr);   // else no click could reach the box
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The window never gets a release for this press. Unless the loop forgets the button, it would
    // stay down, and the move in the log would end in "L".
    EXPECT_FALSE(loop.IsKeyDown(kVkLButton));
    // Where the pointer rests after the box, with no button held.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down10,20", "move30,40"}));
}

TEST(QtDialogs, MessageBoxesReturnTheOriginalIdsAndTimeOut)
{
    CQtDialogs dialogs;
    SMessageBox timed = MessageBoxFromFlags("T", "x", 4);
    // Nobody answers this box, so the result can only be the one set for the timeout.
    timed.timeoutMs = 1;
    timed.timeoutResult = kIdNone;
    EXPECT_EQ(dialogs.MessageBox(timed), kIdNone);

    // Press "No" as soon as the box is up.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.MessageBox(MessageBoxFromFlags("T", "Sure?", 36)), kIdNo);

    // Escape and the close box leave a box without Cancel open; with Cancel they answer it.
    struct SCase {
        uint32_t flags;
        QMessageBox::StandardButton press;
        int expected;
    };
    for (const SCase& c : {SCase{4, QMessageBox::Yes, kIdYes}, SCase{2, QMessageBox::Retry, kIdRetry},
                           SCase{3, QMessageBox::Cancel, kIdCancel}}) {
        // Holding the case by reference is sound because the timer fires inside the MessageBox
        // call below, before the loop moves on.
        QTimer::singleShot(0, [&c] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &escape);
                    box->close();
                    // With Cancel among the buttons, Escape has already closed the box and nothing
                    // is left to press. Without it the box has survived both attempts, and the
                    // click supplies the answer.
                    if (box->isVisible())
                        box->button(c.press)->click();
                }
        });
        EXPECT_EQ(dialogs.MessageBox(MessageBoxFromFlags("T", "Answer", c.flags)), c.expected) << c.flags;
    }

    // A label that ends with its own patterns is shown as it is; any other gets them appended.
    EXPECT_EQ(CQtDialogs::NameFilters(QStringLiteral("Text files (*.txt)|*.txt;*.text|All files (*.*)|*.*|Pictures|*.bmp||"))
                  .join(u'|')
                  .toStdString(),
              "Text files (*.txt) (*.txt *.text)|All files (*.*)|Pictures (*.bmp)");
}

TEST(QtDialogs, EveryPrintDialogOffersAPdfFile)
{
    // A machine without printers prints to a PDF file, from the page pictures as from texts.
    CQtDialogs dialogs;
    for (const bool pageRange : {false, true}) {
        QStringList offered;
        // The printer names stand in a combo box inside Qt's dialog, so the entries of all its
        // combo boxes are gathered. Rejecting the dialog then ends the blocking call and makes
        // Print return false.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QPrintDialog*>(top); dialog && dialog->isVisible()) {
                    for (const QComboBox* box : dialog->findChildren<QComboBox*>())
                        for (int i = 0; i < box->count(); ++i)
                            offered << box->itemText(i);
                    dialog->reject();
                }
        });
        SPrintDialog request;
        request.pageRange = pageRange;
        EXPECT_FALSE(dialogs.Print(request)) << "cancelled";
        EXPECT_TRUE(offered.contains(QStringLiteral("Print to File (PDF)"))) << pageRange << ": "
                                                                             << offered.join(", ").toStdString();
    }
}

TEST(QtClipboard, TextRoundTripsThroughTheCodePage)
{
    CQtClipboard clipboard;
    // Byte 0x80 is the telling one: the code page has the euro sign there, while Latin-1 has a
    // control character. The space between the two also ends the first hex escape.
    ASSERT_TRUE(clipboard.SetText("caf\xe9 \x80"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\u00e9 \u20ac"));
    EXPECT_EQ(clipboard.GetText(), std::optional<std::string>("caf\xe9 \x80"));
}

} // namespace
