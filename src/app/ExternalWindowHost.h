#pragma once
// The window of another program shown inside the page by an ExternalWindow object. The host
// starts the program with the object's settings, waits for it, finds its top-level window by the
// processes it started, takes that window into a child window over the object's rectangle
// (IProgramWindowHost) and places it so that its frame, caption, menu and margins lie outside,
// and ends the program when it goes (closing on hide, leaving the page, the player's end).
//
// Where the desktop gives no host window (no X11, headless runs) the page shows the object's
// placeholder, and a press on it starts the program in a window of its own. Either way the host
// keeps every process it started and ends it when it goes, so that none outlives the player.

#include "app/ExternalWindowRules.h"
#include "platform/CodePage.h"
#include "platform/ProgramWindowHost.h"
#include "system/Launcher.h"
#include "system/ProcessStart.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class IMessageLoop;

class CExternalWindowHost : public IChildWindow, public std::enable_shared_from_this<CExternalWindowHost> {
public:
    // The longest wait for a started program to show a window, and the waits of the browser and
    // of a polite close.
    static constexpr uint32_t kReadyWaitMs = 10000;
    static constexpr uint32_t kBrowserWaitMs = 1000;
    static constexpr int kPoliteCloseWaitMs = 1000;
    // How often the desktop is looked at while a window is waited for.
    static constexpr uint32_t kLookIntervalMs = 50;
    // A program that showed no window within the waits is looked for again this long (on ticks
    // of the owner's timer) while it runs.
    static constexpr uint32_t kLateSearchMs = 10000;

    struct SServices {
        const ILauncher* launcher = nullptr;   // how programs run (host programs, Wine)
        IMessageLoop* loop = nullptr;          // the clock, and the pump of the waits
        std::function<void(std::string_view line)> log;
        CCodePage codePage;
        // The desktop browser's command line, in the form a registered command has it; empty
        // when there is no browser.
        std::string browserCommand;
        // Repaints a page rectangle (the placeholder under a host that lost its window).
        std::function<void(const SRect&)> invalidate;
        // The host path of the program that delivers SendCommand inside Wine; empty when the
        // build has none.
        std::string wineCommandHelper;
    };

    // `window` is the host window; null where the desktop gives none.
    CExternalWindowHost(SServices services, SExternalWindowSettings settings,
                        std::shared_ptr<IProgramWindowHost> window, bool hidden);
    ~CExternalWindowHost() override;
    CExternalWindowHost(const CExternalWindowHost&) = delete;
    CExternalWindowHost& operator=(const CExternalWindowHost&) = delete;

    // Starts the program and takes in its window (with a host window); waits with the player's
    // messages handled. Nothing without a program.
    void Launch();
    // Where there is no host window: the program in a window of its own.
    void LaunchOwnWindow();
    // Ends the program: with polite close, its window is asked to close and the program gets a
    // second to end; whatever is left is ended then. The host is empty afterwards.
    void Close();
    // Looks for the window of a program that had none when the waits ended (timer ticks).
    void SearchLate();
    bool SearchingLate() const { return m_lateSearchUntil.has_value(); }

    // SendCommand's numbers: a message posted to the program's window, or one of its menu
    // commands. Delivered inside Wine to a Windows program; a host program has no such menus or
    // messages, so nothing happens for it.
    void SendCommand(const SSendCommandNumbers& numbers);

    const SExternalWindowSettings& Settings() const { return m_settings; }
    bool HasHostWindow() const { return m_window != nullptr; }
    bool ShowsProgramWindow() const;
    // The processes started and still running (tests, and the end of the player).
    std::vector<pid_t> RunningProcesses();
    // Whether the page point is on the host's visible part.
    bool Covers(SPoint pagePoint) const;

    // IChildWindow: the page rectangle is the object's; the host lies 2 pixels inside it with
    // inset, and the window region comes relative to the object's rectangle.
    EChildWindowKind Kind() const override { return EChildWindowKind::ExternalWindow; }
    void SetRect(const SRect& pageRect) override;
    SRect Rect() const override { return m_settings.rect; }
    SRect ClientRect() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void SetWindowRegion(std::optional<CRegion> region) override;
    std::optional<CRegion> WindowRegion() const override { return m_region; }

private:
    bool StartProgram();
    // Waits until the program shows a window or ends, at most the ready wait, and then the
    // settings' wait; false when the player closes or the host went meanwhile.
    bool WaitForProgram();
    bool PumpUntil(uint32_t deadline);
    std::set<pid_t> ProgramProcesses();
    std::optional<SProgramWindow> FindProgramWindow();
    bool TakeWindow(const SProgramWindow& window);
    void PlaceWindow();
    void ApplyRegion();
    void OnWindowGone();
    void EndProcesses();
    void DeliverInsideWine(const SSendCommandNumbers& numbers);

    SServices m_services;
    SExternalWindowSettings m_settings;
    std::shared_ptr<IProgramWindowHost> m_window;
    bool m_visible = false;
    bool m_hidden = false;
    bool m_closed = false;        // Close ran: a launch in progress gives up
    int m_launches = 0;           // a launch in progress gives up when another began
    std::optional<CRegion> m_region;
    std::optional<SRect> m_scrollBarClip;
    bool m_captioned = true;

    // The program started last, how it ran and what ran before it (to tell its processes).
    std::optional<CChildProcess> m_process;
    SRunPlan m_plan;
    std::set<pid_t> m_runningBefore;
    std::optional<SProgramWindow> m_programWindow;
    std::optional<uint32_t> m_lateSearchUntil;
    // Programs of earlier launches and SendCommand deliveries, ended with the host.
    std::vector<CChildProcess> m_others;
};

} // namespace qlx
