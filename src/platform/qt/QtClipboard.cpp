/*
 * Moves plain text between the project's code page and the desktop clipboard's Unicode; a missing
 * clipboard gives false or no value, and so does content without text when reading.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qlx {

bool CQtClipboard::SetText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(m_codePage.ToUnicode(text));
    return true;
}

std::optional<std::string> CQtClipboard::GetText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return m_codePage.FromUnicode(data->text());
}

} // namespace qlx
