/*
 * Shows the download's state in a fixed-size Qt dialog, or in nothing at all for headless runs. In
 * both views RunModal blocks in a nested event loop until Close ends it, while the setters change
 * single widgets in between. A press of Cancel does not end the dialog: it only calls the function
 * given to RunModal, and the dialog stays up until Close is called.
 */
#include "system/download/DownloadViews.h"

#include "system/download/DownloadTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace qlx {

namespace {

// Dialog units of an 8-point "MS Sans Serif" at 96 pixels per inch: a horizontal unit is a quarter
// of its average character width (6 pixels), a vertical one an eighth of its height (13 pixels).
QRect FromDialogUnits(int x, int y, int width, int height)
{
    // Halves round away from zero: the dialog's 219 x 130 units are 328.5 x 211.25 pixels and
    // become 329 x 211.
    auto px = [](int units) { return int(std::lround(units * 6.0 / 4.0)); };
    auto py = [](int units) { return int(std::lround(units * 13.0 / 8.0)); };
    return QRect(px(x), py(y), px(width), py(height));
}

// The length is passed along because a string view need not end in a null character.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// The widgets are public so that the outer view can set them directly; the class is visible in
// this source file only.
class CQtDownloadView::CDialog : public QDialog {
public:
    explicit CDialog(QWidget* owner) : QDialog(owner)
    {
        setWindowTitle(Text(download_text::kCaption));
        setFixedSize(FromDialogUnits(0, 0, 219, 130).size());
        QFont font("MS Sans Serif");
        // A size in pixels, as the boxes below are fixed in pixels too; a point size would grow
        // with the screen's resolution and overflow them.
        font.setPixelSize(11);
        setFont(font);
        // The parent comes first, because setParent moves a widget to (0, 0) of its new parent and
        // would undo an earlier position. It also makes the dialog the owner, which deletes the
        // labels and buttons created with new below.
        auto place = [this](QWidget* widget, int x, int y, int w, int h) {
            widget->setParent(this);
            widget->setGeometry(FromDialogUnits(x, y, w, h));
        };
        auto* icon = new QLabel;
        icon->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(FromDialogUnits(0, 0, 21, 20).size()));
        place(icon, 5, 6, 21, 20);
        auto* explanation = new QLabel(Text(download_text::kExplanation));
        explanation->setWordWrap(true);
        explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(explanation, 51, 6, 161, 30);
        place(new QLabel(Text(download_text::kProduct)), 10, 42, 98, 13);
        place(new QLabel(Text(download_text::kProgressLabel)), 10, 61, 83, 9);
        itemText = new QLabel;
        itemText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(itemText, 105, 60, 105, 10);
        progress = new QProgressBar;
        progress->setTextVisible(false);
        place(progress, 10, 74, 202, 11);
        place(new QLabel(Text(download_text::kRemainingLabel)), 10, 87, 93, 11);
        remaining = new QLabel;
        place(remaining, 117, 87, 93, 11);
        cancel = new QPushButton(Text(download_text::kCancel));
        place(cancel, 84, 101, 50, 14);
        auto* glyph = new QLabel;
        glyph->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(FromDialogUnits(0, 0, 15, 11).size()));
        place(glyph, 5, 116, 15, 11);
        status = new QLabel;
        place(status, 23, 118, 189, 9);
        // The function is looked up at the click, not now: it is still empty here and arrives with
        // RunModal.
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (cancelPressed)
                cancelPressed();
        });
    }

    QLabel* itemText = nullptr;
    QLabel* remaining = nullptr;
    QLabel* status = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* cancel = nullptr;
    std::function<void()> cancelPressed;
    // Set by Close; from then on reject() really ends the dialog.
    bool closing = false;

protected:
    // The close box and Escape act as the Cancel button; the dialog ends only when the worker does.
    void reject() override
    {
        // While the worker runs, the request is passed on only if the button is enabled, so
        // SetCancelEnabled(false) blocks Escape and the close box as well.
        if (closing)
            QDialog::reject();
        else if (cancelPressed && cancel->isEnabled())
            cancelPressed();
    }
};

CQtDownloadView::CQtDownloadView(QWidget* owner) : m_dialog(std::make_unique<CDialog>(owner)) {}

// Defined here because deleting the dialog needs the complete CDialog, which the header only
// declares.
CQtDownloadView::~CQtDownloadView() = default;

void CQtDownloadView::SetStatus(const std::string& text) { m_dialog->status->setText(QString::fromStdString(text)); }

void CQtDownloadView::SetItemText(const std::string& text)
{
    m_dialog->itemText->setText(QString::fromStdString(text));
}

void CQtDownloadView::SetRemaining(const std::string& text)
{
    m_dialog->remaining->setText(QString::fromStdString(text));
}

// A negative range, for an unknown size, counts as 0; Qt then shows a busy bar without a position.
// The position is clamped to the range, since QProgressBar ignores values outside it.
void CQtDownloadView::SetProgress(int64_t position, int64_t range)
{
    // The bar counts in ints: large files are shown in kilobytes.
    const int shift = range > (int64_t(1) << 30) ? 10 : 0;
    // Range and position take the same shift, which keeps their ratio: 3 GB (3221225472) does not
    // fit an int, but shifted by 10 it is 3145728.
    m_dialog->progress->setRange(0, int(std::max<int64_t>(range, 0) >> shift));
    m_dialog->progress->setValue(int(std::clamp<int64_t>(position, 0, std::max<int64_t>(range, 0)) >> shift));
}

void CQtDownloadView::SetCancelEnabled(bool enabled) { m_dialog->cancel->setEnabled(enabled); }

void CQtDownloadView::RunModal(std::function<void()> cancelPressed)
{
    m_dialog->cancelPressed = std::move(cancelPressed);
    m_dialog->exec();
}

// The flag goes first, so that a reject() arriving while the dialog ends is no longer taken for a
// press of Cancel.
void CQtDownloadView::Close()
{
    m_dialog->closing = true;
    m_dialog->done(QDialog::Accepted);
}

CHeadlessDownloadView::CHeadlessDownloadView() : m_loop(std::make_unique<QEventLoop>()) {}

CHeadlessDownloadView::~CHeadlessDownloadView() = default;

// The cancel function is dropped, as there is no button here to press.
void CHeadlessDownloadView::RunModal(std::function<void()>)
{
    if (!m_closed)
        m_loop->exec();
}

// Close may come before RunModal. quit() has no effect on a loop that is not running yet, so the
// flag is what keeps RunModal from waiting forever.
void CHeadlessDownloadView::Close()
{
    m_closed = true;
    m_loop->quit();
}

} // namespace qlx
