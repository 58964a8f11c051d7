/*
 * Shows a running player's pages, objects, variables, log and script trace in a separate window,
 * and lets the user hold a script at a line. A timer drives Refresh, which polls the player and
 * leaves a view alone when its content is unchanged; log and trace lines are queued as they arrive
 * and written out by FlushTexts. A stop happens inside OnScriptLine, which runs a nested event
 * loop until Step or Continue quits it. The flags m_breakRequested (stop at the next line) and
 * m_stopped (held now) decide what the buttons and handlers may do.
 */
#include "app/inspector/InspectorWindow.h"

#include "app/PlayerWnd.h"
#include "app/RunLog.h"
#include "model/ObjectKinds.h"
#include "model/PageManager.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtWindow.h"
#include "script/ScriptHost.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace qlx {

namespace {

constexpr int kRefreshMs = 200;
// Bounds the text views and also the queues that feed them, so a burst of lines between two
// refreshes holds no more than a view could show.
constexpr int kMaxTextLines = 5000;
constexpr int kMaxVariableRows = 5000;

// The top-level widget: closing the inspector lets stopped scripts go on.
class CInspectorRoot : public QWidget {
public:
    std::function<void()> closed;

protected:
    // Closing only hides the widget, which m_root goes on owning. The hook runs first, since with
    // the window gone there would be no button left to release a held script.
    void closeEvent(QCloseEvent* event) override
    {
        if (closed)
            closed();
        QWidget::closeEvent(event);
    }
};

QString RectText(const SRect& r)
{
    return QStringLiteral("%1, %2, %3, %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

QString KindText(int32_t kind)
{
    const std::string_view name = ObjectKindName(kind);
    // The name is passed with its length because a string_view need not end in a null character.
    // Kinds without a name show their number.
    return name.empty() ? QString::number(kind) : QString::fromLatin1(name.data(), int(name.size()));
}

QPlainTextEdit* MakeTextView()
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setMaximumBlockCount(kMaxTextLines);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    return view;
}

// Joins the queue into a single append, so the view is updated once per flush and not once per
// line. The early return matters: appending an empty string would still add a blank line.
void AppendLines(QPlainTextEdit* view, std::deque<QString>& lines)
{
    if (lines.empty())
        return;
    QStringList joined;
    for (QString& line : lines)
        joined.append(std::move(line));
    lines.clear();
    view->appendPlainText(joined.join(QLatin1Char('\n')));
}

void Keep(std::deque<QString>& lines, QString line)
{
    // The oldest line gives way, as it does in the views, so the latest output survives.
    lines.push_back(std::move(line));
    if (lines.size() > size_t(kMaxTextLines))
        lines.pop_front();
}

} // namespace

// A frame drawn over the player's page around the selected object; it takes no input.
class CInspectorWindow::COutline : public QWidget {
public:
    explicit COutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        hide();
    }
    // The rectangle is in the parent widget's coordinates. The overlay is laid over the whole
    // parent from its origin, so paintEvent can use the same numbers. Geometry and stacking are
    // set on every call because the player's window may have been resized since the last one.
    void Frame(const QRect& rect)
    {
        m_rect = rect;
        setGeometry(parentWidget()->rect());
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(QColor(255, 0, 160), 2, Qt::DashLine);
        painter.setPen(pen);
        // drawRect's far edges lie one past the rectangle's last pixel, so only the near edges are
        // moved: an object covering pixels 20 to 29 gets its lines at 19 and 30.
        painter.drawRect(m_rect.adjusted(-1, -1, 0, 0));
    }

private:
    QRect m_rect;
};

CInspectorWindow::CInspectorWindow(CPlayerWnd& player, CQtMessageLoop& loop, CQtWindow* window, CCodePage codePage)
    : m_player(player), m_loop(loop), m_window(window), m_codePage(std::move(codePage))
{
    // The widgets must exist before the first Refresh fills them. The timer belongs to m_root and
    // so stops with the widgets it updates.
    Build();
    // The outline has the player's widget as its Qt parent but is owned here, so the inspector has
    // to be destroyed before that widget is. Without a window there is no outline, and
    // OutlineSelection then only records the selection.
    if (m_window && m_window->widget())
        m_outline = std::make_unique<COutline>(m_window->widget());
    m_refresh = new QTimer(m_root.get());
    QObject::connect(m_refresh, &QTimer::timeout, m_root.get(), [this] { Refresh(); });
    m_refresh->start(kRefreshMs);
    Refresh();
}

CInspectorWindow::~CInspectorWindow()
{
    Continue();
}

