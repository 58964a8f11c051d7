// PrintPage, PrintRect and PrintText on Qt's print support: CUPS printers and PDF files.

#include "system/SystemCommands.h"

#include "model/PageObject.h"
#include "platform/Truncate.h"
#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/HostWindow.h"
#include "script/CoreCommands.h"
#include "script/ScriptRunner.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace qlx {

using namespace command_args;

namespace {

constexpr const char* kDocumentName = "Quillanex Player";

// A printer for the setup the dialog gave: a PDF file when it names one, else the chosen printer.
void SetUpPrinter(QPrinter& printer, const SPrintSetup& setup, int pdfResolution)
{
    if (!setup.fileName.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(setup.fileName));
        printer.setResolution(pdfResolution);
    } else if (!setup.printerName.empty()) {
        printer.setPrinterName(QString::fromStdString(setup.printerName));
    }
    printer.setCopyCount(std::max(1, setup.copies));
    printer.setDocName(QString::fromLatin1(kDocumentName));
}

// One line of text layout: where the line's text starts and ends and where the next line starts.
struct SLineBreak {
    qsizetype end = 0;
    qsizetype next = 0;
};

// Breaks the text that starts at `start` for an area `width` wide: at an explicit line end, else
// after the last blank before the width is reached (at the width when the line has none).
SLineBreak BreakLine(const QString& text, qsizetype start, int width, const QFontMetrics& metrics, int tabWidth)
{
    qsizetype lastBlank = -1;
    int x = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n')
            return {i > start && text[i - 1] == u'\r' ? i - 1 : i, i + 1};
        const int advance = c == u'\t' ? tabWidth - (x % std::max(1, tabWidth)) : metrics.horizontalAdvance(c);
        if (x + advance > width && i > start) {
            const qsizetype end = lastBlank >= 0 ? lastBlank : i;
            qsizetype next = lastBlank >= 0 ? lastBlank + 1 : i;
            // Blanks at the start of a continuation line are skipped.
            while (next < text.size() && text[next] == u' ')
                ++next;
            return {end, next};
        }
        if (c == u' ')
            lastBlank = i;
        x += advance;
    }
    return {text.size(), text.size()};
}

void DrawTabbedLine(QPainter& painter, const QString& line, int left, int baseline, int tabWidth)
{
    int x = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != u'\t')
            continue;
        const QString run = line.mid(start, i - start);
        painter.drawText(left + x, baseline, run);
        x += painter.fontMetrics().horizontalAdvance(run);
        if (i < line.size())
            x += tabWidth - (x % std::max(1, tabWidth));
        start = i + 1;
    }
}

} // namespace

ECommandResult CSystemCommands::PrintPicture(SCommandContext& c, bool wholePage)
{
    CPageObject* object = wholePage ? nullptr : c.object;
    if (!wholePage && !object)
        return ECommandResult::Continue;
    const std::string& scaleText = wholePage ? c.first : c.Second();
    const int32_t scale = scaleText.empty() ? 100 : TruncateSaturating(m_runner.Evaluator().Evaluate(scaleText));
    if (!m_services.dialogs)
        return ECommandResult::Continue;
    SPrintDialog dialog;
    const std::optional<SPrintSetup> setup = m_services.dialogs->Print(dialog);
    if (!setup)
        return ECommandResult::Continue;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, *setup, m_services.pdfResolution);
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const int W = paper.width();
    const int H = paper.height();
    QImage picture = m_services.windowPicture ? m_services.windowPicture() : QImage();
    const int w = picture.width();
    const int h = picture.height();
    if (W == 0 || H == 0 || w == 0) {
        ShowMessage("Printer driver problem....");
        return ECommandResult::Continue;
    }
    const double s = scale * 0.01;
    const int left = s != 1.0 ? int((1.0 - s) * W * 0.5) : 0;
    const int printedWidth = int(W * s);
    const int printedHeight = int(double(printedWidth) * h / w);   // the client area's proportions
    if (object) {
        const SRect rect = object->rect.Normalized();
        picture = picture.copy(rect.left, rect.top, rect.Width(), rect.Height());
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return ECommandResult::Continue;
    painter.drawImage(QRect(left, 0, printedWidth, printedHeight), picture);
    painter.end();
    return ECommandResult::Continue;
}

