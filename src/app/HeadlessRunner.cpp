/*
 * Turns an event script into input and actions on the virtual clock, runs the player through them
 * and writes the screenshot and variable listing. Run schedules everything, the end included,
 * before the first page starts, and then advances the loop to the end time. The end can come from
 * the scheduled action, the project itself, the quit time, a stop signal or the real-time timeout;
 * each way leads through WriteOutputs, which acts once. A failed screenshot does not stop the run
 * but is remembered for the exit status.
 */
#include "app/HeadlessRunner.h"

#include "app/PlayerWnd.h"
#include "app/RunLog.h"
#include "app/RunTimeout.h"
#include "platform/BubbleWindow.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QString>

#include <cmath>
#include <optional>

namespace qlx {

namespace {

// How long the player may take to come back to a script line or a message after --timeout
// expired before the process is ended without it.
constexpr std::chrono::seconds kTimeoutGrace{5};
// Ten years: beyond that the clock arithmetic of the wait could overflow.
constexpr int64_t kLongestTimeout = int64_t(10) * 366 * 24 * 3600;

SInputEvent Mouse(SInputEvent::EKind kind, EMouseButton button, SPoint point)
{
    SInputEvent event;
    event.kind = kind;
    event.button = button;
    event.point = point;
    return event;
}

SInputEvent Key(SInputEvent::EKind kind, int virtualKey)
{
    SInputEvent event;
    event.kind = kind;
    event.virtualKey = virtualKey;
    return event;
}

} // namespace

// The player, loop and window are held by reference and not owned, so they must outlive the
// runner.
CHeadlessRunner::CHeadlessRunner(CPlayerWnd& player, CHeadlessMessageLoop& loop, CHeadlessWindow& window,
                                 TPrint print, TPrint error, std::function<std::string(std::string_view)> textToUtf8)
    : m_player(player), m_loop(loop), m_window(window), m_print(std::move(print)), m_error(std::move(error)),
      m_toUtf8(std::move(textToUtf8))
{
}

std::string CHeadlessRunner::FormatVariables(const CEvaluator& evaluator,
                                             const std::function<std::string(std::string_view)>& textToUtf8)
{
    std::string listing;
    for (const CVariable* variable : evaluator.Variables()) {
        std::string line = EscapeLogText(variable->name) + "\t" + CEvaluator::FormatNumber(variable->number) + "\t"
            + EscapeLogText(variable->text);
        // The finished line is converted as a whole, name and text together; without a converter
        // the project's bytes go out unchanged.
        listing += textToUtf8 ? textToUtf8(line) : line;
        listing += '\n';
    }
    return listing;
}

QImage CHeadlessRunner::Screenshot()
{
    // The player prepares and the window repaints before the frame is read; otherwise the picture
    // could miss changes not yet painted. The frame is then copied, so the child painter draws on
    // the copy and leaves the window's own frame untouched.
    m_player.PrepareSnapshot();
    m_loop.UpdateWindow();
    // The window shows its frame multiplied by the view scale, each page pixel a square block.
    QImage frame = m_window.Frame().copy();
    if (m_childPainter && !frame.isNull())
        m_childPainter(frame);
    // Scaling comes after the child painter, which works at page scale, and before the bubble,
    // which keeps its own size. The fast transformation repeats pixels without blending them.
    // Sizes are rounded: at scale 1.5, a width of 641 gives 962.
    const double scale = m_window.ViewScale();
    QImage shot = scale == 1.0 || frame.isNull()
        ? frame
        : frame.scaled(int(std::lround(frame.width() * scale)), int(std::lround(frame.height() * scale)),
                       Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Pop-ups lie over the window where the screen shows them, at their own size; the part over
    // the window is seen.
    if (m_bubble && m_bubble->IsVisible() && !shot.isNull()) {
        // The bubble's position is in screen coordinates, so the client origin is subtracted: with
        // the origin at (100, 50), a bubble at (130, 90) is drawn at (30, 40).
        const SPoint origin = m_window.ClientToScreen({0, 0});
        const SPoint at = m_bubble->Position();
        QPainter painter(&shot);
        painter.drawImage(at.x - origin.x, at.y - origin.y, m_bubble->Picture());
    }
    return shot;
}

bool CHeadlessRunner::SaveScreenshot(const std::string& path)
{
    QImage image = Screenshot();
    if (image.isNull() || !image.save(QString::fromStdString(path), "PNG")) {
        m_error("qlxplayer: cannot write the screenshot " + path + "\n");
        // The run goes on after a failure; Run turns this flag into exit status 1 at the end.
        m_writeFailed = true;
        return false;
    }
    return true;
}

void CHeadlessRunner::WaitForActivation()
{
    // The one wait on real time: a second copy is another process. It ends as soon as the
    // activation has arrived over the socket; the time limit only guards against a copy that
    // never comes.
    const int before = m_activations;
    // Only an activation counted after this point ends the wait, since the count was taken on
    // entry. After 60 seconds the script carries on without reporting an error.
    QElapsedTimer clock;
    clock.start();
    while (m_activations == before && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

void CHeadlessRunner::ScheduleEvents(const SEventScript& events, uint64_t& endTime)
{
    // Only Wait moves this time on, so events between two waits share one moment and follow each
    // other just by the order in which they are scheduled here.
    uint64_t t = 0;
    // Starts outside the page, so that even a first move to (0, 0) counts as a change and is sent.
    SPoint pointer{-1, -1};
    auto moveTo = [&](SPoint point) {
        if (point == pointer)
            return;
        pointer = point;
        m_loop.ScheduleInput(t, Mouse(SInputEvent::EKind::MouseMove, EMouseButton::Left, point));
        // The cursor is placed when the move's time comes, not while the script is being
        // scheduled, and the conversion to screen coordinates uses the window's position at that
        // moment.
        m_loop.ScheduleAction(t, [this, point] { m_window.SetCursorScreenPos(m_window.ClientToScreen(point)); });
    };
    for (const SEvent& event : events.events) {
        const SPoint point{event.x, event.y};
        switch (event.kind) {
        case EEventKind::Wait:
            t += uint64_t(event.ms);
            break;
        case EEventKind::Move:
            moveTo(point);
            break;
        case EEventKind::Down:
        case EEventKind::Up:
        case EEventKind::Click:
        case EEventKind::DoubleClick:
        case EEventKind::RightDown:
        case EEventKind::RightUp: {
            // A button event at a new point is preceded by a move there, so the page sees the
            // pointer arrive before the press.
            moveTo(point);
            const EMouseButton button = event.kind == EEventKind::RightDown || event.kind == EEventKind::RightUp
                ? EMouseButton::Right : EMouseButton::Left;
            auto add = [&](SInputEvent::EKind kind) { m_loop.ScheduleInput(t, Mouse(kind, button, point)); };
            if (event.kind == EEventKind::Down || event.kind == EEventKind::RightDown)
                add(SInputEvent::EKind::MouseDown);
            else if (event.kind == EEventKind::Up || event.kind == EEventKind::RightUp)
                add(SInputEvent::EKind::MouseUp);
            else {
                add(SInputEvent::EKind::MouseDown);
                add(SInputEvent::EKind::MouseUp);
                // A double click sends down, up, double click, up: the second press arrives as
                // MouseDoubleClick in place of a second MouseDown, as Windows reports it.
                if (event.kind == EEventKind::DoubleClick) {
                    add(SInputEvent::EKind::MouseDoubleClick);
                    add(SInputEvent::EKind::MouseUp);
                }
            }
            break;
        }
        case EEventKind::Key: {
            std::vector<int> modifiers;
            if (event.shift)
                modifiers.push_back(kVkShift);
            if (event.ctrl)
                modifiers.push_back(kVkControl);
            if (event.alt)
                modifiers.push_back(kVkMenu);
            // Modifiers go down before the key and come up in reverse order after it. Shift+Ctrl+A
            // gives Shift down, Ctrl down, A down, A up, Ctrl up, Shift up.
            for (int vk : modifiers)
                m_loop.ScheduleInput(t, Key(SInputEvent::EKind::KeyDown, vk));
            m_loop.ScheduleInput(t, Key(SInputEvent::EKind::KeyDown, event.key));
            m_loop.ScheduleInput(t, Key(SInputEvent::EKind::KeyUp, event.key));
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                m_loop.ScheduleInput(t, Key(SInputEvent::EKind::KeyUp, *it));
            break;
        }
        case EEventKind::Type: {
            // Going through UCS-4 gives one Char event per code point, where UTF-16 would split a
            // character beyond the first 65536 into two. No key events go with the characters.
            const QString text = QString::fromUtf8(event.text.data(), qsizetype(event.text.size()));
            for (char32_t c : text.toUcs4()) {
                SInputEvent input;
                input.kind = SInputEvent::EKind::Char;
                input.character = c;
                m_loop.ScheduleInput(t, input);
            }
            break;
        }
        case EEventKind::Screenshot: {
            std::string file = event.text;
            m_loop.ScheduleAction(t, [this, file] { SaveScreenshot(file); });
            break;
        }
        case EEventKind::Vars:
            // The variables are read when the action runs, so the listing shows their values at
            // that point of the script.
            m_loop.ScheduleAction(t, [this] { m_print(FormatVariables(m_player.Evaluator(), m_toUtf8)); });
            break;
        case EEventKind::Close: {
            SInputEvent input;
            input.kind = SInputEvent::EKind::Close;
            m_loop.ScheduleInput(t, input);
            break;
        }
        case EEventKind::WaitActivation:
            m_loop.ScheduleAction(t, [this] { WaitForActivation(); });
            break;
        }
    }
    endTime = t;
}

void CHeadlessRunner::WriteOutputs(const SHeadlessOutputs& outputs)
{
    if (m_outputsWritten)
        return;
    // Set before anything is written, so a further call does nothing, even one made while the
    // outputs are still being written.
    m_outputsWritten = true;
    if (!outputs.screenshotFile.empty())
        SaveScreenshot(outputs.screenshotFile);
    if (outputs.printVars)
        m_print(FormatVariables(m_player.Evaluator(), m_toUtf8));
}

int CHeadlessRunner::Run(const SEventScript& events, const SHeadlessOutputs& outputs)
{
    uint64_t endTime = 0;
    ScheduleEvents(events, endTime);
    // Run time is added to the sum of the waits: waits of 200 and 300 with a run time of 1000 end
    // at 1500. A negative value counts as 0, as the unsigned conversion would make it a huge time.
    endTime += uint64_t(std::max<int64_t>(0, outputs.runForMs));
    bool endReached = false;
    m_loop.ScheduleAction(endTime, [&] {
        endReached = true;
        // Written before OnOK, so the outputs show the project before its exit path can change
        // anything.
        WriteOutputs(outputs);
        m_player.OnOK();
    });
    m_loop.SetQuitTime(uint64_t(outputs.maxTimeMs));
    std::optional<CRunTimeout> timeout;
    // The line carries the number asked for, even where the wait itself is capped below.
    const std::string timeoutLine = "timeout " + std::to_string(outputs.timeoutSeconds);
    if (outputs.timeoutSeconds > 0) {
        timeout.emplace(std::chrono::seconds(std::min<int64_t>(outputs.timeoutSeconds, kLongestTimeout)), kTimeoutGrace,
                        [this, timeoutLine] { m_player.Log(timeoutLine); }, m_stopSignal);
    }
    // One flag stops the loop and the scripts: the stop signal's, which the timeout raises too, or
    // the timeout's own.
    const std::atomic<bool>* stop = m_stopSignal ? m_stopSignal : timeout ? &timeout->StopFlag() : nullptr;
    // Both flags are set before OnInitDialog, so a script of the first page that never returns can
    // be stopped as well.
    m_loop.SetStopFlag(stop);
    m_player.Runner().SetStopFlag(stop);

    m_player.OnInitDialog();
    m_loop.AdvanceTo(endTime);
    // Detached before the exit path: a flag still raised would end the exit scripts before their
    // next line. The flag may also belong to the local timeout, which is gone once Run returns.
    m_loop.SetStopFlag(nullptr);
    m_player.Runner().SetStopFlag(nullptr);
    if (timeout) {
        if (timeout->Expired()) {
            // Nothing more runs: the outputs show the run as it stood, the exit scripts are skipped.
            m_player.Log(timeoutLine);
            WriteOutputs(outputs);
            // This status is returned even when an output could not be written.
            return CRunTimeout::kExitStatus;
        }
    }
    // The project may have ended by itself (Exit) or run into the time limit: the outputs show
    // how it ended.
    const bool endedByItself = m_player.Closed();
    WriteOutputs(outputs);
    if (!m_player.Closed())
        m_player.OnOK();
    if (m_writeFailed)
        return 1;
    // A run that a stop signal or the quit time cuts short before the end action, with the project
    // still open, gives 2. A failed output has already returned 1 above, whatever way the run
    // ended.
    return endReached || endedByItself ? 0 : 2;
}

} // namespace qlx
