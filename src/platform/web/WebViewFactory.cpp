/*
 * Makes the views and afterwards serves them as a group: it holds the clock for them, passes mouse
 * events to them and paints them into screenshots. It keeps only weak references, so a view lives
 * as long as its owner holds it, and Live drops the dead ones at each use. The list stays in order
 * of creation, which decides both which view gets a click and which is painted on top.
 */
#include "platform/web/WebViewFactory.h"

#include "platform/web/BrowserHost.h"
#include "platform/web/PageWidget.h"
#include "platform/web/PlayerScheme.h"
#include "platform/web/RuffleView.h"
#include "platform/web/WebEngineSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <algorithm>

// The Ruffle page is a resource of this (static) library; it must be pulled in by name.
static void InitialiseWebResources()
{
    // The macro declares a function in the scope around it, so this wrapper must stay outside the
    // namespace.
    Q_INIT_RESOURCE(web);
}

namespace qlx {

namespace {

// Private profiles: no cache, cookies or storage on disk, nothing kept after the run.
std::unique_ptr<QWebEngineProfile> PrivateProfile()
{
    // A profile made without a name is off the record, which keeps its storage in memory.
    auto profile = std::make_unique<QWebEngineProfile>();
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    return profile;
}

// Handles the events that arrive within `ms`, sleeping until one does.
void WaitForEvents(qint64 ms)
{
    // The timer guarantees an event, without which the wait below could sleep forever. It can
    // return early on any other event, so callers loop and check the time themselves.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(int(std::max<qint64>(ms, 1)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

CWebViewFactory::CWebViewFactory(CQtWindow* window) : m_window(window), m_canStart(WebEngineCanStart())
{
    InitialiseWebResources();
}

CWebViewFactory::~CWebViewFactory()
{
    // Views still alive now belong to objects that outlive the factory; none should.
    m_views.clear();
}

void CWebViewFactory::MakeBrowserProfile()
{
    if (m_browserProfile)
        return;
    m_browserProfile = PrivateProfile();
    // The profile does not own its handlers, so the factory keeps this one; it serves all link
    // schemes.
    m_linkScheme = std::make_unique<CLinkSchemeHandler>();
    for (std::string_view link : kLinkSchemes)
        m_browserProfile->installUrlSchemeHandler(QByteArray(link.data(), qsizetype(link.size())), m_linkScheme.get());
}

void CWebViewFactory::MakeFlashProfile()
{
    if (m_flashProfile)
        return;
    // Only this profile gets the handler of the player's scheme, so pages in browser hosts cannot
    // load movie files through it.
    m_flashProfile = PrivateProfile();
    m_playerScheme = std::make_unique<CPlayerSchemeHandler>();
    m_flashProfile->installUrlSchemeHandler(QByteArray(kPlayerScheme.data(), qsizetype(kPlayerScheme.size())),
                                            m_playerScheme.get());
}

namespace {

// Views are widgets: a program without a widgets application object (a tool, a test of the engine
// alone) gets none.
bool WidgetsRun()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

std::shared_ptr<IWebHostWindow> CWebViewFactory::CreateWebHost(const SRect& pageRect)
{
    if (!WidgetsRun())
        return nullptr;
    // Without a working engine the host is still made, with a null profile, and can show its
    // picture; a Flash view is refused instead.
    if (m_canStart)
        MakeBrowserProfile();
    auto host = std::make_shared<CBrowserHost>(m_window, m_browserProfile.get(), m_canStart, pageRect);
    m_views.push_back(host);
    return host;
}

std::shared_ptr<IFlashView> CWebViewFactory::CreateFlashView(const SRect& pageRect, const std::string& ruffleFolder)
{
    if (!m_canStart || !WidgetsRun())
        return nullptr;
    MakeFlashProfile();
    // All Flash views share this handler, so the folder given last also serves later requests of
    // earlier views.
    m_playerScheme->SetRuffleFolder(QString::fromStdString(ruffleFolder));
    auto view = std::make_shared<CRuffleView>(m_window, m_flashProfile.get(), *m_playerScheme, pageRect);
    m_views.push_back(view);
    return view;
}

// The returned shared pointers keep the views alive while the caller walks the list, even if an
// owner lets go meanwhile.
template <typename T> std::vector<std::shared_ptr<T>> CWebViewFactory::Live()
{
    std::erase_if(m_views, [](const std::weak_ptr<IPacedView>& view) { return view.expired(); });
    std::vector<std::shared_ptr<T>> live;
    for (const auto& weak : m_views)
        if (std::shared_ptr<IPacedView> view = weak.lock())
            live.push_back(std::move(view));
    return live;
}

bool CWebViewFactory::AnyShown()
{
    for (const auto& view : Live<IPacedView>())
        if (view->Widget() && view->Widget()->Shown())
            return true;
    return false;
}

// Lets real time pass for the span from `from` to `to` while a view is shown, and returns the time
// reached. With no view, or only hidden ones, it returns `to` at once.
uint64_t CWebViewFactory::Pace(uint64_t from, uint64_t to, const std::function<bool()>& interrupted)
{
    const std::vector<std::shared_ptr<IPacedView>> views = Live<IPacedView>();
    if (views.empty())
        return to;
    // Hidden views still load and talk to the player; they only do not hold the clock.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    auto shown = [&views] {
        return std::any_of(views.begin(), views.end(),
                           [](const auto& view) { return view->Widget() && view->Widget()->Shown(); });
    };
    if (!shown())
        return to;
    auto busy = [this, &views] {
        // A view holds the clock only while it is shown and has been loading for less than the
        // limit, so a page that never finishes delays the run by a bounded time.
        return std::any_of(views.begin(), views.end(), [this](const auto& view) {
            const std::optional<qint64> loading = view->LoadingFor();
            return view->Widget() && view->Widget()->Shown() && loading && *loading < m_loadWaitMs;
        });
    };
    while (busy() && !interrupted())
        WaitForEvents(5);
    // Waiting for a load does not count as elapsed time, so an interruption here gives back the
    // starting time.
    if (interrupted())
        return from;
    QElapsedTimer clock;
    clock.start();
    const qint64 span = qint64(to - from);
    while (clock.elapsed() < span) {
        // Short waits let the interruption be noticed soon. From 1000 to 1050, an interruption
        // after 20 ms returns 1020; the minimum keeps the result from passing `to`.
        WaitForEvents(std::min<qint64>(span - clock.elapsed(), 5));
        if (interrupted())
            return from + uint64_t(std::min(clock.elapsed(), span));
    }
    return to;
}

namespace {

// Whether a page point falls on the visible part of a view.
bool OnView(CPageWidget& widget, SPoint point)
{
    const SRect r = widget.PageRect();
    if (!widget.Shown() || !r.Contains(point))
        return false;
    // The region is relative to the view: with its left edge at 100, page x 130 is tested as 30.
    // No region means the whole rectangle is visible.
    const std::optional<CRegion>& region = widget.Region();
    return !region || region->Contains({point.x - r.left, point.y - r.top});
}

Qt::MouseButton QtButton(EMouseButton button)
{
    switch (button) {
    case EMouseButton::Left: return Qt::LeftButton;
    case EMouseButton::Right: return Qt::RightButton;
    case EMouseButton::Middle: return Qt::MiddleButton;
    }
    return Qt::LeftButton;
}

} // namespace

// Returns true when a view took the event, and false for other kinds of input or when no view lies
// under the point.
bool CWebViewFactory::Route(const SInputEvent& event)
{
    using EKind = SInputEvent::EKind;
    const bool mouse = event.kind == EKind::MouseDown || event.kind == EKind::MouseUp
        || event.kind == EKind::MouseDoubleClick || event.kind == EKind::MouseMove;
    if (!mouse)
        return false;
    std::shared_ptr<IPacedView> target = m_capture.lock();
    if (!target) {
        // The loop does not stop at the first hit, so of overlapping views the one made last wins,
        // which is also the one PaintViews draws on top.
        for (const auto& view : Live<IPacedView>())
            if (CPageWidget* widget = view->Widget(); widget && OnView(*widget, event.point))
                target = view;
    }
    if (!target || !target->Widget())
        return false;
    // From press to release the events stay with the view that was pressed, even when the pointer
    // leaves it, so drags work. The weak reference lets go by itself if that view is destroyed.
    if (event.kind == EKind::MouseDown)
        m_capture = target;
    else if (event.kind == EKind::MouseUp)
        m_capture.reset();
    // The event goes to the widget under the point inside the view, as a window would send it.
    CPageWidget& host = *target->Widget();
    const SRect r = host.PageRect();
    // The point goes through the same scaling as the layout by way of a 1 by 1 rectangle: 30 page
    // pixels into the view at scale 1.5 is widget pixel 45.
    const QPoint local = host.ToWidget(SRect::FromSize(event.point.x - r.left, event.point.y - r.top, 1, 1)).topLeft();
    QWidget* receiver = host.childAt(local);
    if (!receiver)
        receiver = &host;
    const QPointF at = receiver->mapFrom(&host, local);
    const QPointF global = receiver->mapToGlobal(at);
    const Qt::MouseButton button = event.kind == EKind::MouseMove ? Qt::NoButton : QtButton(event.button);
    const QEvent::Type type = event.kind == EKind::MouseDown ? QEvent::MouseButtonPress
        : event.kind == EKind::MouseUp ? QEvent::MouseButtonRelease
        : event.kind == EKind::MouseDoubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseMove;
    // Qt lists the pressed button as held on a press but no longer on its release, and a move has
    // no button of its own. A move during a capture reports the left button as held, so the page
    // sees a drag.
    Qt::MouseButtons held = event.kind == EKind::MouseUp || event.kind == EKind::MouseMove ? Qt::NoButton : button;
    if (event.kind == EKind::MouseMove && !m_capture.expired())
        held = Qt::LeftButton;
    QMouseEvent mouseEvent(type, at, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &mouseEvent);
    return true;
}

void CWebViewFactory::PaintViews(QImage& page)
{
    QPainter painter(&page);
    for (const auto& view : Live<IPacedView>()) {
        CPageWidget* widget = view->Widget();
        if (!widget || !widget->Shown())
            continue;
        const SRect r = widget->PageRect();
        painter.save();
        QRegion clip(r.left, r.top, r.Width(), r.Height());
        if (const std::optional<CRegion>& region = widget->Region()) {
            // The region's parts are shifted to the view's place on the page: a part at 10, 5 in a
            // view at 100, 50 is clipped at 110, 55.
            QRegion visible;
            for (const SRect& part : region->Rects())
                visible += QRect(r.left + part.left, r.top + part.top, part.Width(), part.Height());
            clip = visible;
        }
        painter.setClipRegion(clip);
        painter.drawImage(r.left, r.top, widget->PagePicture());
        painter.restore();
    }
}

} // namespace qlx
