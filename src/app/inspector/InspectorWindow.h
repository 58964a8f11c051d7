#pragma once
// The inspector: a second window beside the player for authors and for people who repair old
// projects. It lists the pages (the current one marked; a double click goes to a page), shows the
// objects of the current page, the master page and the master layer as a tree (selecting one
// outlines it on the page), the variables live with a filter, and the log and the script trace as
// they happen. Pause stops the scripts before the next line that runs; Step runs that one line and
// stops again; Continue lets them go on.
//
// While it is not stopped the inspector only reads: its views are refreshed from a timer of its
// own and the script lines are recorded, so the project plays exactly as without it.

#include "model/Script.h"
#include "platform/CodePage.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qlx {

class CPage;
class CPageObject;
class CPlayerWnd;
class CQtMessageLoop;
class CQtWindow;

class CInspectorWindow {
public:
    // The player's window may be null (then nothing is outlined).
    CInspectorWindow(CPlayerWnd& player, CQtMessageLoop& loop, CQtWindow* window, CCodePage codePage);
    ~CInspectorWindow();
    CInspectorWindow(const CInspectorWindow&) = delete;
    CInspectorWindow& operator=(const CInspectorWindow&) = delete;

    // Shows the window beside the player's.
    void Show();
    QWidget* widget() const { return m_root.get(); }

    // What the player hands over: a line of its log (escaped as the log writes it), and each script
    // line before it runs. The second stops here while the inspector is paused.
    void OnLogLine(std::string_view line);
    void OnScriptLine(const CScript& script, size_t index, const CScriptLine& line);

    // The buttons.
    void Pause();
    void Step();
    void Continue();
    // Stopped before a line (the player is held); a pause asked for waits for the next line.
    bool Stopped() const { return m_stopped; }
    bool PauseRequested() const { return m_breakRequested; }

    // Reads the pages, objects and variables again (the refresh timer calls it).
    void Refresh();

    // The views, for tests and for the player's own shortcuts.
    QListWidget* PageList() const { return m_pages; }
    QTreeWidget* ObjectTree() const { return m_objects; }
    QTableWidget* VariableTable() const { return m_variables; }
    QLineEdit* VariableFilter() const { return m_filter; }
    QPlainTextEdit* LogView() const { return m_log; }
    QPlainTextEdit* TraceView() const { return m_trace; }
    QLabel* StatusLine() const { return m_status; }
    // The object outlined on the page, or null.
    const CPageObject* Outlined() const { return m_outlined; }

private:
    class COutline;
    void Build();
    void RefreshPages();
    void RefreshObjects();
    void RefreshVariables();
    void FlushTexts();
    void AddObjects(QTreeWidgetItem* parent, CPage* page);
    void GoToPage(int row);
    void OutlineSelection();
    void SetButtons();
    QString Text(std::string_view bytes) const { return m_codePage.ToUnicode(bytes); }

    CPlayerWnd& m_player;
    CQtMessageLoop& m_loop;
    CQtWindow* m_window;
    CCodePage m_codePage;
    std::unique_ptr<QWidget> m_root;
    QListWidget* m_pages = nullptr;
    QTreeWidget* m_objects = nullptr;
    QTableWidget* m_variables = nullptr;
    QLineEdit* m_filter = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPlainTextEdit* m_trace = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_stepButton = nullptr;
    QPushButton* m_continueButton = nullptr;
    QTimer* m_refresh = nullptr;
    std::unique_ptr<COutline> m_outline;

    // What the views show now, to rebuild them only when it changes.
    std::vector<std::string> m_shownPages;
    const CPage* m_shownCurrent = nullptr;
    std::vector<const CPageObject*> m_shownObjects;
    std::string m_shownVariables;
    const CPageObject* m_outlined = nullptr;

    // Lines wait here between refreshes, so that a busy script is not slowed by the views.
    std::deque<QString> m_pendingLog;
    std::deque<QString> m_pendingTrace;

    bool m_breakRequested = false;
    bool m_stopped = false;
    QEventLoop* m_wait = nullptr;
};

} // namespace qlx
