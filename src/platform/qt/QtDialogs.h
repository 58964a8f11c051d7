#pragma once
// Real message boxes and common dialogs (QMessageBox, QFileDialog, QColorDialog, QFontDialog,
// QPrintDialog). Texts are converted with the project's code page; paths cross between the
// player's Windows form and the host's form through the two functions given (identity when none
// are given). A message box time-out closes the box from a timer on the same thread.

#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QString>

#include <functional>

class QWidget;

namespace qlx {

class CQtDialogs : public IDialogs {
public:
    using TToHost = std::function<QString(const std::string& windowsPath)>;
    using TToWindows = std::function<std::string(const QString& hostPath)>;

    explicit CQtDialogs(QWidget* owner = nullptr, CCodePage codePage = CCodePage());

    void SetOwner(QWidget* owner) { m_owner = owner; }
    void SetPathConverters(TToHost toHost, TToWindows toWindows);
    // Vertical pixels per inch used for font sizes (96 unless told).
    void SetScreenDpiY(int dpi) { m_dpiY = dpi > 0 ? dpi : 96; }
    // Ends every box and dialog that is open, as if cancelled: the player is being stopped and
    // nobody is there to answer them.
    static void CancelOpenDialogs();

    int MessageBox(const SMessageBox& box) override;
    std::optional<std::string> OpenFile(const SFileDialog& dialog) override;
    std::optional<std::string> SaveFile(const SFileDialog& dialog) override;
    std::optional<std::string> BrowseForFolder(const SFolderDialog& dialog) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    std::optional<SLogFont> ChooseFont(const std::optional<SLogFont>& initial) override;
    std::optional<SPrintSetup> Print(const SPrintDialog& dialog) override;
    std::optional<SLogin> Login(const SLoginDialog& dialog) override;

    // "Text files (*.txt)|*.txt;*.text|All files (*.*)|*.*||" as Qt name filters
    // ("Text files (*.txt) (*.txt *.text)", ...).
    static QStringList NameFilters(const QString& filter);

private:
    std::optional<std::string> FileDialog(const SFileDialog& dialog, bool save);

    QWidget* m_owner = nullptr;
    CCodePage m_codePage;
    TToHost m_toHost;
    TToWindows m_toWindows;
    int m_dpiY = 96;
};

} // namespace qlx