// Assembles everything under a local root and hands it to m_root at the end. The connections use
// the root as their context object, so they end with it. SetButtons comes last because it needs
// the three buttons and the page list.
void CInspectorWindow::Build()
{
    auto root = std::make_unique<CInspectorRoot>();
    root->closed = [this] { Continue(); };
    root->setWindowTitle(QStringLiteral("qlxplayer inspector"));

    m_pauseButton = new QPushButton(QStringLiteral("Pause"));
    m_stepButton = new QPushButton(QStringLiteral("Step"));
    m_continueButton = new QPushButton(QStringLiteral("Continue"));
    m_status = new QLabel(QStringLiteral("Running"));
    QObject::connect(m_pauseButton, &QPushButton::clicked, root.get(), [this] { Pause(); });
    QObject::connect(m_stepButton, &QPushButton::clicked, root.get(), [this] { Step(); });
    QObject::connect(m_continueButton, &QPushButton::clicked, root.get(), [this] { Continue(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pauseButton);
    buttons->addWidget(m_stepButton);
    buttons->addWidget(m_continueButton);
    buttons->addWidget(m_status, 1);

    m_pages = new QListWidget;
    m_pages->setToolTip(QStringLiteral("Double click goes to a page"));
    // RefreshPages adds one row per page in page order, so the row number serves as the page
    // index.
    QObject::connect(m_pages, &QListWidget::itemDoubleClicked, root.get(),
                     [this](QListWidgetItem* item) { GoToPage(m_pages->row(item)); });

    m_objects = new QTreeWidget;
    m_objects->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Rectangle"),
                                QStringLiteral("Hidden")});
    m_objects->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QObject::connect(m_objects, &QTreeWidget::itemSelectionChanged, root.get(), [this] { OutlineSelection(); });

    m_filter = new QLineEdit;
    m_filter->setPlaceholderText(QStringLiteral("Filter variables"));
    QObject::connect(m_filter, &QLineEdit::textChanged, root.get(), [this] { RefreshVariables(); });
    m_variables = new QTableWidget(0, 3);
    m_variables->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("Text")});
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->verticalHeader()->hide();
    m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* variables = new QWidget;
    auto* variablesLayout = new QVBoxLayout(variables);
    variablesLayout->setContentsMargins(0, 0, 0, 0);
    variablesLayout->addWidget(m_filter);
    variablesLayout->addWidget(m_variables);

    auto* views = new QSplitter(Qt::Horizontal);
    views->addWidget(m_pages);
    views->addWidget(m_objects);
    views->addWidget(variables);
    views->setStretchFactor(1, 2);
    views->setStretchFactor(2, 2);
    views->setSizes({140, 300, 260});

    m_log = MakeTextView();
    m_trace = MakeTextView();
    auto* texts = new QTabWidget;
    texts->addTab(m_log, QStringLiteral("Log"));
    texts->addTab(m_trace, QStringLiteral("Trace"));

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(views);
    split->addWidget(texts);
    auto* layout = new QVBoxLayout(root.get());
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    root->resize(700, 520);
    m_root = std::move(root);
    SetButtons();
}

void CInspectorWindow::Show()
{
    // Beside the player's window, on the side of the screen with room for it; over the screen's
    // left edge when neither side has room.
    if (m_window && m_window->widget()) {
        const QWidget* player = m_window->widget();
        const QRect frame = player->frameGeometry();
        if (const QScreen* screen = player->screen()) {
            const QRect room = screen->availableGeometry();
            const int width = m_root->frameGeometry().width();
            // QRect::right() is the last pixel inside, hence the + 1 on both sides. With the
            // player's frame ending at 739, a width of 700 and a screen ending at 1919, 740 + 700
            // = 1440 fits within 1920 and the inspector goes to x = 740.
            if (frame.right() + 1 + width <= room.right() + 1)
                m_root->move(frame.right() + 1, std::max(room.top(), frame.top()));
            else if (frame.left() - width >= room.left())
                m_root->move(frame.left() - width, std::max(room.top(), frame.top()));
            else
                m_root->move(room.left(), room.top());
        }
    }
    m_root->show();
}

void CInspectorWindow::OnLogLine(std::string_view line)
{
    // Only queued here; the text reaches the view at the next Refresh.
    Keep(m_pendingLog, Text(line));
}