ECommandResult CSystemCommands::PrintText(SCommandContext& c)
{
    CPageObject* object = c.object;
    if (!object || !m_services.dialogs)
        return ECommandResult::Continue;
    SPrintDialog dialog;
    dialog.pageRange = true;
    const std::optional<SPrintSetup> setup = m_services.dialogs->Print(dialog);
    if (!setup)
        return ECommandResult::Continue;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, *setup, m_services.pdfResolution);
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage("Could not start print job.");
        return ECommandResult::Continue;
    }
    const int printerDpi = printer.resolution();
    // The system font does not scale to a printer: text in it prints in the printer's own font.
    if (c.Second() == "FONT_FROM_OBJECT" && !EqualsIgnoringAsciiCase(object->font.faceName, "System")) {
        // The object's font, from the screen's pixels to the printer's.
        QFont font = CFont(object->font).qt();
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, MulDiv(font.pixelSize(), printerDpi, m_services.screenDpiY)));
        painter.setFont(font);
    } else {
        QFont font = painter.font();
        font.setPointSizeF(10.0);
        painter.setFont(font);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int tabWidth = metrics.horizontalAdvance(QLatin1Char(' ')) * 8;
    const int lineHeight = metrics.height() + metrics.leading();

    const QRect pageRect = printer.pageLayout().paintRectPixels(printerDpi);
    const int pageWidth = pageRect.width();
    const int pageHeight = pageRect.height();
    const QRect area(int(pageWidth * 0.0375), int(pageHeight * 0.025),
                     pageWidth - int(pageWidth * 0.0375) - int(pageWidth * 0.025), pageHeight - 2 * int(pageHeight * 0.025));
    const QString text = m_services.codePage.ToUnicode(object->text);

    // Pages are laid out from the first; those before the chosen range only find their start.
    int first = setup->fromPage > 0 ? setup->fromPage : 1;
    int last = setup->toPage > 0 ? setup->toPage : INT32_MAX;
    const bool backwards = first > last;
    if (backwards)
        std::swap(first, last);
    std::vector<qsizetype> pageStarts;
    auto layOutPage = [&](qsizetype start, bool draw, int number) {
        qsizetype position = start;
        int y = area.top();
        while (position < text.size() && y + lineHeight <= area.bottom()) {
            const SLineBreak line = BreakLine(text, position, area.width(), metrics, tabWidth);
            if (draw)
                DrawTabbedLine(painter, text.mid(position, line.end - position), area.left(), y + metrics.ascent(), tabWidth);
            y += lineHeight;
            position = line.next;
        }
        if (draw) {
            const QString numberText = QString::number(number);
            const int x = pageWidth / 2 - metrics.horizontalAdvance(numberText) / 2;
            painter.drawText(x, area.bottom() + area.top() / 4 + metrics.ascent(), numberText);
        }
        return position;
    };
    // Where each page starts, up to the last page asked for or the end of the text.
    qsizetype position = 0;
    while (true) {
        pageStarts.push_back(position);
        const qsizetype next = layOutPage(position, false, 0);
        if (next == position || next >= text.size() || int(pageStarts.size()) >= last)
            break;   // (no progress: a line taller than the area fits nowhere)
        position = next;
    }
    const int lastPrinted = std::min<int>(last, int(pageStarts.size()));
    for (int k = 0; k <= lastPrinted - first; ++k) {
        const int number = backwards ? lastPrinted - k : first + k;
        if (k > 0 && !printer.newPage()) {
            painter.end();
            return ECommandResult::Continue;
        }
        layOutPage(pageStarts[size_t(number - 1)], true, number);
    }
    painter.end();
    return ECommandResult::Continue;
}

} // namespace qlx
