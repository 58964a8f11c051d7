/*
 * Shows the player's boxes as modal Qt dialogs and turns the answers into the caller's own types.
 * Each call blocks in a nested event loop until the user answers, so CancelOpenDialogs has to be
 * reached from inside that loop to end it. Captions, filters and font names go through the code
 * page, file and folder paths through the two path converters, while login and printer strings are
 * UTF-8. An empty optional means the user cancelled or nothing usable was chosen.
 */
#include "platform/qt/QtDialogs.h"

#include "platform/Font.h"
#include "platform/QtColor.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <map>

namespace qlx {

namespace {

// Boxes without Cancel, such as Yes/No or Abort/Retry/Ignore, must be answered with a button:
// Qt would otherwise let Escape and the close box pick No or Abort by their roles.
class CAnswerRequired : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::Close) {
            // Swallowing the event is not enough: a close event starts out accepted, and Qt closes
            // the window unless it is ignored.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

CQtDialogs::CQtDialogs(QWidget* owner, CCodePage codePage) : m_owner(owner), m_codePage(std::move(codePage))
{
    SetPathConverters(nullptr, nullptr);
}

// Each converter falls back on its own when null. The fallbacks capture this object and read
// m_codePage at each call, so they must not outlive it.
void CQtDialogs::SetPathConverters(TToHost toHost, TToWindows toWindows)
{
    // Without converters paths only change their encoding; the player passes the real ones.
    m_toHost = toHost ? std::move(toHost) : TToHost([this](const std::string& p) { return m_codePage.ToUnicode(p); });
    m_toWindows = toWindows ? std::move(toWindows)
                            : TToWindows([this](const QString& p) { return m_codePage.FromUnicode(p); });
}

namespace {

// The player's boxes open centred on its window (on the screen before the window shows), where the
// eye already is, rather than where a window manager would put a new window.
void CentreOn(QWidget& box, const QWidget* owner)
{
    // The size must be settled first, because the centring below is computed from it.
    box.adjustSize();
    const QWidget* window = owner ? owner->window() : nullptr;
    QRect area;
    if (window && window->isVisible())
        area = window->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a visible owner nor a screen, the position is left to the window system.
    if (area.isEmpty())
        return;
    const QSize size = box.frameGeometry().size();
    // For a window of 800 x 600 at (100, 100) the centre is (499, 399), so a box of 300 x 200 goes
    // to (349, 299).
    box.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

// Rejects every visible top-level QDialog of the application, not just those opened here. Their
// exec calls then return, and the waiting methods report a cancel; a message box takes its
// fallback answer instead, as no button was clicked.
void CQtDialogs::CancelOpenDialogs()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

int CQtDialogs::MessageBox(const SMessageBox& box)
{
    QMessageBox mb(m_owner);
    mb.setWindowTitle(m_codePage.ToUnicode(box.caption));
    mb.setText(m_codePage.ToUnicode(box.text));
    // Without this Qt guesses the format, and text that looks like HTML would be rendered instead
    // of shown literally.
    mb.setTextFormat(Qt::PlainText);
    switch (box.icon) {
    case EMessageBoxIcon::None: mb.setIcon(QMessageBox::NoIcon); break;
    case EMessageBoxIcon::Stop: mb.setIcon(QMessageBox::Critical); break;
    case EMessageBoxIcon::Question: mb.setIcon(QMessageBox::Question); break;
    case EMessageBoxIcon::Exclamation: mb.setIcon(QMessageBox::Warning); break;
    case EMessageBoxIcon::Information: mb.setIcon(QMessageBox::Information); break;
    }
    int ids[3] = {};
    const int count = MessageBoxButtonIds(box.buttons, ids);
    // Maps each Qt button back to the id the caller expects, since exec's own result is not used.
    std::map<QAbstractButton*, int> idOf;
    QPushButton* buttons[3] = {};
    QPushButton* cancel = nullptr;
    for (int i = 0; i < count; ++i) {
        QPushButton* b = nullptr;
        switch (ids[i]) {
        case kIdOk: b = mb.addButton(QMessageBox::Ok); break;
        case kIdCancel: b = mb.addButton(QMessageBox::Cancel); cancel = b; break;
        case kIdAbort: b = mb.addButton(QMessageBox::Abort); break;
        case kIdRetry: b = mb.addButton(QMessageBox::Retry); break;
        case kIdIgnore: b = mb.addButton(QMessageBox::Ignore); break;
        case kIdYes: b = mb.addButton(QMessageBox::Yes); break;
        case kIdNo: b = mb.addButton(QMessageBox::No); break;
        // Qt has no standard button for this one or the next, so they are added by text and role.
        case kIdTryAgain: b = mb.addButton(QMessageBox::tr("&Try Again"), QMessageBox::AcceptRole); break;
        case kIdContinue: b = mb.addButton(QMessageBox::tr("&Continue"), QMessageBox::AcceptRole); break;
        }
        buttons[i] = b;
        idOf[b] = ids[i];
    }
    // An index outside the box's buttons falls back to the first: 2 on a box with two buttons
    // gives 0.
    const int defaultIndex = box.defaultButton >= 0 && box.defaultButton < count ? box.defaultButton : 0;
    mb.setDefaultButton(buttons[defaultIndex]);
    // Escape and the close box answer Cancel where the box has it, else its only button.
    if (cancel)
        mb.setEscapeButton(cancel);
    else if (count == 1)
        mb.setEscapeButton(buttons[0]);
    // Declared after the box so that it is destroyed first; it has to stay alive for as long as
    // exec runs.
    CAnswerRequired answerRequired;
    if (!cancel && count > 1)
        mb.installEventFilter(&answerRequired);
    if (box.topMost)
        mb.setWindowFlag(Qt::WindowStaysOnTopHint);
    mb.setWindowModality(Qt::ApplicationModal);
    // The label is found by Qt's internal object name; if that is not found, the text just keeps
    // its normal alignment.
    if (box.rightAligned)
        if (auto* label = mb.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    bool timedOut = false;
    QTimer timer;
    if (box.timeoutMs > 0) {
        timer.setSingleShot(true);
        // Ending the box this way leaves no clicked button, so the flag is what tells a timeout
        // from other endings.
        QObject::connect(&timer, &QTimer::timeout, &mb, [&] {
            timedOut = true;
            mb.done(0);
        });
        // QTimer takes a signed int: 0xFFFFFFFF is cut to 0x7FFFFFFF, almost 25 days, where a
        // plain cast would make it negative.
        timer.start(int(std::min<uint32_t>(box.timeoutMs, 0x7FFFFFFF)));
    }
    CentreOn(mb, m_owner);
    mb.exec();
    timer.stop();
    if (timedOut)
        return box.timeoutResult;
    auto it = idOf.find(mb.clickedButton());
    if (it != idOf.end())
        return it->second;
    // Reached when the box ended without a click, for example through CancelOpenDialogs. A Yes/No
    // box whose default index is 1 then answers No.
    return cancel ? kIdCancel : ids[defaultIndex];
}

// Turns label and pattern pairs into Qt's form: "Text files|*.txt;*.log||" gives the single entry
// "Text files (*.txt *.log)". A last label without patterns is dropped.
QStringList CQtDialogs::NameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString label = parts[i].trimmed();
        if (label.isEmpty())
            break;   // the "||" that ends the list
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Collapses repeated blanks, so "*.txt; *.log" also ends up with single spaces between its
        // patterns.
        patterns = patterns.simplified();
        // Qt takes the patterns from the label's last parentheses: a label that ends with its own
        // patterns, as most do ("Text files (*.txt)"), is shown as it is.
        const QString own = QStringLiteral("(") + patterns + u')';
        out << (label.endsWith(own) ? label : label + u' ' + own);
    }
    return out;
}

std::optional<std::string> CQtDialogs::FileDialog(const SFileDialog& dialog, bool save)
{
    QFileDialog d(m_owner, m_codePage.ToUnicode(dialog.title));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening needs a file that exists; saving accepts a new name unless the caller asks for an
    // existing one.
    d.setFileMode(!save || dialog.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters = NameFilters(m_codePage.ToUnicode(dialog.filter));
    const QString initial = m_codePage.ToUnicode(dialog.initialName);
    // An initial name with wildcards is a filter, not a file to preselect. It goes first in the
    // list because Qt starts with the first filter.
    const bool pattern = initial.contains(u'*') || initial.contains(u'?');
    if (pattern)
        filters.prepend(initial);   // a filter of patterns alone is shown as them
    else if (!initial.isEmpty())
        d.selectFile(m_toHost(dialog.initialName));
    if (!filters.isEmpty())
        d.setNameFilters(filters);
    // The initial name's extension is added to names typed without one: "report.txt" and "*.txt"
    // both give "txt", while "*.*" gives none. In "C:\my.dir\report" the last dot belongs to a
    // folder, which the backslash test catches.
    const qsizetype dot = initial.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString ext = initial.mid(dot + 1);
        if (!ext.isEmpty() && !ext.contains(u'*') && !ext.contains(u'?') && !ext.contains(u'\\'))
            d.setDefaultSuffix(ext);
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return m_toWindows(d.selectedFiles().front());
}

std::optional<std::string> CQtDialogs::OpenFile(const SFileDialog& dialog)
{
    return FileDialog(dialog, false);
}

std::optional<std::string> CQtDialogs::SaveFile(const SFileDialog& dialog)
{
    return FileDialog(dialog, true);
}

std::optional<std::string> CQtDialogs::BrowseForFolder(const SFolderDialog& dialog)
{
    QString root;
    if (!dialog.root.empty()) {
        root = m_toHost(dialog.root);
        // A root that is not an existing folder ends the call like a cancel, before any box is
        // shown.
        if (!QFileInfo(root).isDir())
            return std::nullopt;
    }
    const QString chosen = QFileDialog::getExistingDirectory(m_owner, m_codePage.ToUnicode(dialog.title), root,
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    std::string path = m_toWindows(chosen);
    // A folder comes without its trailing separator; a drive's root keeps it ("C:\").
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

std::optional<TColor> CQtDialogs::ChooseColor(TColor initial)
{
    const QColor c = QColorDialog::getColor(ToQColor(initial), m_owner);
    // An invalid colour is how Qt reports that the box was cancelled.
    if (!c.isValid())
        return std::nullopt;
    return MakeColor(c.red(), c.green(), c.blue());
}

std::optional<SLogFont> CQtDialogs::ChooseFont(const std::optional<SLogFont>& initial)
{
    QFont start;
    if (initial) {
        start = CFont(*initial).qt();
        // Qt's font box works in points, so a pixel size is converted first: 16 pixels at 96 dpi
        // become 12 points.
        const int pixels = start.pixelSize();
        if (pixels > 0)
            start.setPointSizeF(pixels * 72.0 / m_dpiY);
    }
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, start, m_owner);
    if (!ok)
        return std::nullopt;
    SLogFont out;
    // Cut to 31 bytes because a Windows LOGFONT name has room for 32 with its terminator.
    out.faceName = m_codePage.FromUnicode(f.family()).substr(0, 31);
    // A negative height means character height without internal leading, as in LOGFONT: 12 points
    // at 96 dpi give -16. Fractional points are rounded before the conversion, and a font sized in
    // pixels gives at least 1 in magnitude.
    out.height = f.pointSizeF() > 0 ? -MulDiv(int(std::lround(f.pointSizeF())), m_dpiY, 72) : -std::max(1, f.pixelSize());
    out.weight = f.weight();
    out.italic = f.italic() ? 1 : 0;
    out.underline = f.underline() ? 1 : 0;
    out.strikeOut = f.strikeOut() ? 1 : 0;
    // Qt's box returns no character set, so the initial font's is carried over.
    out.charSet = initial ? initial->charSet : uint8_t(kAnsiCharSet);
    out.pitchAndFamily = f.fixedPitch() ? 1 : 2;
    return out;
}

// Nothing is printed here: the local QPrinter only collects the choices, which are copied into the
// result before it goes away.
std::optional<SPrintSetup> CQtDialogs::Print(const SPrintDialog& dialog)
{
    QPrinter printer;
    QPrintDialog d(&printer, m_owner);
    // Qt's print-to-file entry writes a PDF document: it is the PDF printer of this desktop, the
    // one a machine without printers has, so every print dialog offers it (the print-to-file box
    // of the original dialog wrote the printer's own data and is not this).
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile;
    if (dialog.pageRange)
        options |= QAbstractPrintDialog::PrintPageRange;
    // This replaces Qt's whole default set, so a page range is offered only when the caller asked
    // for one.
    d.setOptions(options);
    if (dialog.pageRange)
        d.setMinMax(dialog.minPage, dialog.maxPage);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    SPrintSetup setup;
    // Qt uses 0 for both pages to mean the whole document.
    setup.fromPage = printer.fromPage();
    setup.toPage = printer.toPage();
    setup.copies = printer.copyCount();
    // A file name is present only when the output goes to a file; otherwise the field keeps its
    // initial state.
    if (!printer.outputFileName().isEmpty())
        setup.fileName = printer.outputFileName().toStdString();
    setup.printerName = printer.printerName().toStdString();
    return setup;
}

std::optional<SLogin> CQtDialogs::Login(const SLoginDialog& dialog)
{
    QDialog d(m_owner);
    d.setWindowTitle(dialog.proxy ? "Proxy authentication" : "Authentication");
    // The dialog owns the layout and every widget added to it, so the plain new calls here need no
    // matching delete.
    auto* layout = new QFormLayout(&d);
    layout->addRow(new QLabel(QString::fromStdString(dialog.address)));
    auto* user = new QLineEdit(&d);
    auto* password = new QLineEdit(&d);
    password->setEchoMode(QLineEdit::Password);
    layout->addRow("User name:", user);
    layout->addRow("Password:", password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    // The button box only emits signals; without these connections neither button would end exec.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addRow(buttons);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return SLogin{user->text().toStdString(), password->text().toStdString()};
}

} // namespace qlx