// Traces the line and, if a stop was requested, does not return until the user releases it, which
// is what holds the script before that line. The player's message loop is held for the same time.
void CInspectorWindow::OnScriptLine(const CScript& script, size_t index, const CScriptLine& line)
{
    const std::string text = DescribeScriptLine(line);
    // Lines are numbered from 1 for the reader: index 0 is shown as 1.
    const QString where = Text(EscapeLogText(script.ownerName)) + QStringLiteral(" | ") + QString::number(index + 1);
    if (!text.empty())
        Keep(m_pendingTrace, where + QStringLiteral(" | ") + Text(EscapeLogText(text)));
    // A line reported while another is already held is traced but does not stop. A second stop
    // would overwrite m_wait and nest another event loop.
    if (!m_breakRequested || m_stopped)
        return;
    // Cleared before the wait, so that finding it set afterwards can only mean a new request, such
    // as Step, made during the stop.
    m_breakRequested = false;
    m_stopped = true;
    m_status->setText(QStringLiteral("Stopped before ") + where + QStringLiteral(": ") + Text(text));
    m_loop.Hold(true);
    SetButtons();
    // Shows the state the line is about to act on, and flushes the trace so that the held line is
    // already in it.
    Refresh();
    QEventLoop wait;
    // Points at a local object, so it must be reset as soon as exec returns; Continue takes a
    // non-null m_wait to mean that a loop is running.
    m_wait = &wait;
    wait.exec();
    m_wait = nullptr;
    m_stopped = false;
    m_loop.Hold(false);
    // After Step the stopped text stays until the next stop replaces it, which avoids a flicker of
    // "Running" between two lines.
    if (!m_breakRequested)
        m_status->setText(QStringLiteral("Running"));
    SetButtons();
}

void CInspectorWindow::Pause()
{
    if (m_stopped)
        return;
    m_breakRequested = true;
    m_status->setText(QStringLiteral("Pausing before the next script line"));
    SetButtons();
}

// A step is a stop request for the next line followed by the release of this one. The flag has to
// be set by the time OnScriptLine resumes, as it reads it to choose the status text.
void CInspectorWindow::Step()
{
    if (!m_stopped)
        return;
    m_breakRequested = true;
    m_wait->quit();
}

// Withdraws a pending request and releases a held script; it also serves the close hook and the
// destructor, so it has to work in any state. During a stop OnScriptLine sets the status itself
// once its loop ends. m_stopped is still true at that moment, so the buttons settle only with the
// SetButtons call there.
void CInspectorWindow::Continue()
{
    m_breakRequested = false;
    if (m_wait)
        m_wait->quit();
    else if (m_status)
        m_status->setText(QStringLiteral("Running"));
    if (m_pauseButton)
        SetButtons();
}

// Running enables Pause alone, a pending request Continue alone, and a stop both Step and
// Continue. Call it after each change of m_stopped or m_breakRequested.
void CInspectorWindow::SetButtons()
{
    m_pauseButton->setEnabled(!m_stopped && !m_breakRequested);
    m_stepButton->setEnabled(m_stopped);
    m_continueButton->setEnabled(m_stopped || m_breakRequested);
    // Going to another page in the middle of a stopped line would run the page change inside it.
    m_pages->setEnabled(!m_stopped);
}

void CInspectorWindow::Refresh()
{
    RefreshPages();
    RefreshObjects();
    RefreshVariables();
    FlushTexts();
}

void CInspectorWindow::FlushTexts()
{
    AppendLines(m_log, m_pendingLog);
    AppendLines(m_trace, m_pendingTrace);
}

void CInspectorWindow::RefreshPages()
{
    CPageManager* pages = m_player.PageManager();
    std::vector<std::string> names;
    const CPage* current = pages ? pages->CurrentPage() : nullptr;
    if (pages)
        for (const auto& page : pages->pages)
            names.push_back(page->name);
    // Rebuilding would lose the list's selection and scroll position at every tick, so it is done
    // only when a name, the order or the current page differs.
    if (names == m_shownPages && current == m_shownCurrent)
        return;
    m_shownPages = names;
    m_shownCurrent = current;
    m_pages->clear();
    for (size_t i = 0; i < names.size(); ++i) {
        const bool isCurrent = pages->pages[i].get() == current;
        auto* item = new QListWidgetItem((isCurrent ? QStringLiteral("\u25B6 ") : QStringLiteral("   ")) + Text(names[i]));
        QFont font = item->font();
        font.setBold(isCurrent);
        item->setFont(font);
        m_pages->addItem(item);
    }
}

void CInspectorWindow::AddObjects(QTreeWidgetItem* parent, CPage* page)
{
    if (!page)
        return;
    for (const auto& object : page->objects) {
        auto* item = new QTreeWidgetItem(parent, {KindText(object->kind), Text(object->name), RectText(object->rect),
                                                  object->hidden ? QStringLiteral("yes") : QString()});
        // The tree keeps a plain pointer and does not own the object. Layer rows and group member
        // rows carry none and read back as null.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(object.get())));
        // A group lists its members under it.
        if (object->kind == kKindGroup)
            for (const std::string& member : object->stringList)
                new QTreeWidgetItem(item, {QString(), Text(member), QString(), QString()});
    }
}

