#pragma once
// CWebHost: the window a shown WebBrowser object lives in. It holds the browser control (a view of
// the platform's browser engine), paints the status line with its progress bar under it, hides the
// control's border and scroll bar by pushing them out of the host, publishes every address being
// opened as CBK_URLpath and takes over the links that drive the project ("page:", "script:",
// "scriptcode0:", "scriptcode1:"), which it hands to the player window (message 2245) instead of
// the browser. Without a browser engine the host paints a message, and addresses open in the
// desktop's browser.
//
// The host is the object's child window: the object owns it, so the host lives while the object
// does, follows the object's moves and takes the region the page leaves visible; it hands both on
// to the window of the platform it wraps.
//
// The object's switches, as the project stores them: flag 1 the status line, flag 2 no scroll bar,
// flag 3 no border, value 4 (non-zero) the restricted UI; first colour the status line, second
// colour the progress part.

#include "media/web/WrappingWindow.h"
#include "model/PageObject.h"
#include "platform/CodePage.h"
#include "platform/Geometry.h"
#include "platform/WebViews.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class IDialogs;

struct SWebHostServices {
    IWebViewFactory* views = nullptr;
    IDialogs* dialogs = nullptr;
    const CCodePage* codePage = nullptr;
    // Every address the control is about to open (CBK_URLpath and the object of that name).
    std::function<void(const std::string& address)> publishAddress;
    // A link taken over: the player keeps it as the pending link address and posts message 2245.
    std::function<void(const std::string& address)> requestLink;
    // Opening an address while there is no control: the desktop opens it ("open" of the shell).
    std::function<void(const std::string& address)> openWithDesktop;
    // Path macros of addresses (the object's text and the Browser command's addresses).
    std::function<std::string(std::string_view text)> expandPathMacros;
    // A project path (Windows form) as a host path, for local files given without a scheme.
    std::function<std::optional<std::string>(const std::string& windowsPath)> toHostPath;
    // Frame and bar sizes of the system, in pixels: what "no border" and "no scroll bar" push out.
    int dialogFrameWidth = 3;
    int dialogFrameHeight = 3;
    int verticalScrollBarWidth = 16;
};

// The switches the host copies from its object.
struct SWebHostLook {
    bool statusLine = false;
    bool restrictedUi = false;
    bool noScrollBar = false;
    bool noBorder = false;
    TColor statusColour = 0xFFFFFF;
    TColor progressColour = 0;

    static SWebHostLook Of(const CPageObject& object);
};

class CWebHost : public CWrappingWindow {
public:
    static constexpr int kStatusLineHeight = 15;
    static constexpr std::string_view kNoBrowserText = "You need Internet Explorer installed to see this page.";

    // Makes the host window (hidden) over the object's place and the control in it.
    CWebHost(const CPageObject& object, SWebHostServices services);
    ~CWebHost() override;
    CWebHost(const CWebHost&) = delete;
    CWebHost& operator=(const CWebHost&) = delete;

    // The host of an object, if it has one.
    static CWebHost* Of(const CPageObject& object);

    IWebHostWindow* Window() const { return m_window.get(); }
    bool HasControl() const { return m_window && m_window->HasControl(); }

    // IChildWindow
    EChildWindowKind Kind() const override { return EChildWindowKind::WebView; }
    // A new size gives the control its geometry in the new size.
    void SetRect(const SRect& pageRect) override;

    // Opens an address or file (project bytes, path macros already expanded).
    void Open(std::string_view address);
    // The Browser command's word or address (variables already substituted; an address has its
    // path macros expanded here).
    void Command(std::string_view text);

    // The control's rectangle in a host of the given size.
    static SRect ControlRect(SSize host, const SWebHostLook& look, const SWebHostServices& metrics);
    // What the host paints itself at its size now.
    QImage HostPicture() const;

    const std::string& StatusText() const { return m_statusText; }
    int32_t Progress() const { return m_progress; }
    int32_t ProgressMaximum() const { return m_progressMaximum; }
    bool BackEnabled() const { return m_backEnabled; }
    bool ForwardEnabled() const { return m_forwardEnabled; }
    const std::string& HookAddress() const { return m_hookAddress; }

    // Whether a link address is one the player takes over (letter case ignored).
    static bool IsPlayerLink(std::string_view address);

private:
    bool BeforeNavigate(const std::string& utf8Address);
    void Print();
    void Repaint();
    // The address as the browser takes it: project bytes to UTF-8, local paths to file URLs.
    std::string BrowserAddress(std::string_view address) const;
    std::string ToProject(const std::string& utf8) const;

    SWebHostServices m_services;
    SWebHostLook m_look;
    std::shared_ptr<IWebHostWindow> m_window;
    std::string m_statusText;
    int32_t m_progress = 0;
    int32_t m_progressMaximum = 0;
    bool m_backEnabled = false;
    bool m_forwardEnabled = false;
    std::string m_hookAddress;
};

} // namespace qlx