void CInspectorWindow::RefreshObjects()
{
    CPageManager* pages = m_player.PageManager();
    CPage* layers[3] = {pages ? pages->CurrentPage() : nullptr, pages ? pages->masterPage.get() : nullptr,
                        pages ? pages->masterLayer.get() : nullptr};
    std::vector<const CPageObject*> shown;
    for (CPage* page : layers) {
        // With object A on the page the list is null, A, null, null; moved to the master page it
        // becomes null, null, A, null, which compares as different.
        shown.push_back(nullptr);   // a layer's mark, so that moving objects between layers counts
        if (page)
            for (const auto& object : page->objects)
                shown.push_back(object.get());
    }
    // Equal lists also show that the pointers stored in the tree are still among the player's
    // objects, so they can be followed below. Reading happens only after this comparison.
    if (shown == m_shownObjects) {
        // Same objects: only the rectangles and the hidden flags may have changed.
        for (int top = 0; top < m_objects->topLevelItemCount(); ++top) {
            QTreeWidgetItem* layer = m_objects->topLevelItem(top);
            for (int i = 0; i < layer->childCount(); ++i) {
                QTreeWidgetItem* item = layer->child(i);
                const auto* object = static_cast<const CPageObject*>(item->data(0, Qt::UserRole).value<void*>());
                item->setText(2, RectText(object->rect));
                item->setText(3, object->hidden ? QStringLiteral("yes") : QString());
            }
        }
        // The selected object may have moved, so its frame is placed again.
        OutlineSelection();
        return;
    }
    m_shownObjects = std::move(shown);
    // The old pointers go together with the rows that hold them. Clearing also drops the
    // selection, so the call at the end hides the frame until the user selects again.
    m_outlined = nullptr;
    m_objects->clear();
    const QString titles[3] = {layers[0] ? Text(layers[0]->name) : QStringLiteral("(no page)"),
                               QStringLiteral("Master Page"), QStringLiteral("Master Layer")};
    for (int i = 0; i < 3; ++i) {
        auto* layer = new QTreeWidgetItem(m_objects, {titles[i]});
        AddObjects(layer, layers[i]);
        layer->setExpanded(true);
    }
    OutlineSelection();
}

void CInspectorWindow::RefreshVariables()
{
    const QString filter = m_filter->text();
    std::string listing;
    std::vector<const CVariable*> rows;
    for (const CVariable* variable : m_player.Evaluator().Variables()) {
        if (!filter.isEmpty() && !Text(variable->name).contains(filter, Qt::CaseInsensitive))
            continue;
        // The limit counts rows that passed the filter, so filtering can still reach variables
        // beyond the first 5000.
        if (rows.size() == size_t(kMaxVariableRows))
            break;
        rows.push_back(variable);
        listing += variable->name + '\t' + CEvaluator::FormatNumber(variable->number) + '\t' + variable->text + '\n';
    }
    // The joined text is a snapshot of all the rows. The row count is compared as well, since a
    // tab or line break inside a variable's text could make different rows read the same.
    if (listing == m_shownVariables && m_variables->rowCount() == int(rows.size()))
        return;
    m_shownVariables = std::move(listing);
    m_variables->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const CVariable& v = *rows[size_t(row)];
        const QString cells[3] = {Text(v.name), QString::fromStdString(CEvaluator::FormatNumber(v.number)), Text(v.text)};
        for (int column = 0; column < 3; ++column) {
            // Cells are created once, owned by the table from then on, and written only when their
            // text differs, so one changing variable does not disturb the others.
            QTableWidgetItem* item = m_variables->item(row, column);
            if (!item)
                m_variables->setItem(row, column, item = new QTableWidgetItem);
            if (item->text() != cells[column])
                item->setText(cells[column]);
        }
    }
}

void CInspectorWindow::GoToPage(int row)
{
    // The row is checked against m_shownPages, the names the list was built from, and the page is
    // then requested by that name. A held script blocks the change.
    if (m_stopped || row < 0 || size_t(row) >= m_shownPages.size())
        return;
    m_player.ChangePage(kPageByName, m_shownPages[size_t(row)]);
    Refresh();
}

void CInspectorWindow::OutlineSelection()
{
    const QList<QTreeWidgetItem*> selected = m_objects->selectedItems();
    const CPageObject* object = nullptr;
    // Only the first selected row counts. Layer and group member rows give null, which hides the
    // frame.
    if (!selected.isEmpty())
        object = static_cast<const CPageObject*>(selected.front()->data(0, Qt::UserRole).value<void*>());
    m_outlined = object;
    if (!m_outline)
        return;
    if (!object) {
        m_outline->hide();
        return;
    }
    // Converts from page to widget coordinates, as Frame expects. m_window needs no test here
    // because m_outline exists only when there is a window.
    m_outline->Frame(m_window->Mapping().ToWidget(object->rect.Normalized()));
}

} // namespace qlx
