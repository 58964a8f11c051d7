/*
 * Runs a browser control inside a page object's window and paints what surrounds it. Browser
 * events update the status text, progress and back/forward flags kept here, and most of them
 * repaint the host picture from that state. Addresses go out through Open, which uses the control
 * when there is one and the desktop otherwise; each navigation the control reports comes back
 * through BeforeNavigate, which publishes it and picks out player links. Text is held in the
 * project's code page and converted to or from UTF-8 where it meets the browser.
 */
#include "media/web/WebHost.h"

#include "platform/AsciiCase.h"
#include "platform/Dialogs.h"
#include "platform/DrawDevice.h"
#include "script/ScriptParser.h"

#include <QUrl>

#include <algorithm>
#include <array>

namespace qlx {

namespace {

// The colon belongs to each prefix, so "script:" does not cover "scriptcode0:" and the longer
// forms need their own entries. The entries must stay lower case, because IsPlayerLink compares
// them with a lowered address.
constexpr std::array<std::string_view, 4> kLinkPrefixes = {"page:", "script:", "scriptcode0:", "scriptcode1:"};

// The classic button colours the status line's frame is drawn in.
constexpr TColor kButtonHighlight = 0xFFFFFF;
constexpr TColor kButtonShadow = 0x808080;

SLogFont StatusFont()
{
    SLogFont font;
    font.height = 10;
    font.weight = kFwNormal;
    font.faceName = "MS Sans Serif";
    return font;
}

// An address that names its scheme ("http:", "file:", "about:"...); a drive letter is no scheme.
bool HasScheme(std::string_view address)
{
    const size_t colon = address.find(':');
    // A colon at index 1, as in "c:\a.htm", is a drive letter. At least two characters must stand
    // before it, the first a letter; digits, plus, minus and dot may only follow.
    if (colon == std::string_view::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

} // namespace

SWebHostLook SWebHostLook::Of(const CPageObject& object)
{
    SWebHostLook look;
    look.statusLine = object.flag1;
    look.noScrollBar = object.flag2;
    look.noBorder = object.flag3;
    look.restrictedUi = object.value4 != 0;
    look.statusColour = object.colour1;
    look.progressColour = object.colour2;
    return look;
}

bool CWebHost::IsPlayerLink(std::string_view address)
{
    const std::string lower = LowerAsciiCopy(address);
    return std::any_of(kLinkPrefixes.begin(), kLinkPrefixes.end(),
                       [&lower](std::string_view prefix) { return lower.starts_with(prefix); });
}

// The control is made larger than the host so that its edges are clipped away. For a 200 by 100
// host with a status line, no border and no scroll bar, and metrics 3, 3 and 16, the area is 200
// by 85 and the result starts at (-3, -3) and measures 222 by 88. Its right edge lies at 219,
// hiding 3 + 16 pixels, and its bottom at 85, exactly where the status line begins.
SRect CWebHost::ControlRect(SSize host, const SWebHostLook& look, const SWebHostServices& metrics)
{
    SRect r = SRect::FromSize(0, 0, host.cx, host.cy - (look.statusLine ? kStatusLineHeight : 0));
    if (look.noBorder) {
        const int fx = metrics.dialogFrameWidth, fy = metrics.dialogFrameHeight;
        const int width = r.Width() + 2 * fx + (look.noScrollBar ? metrics.verticalScrollBarWidth : 0);
        const int height = r.Height() + (look.statusLine ? fy : 2 * fy);
        r = SRect::FromSize(-fx, -fy, width, height);
    }
    return r;
}

CWebHost* CWebHost::Of(const CPageObject& object)
{
    return HostOf<CWebHost>(object, EChildWindowKind::WebView);
}

// The switches are copied from the object once, so later changes to the object do not reach a host
// that already exists.
CWebHost::CWebHost(const CPageObject& object, SWebHostServices services)
    : CWrappingWindow(object),
      m_services(std::move(services)), m_look(SWebHostLook::Of(object))
{
    if (m_services.views)
        m_window = m_services.views->CreateWebHost(m_rect);
    // The host object stays usable without a window: HasControl is then false, so Open turns to
    // the desktop and Repaint does nothing.
    if (!m_window)
        return;
    Wrap(m_window.get());
    SBrowserEvents events;
    events.beforeNavigate = [this](const std::string& address) { return BeforeNavigate(address); };
    events.statusTextChanged = [this](const std::string& text) {
        m_statusText = ToProject(text);
        Repaint();
    };
    events.progressChanged = [this](int32_t progress, int32_t maximum) {
        m_progress = progress;
        m_progressMaximum = maximum;
        Repaint();
    };
    events.downloadBegin = [this] { m_progressMaximum = 0; };
    events.downloadComplete = [this] {
        m_progressMaximum = 0;
        Repaint();
    };
    // These flags gate the "back" and "forward" words in Command. Both start as false, so the
    // words do nothing until the control reports the command as enabled; other command numbers are
    // ignored.
    events.commandStateChanged = [this](int command, bool enabled) {
        if (command == 1)
            m_forwardEnabled = enabled;
        else if (command == 2)
            m_backEnabled = enabled;
    };
    // The restricted UI is set again after each completed navigation, in addition to the call made
    // once the control is created.
    events.navigationComplete = [this] {
        if (m_look.restrictedUi)
            m_window->SetRestrictedUi(true);
    };
    // The handlers are in place before the control is created, so events raised during creation
    // already reach the host.
    m_window->SetEvents(std::move(events));
    if (m_window->CreateControl(ControlRect({m_rect.Width(), m_rect.Height()}, m_look, m_services))) {
        m_window->SetRestrictedUi(m_look.restrictedUi);
        m_window->SetScrollBarsHidden(m_look.noBorder && m_look.noScrollBar);
    }
    // Also needed when creation failed: the picture then shows the no-browser text.
    Repaint();
}

CWebHost::~CWebHost()
{
    if (!m_window)
        return;
    m_window->SetVisible(false);
    // The handlers capture this host, and the shared window may outlive it. They are removed
    // before Stop and DestroyControl, so events those calls raise cannot reach a host being
    // destroyed.
    m_window->SetEvents({});
    if (m_window->HasControl()) {
        m_window->Stop();
        m_window->DestroyControl();
    }
}

void CWebHost::SetRect(const SRect& pageRect)
{
    // Compared before the base class overwrites m_rect. A plain move needs no more than the base
    // call, because the control's rectangle is relative to the host.
    const bool resized = pageRect.Width() != m_rect.Width() || pageRect.Height() != m_rect.Height();
    CWrappingWindow::SetRect(pageRect);
    if (!m_window || !resized)
        return;
    // The control keeps the same geometry in the new size.
    if (m_window->HasControl())
        m_window->SetControlRect(ControlRect({m_rect.Width(), m_rect.Height()}, m_look, m_services));
    Repaint();
}

void CWebHost::Repaint()
{
    if (m_window)
        m_window->SetHostPicture(HostPicture());
}

QImage CWebHost::HostPicture() const
{
    const int width = std::max(0, m_rect.Width()), height = std::max(0, m_rect.Height());
    if (width == 0 || height == 0)
        return {};
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    CDrawDevice device(picture);
    device.SetCodePage(m_services.codePage);
    device.SetBkMode(EBkMode::Transparent);
    if (!HasControl()) {
        const SRect inside = SRect::FromSize(2, 2, width - 4, height - 4);
        device.DrawText(inside, kNoBrowserText, kDtCenter | kDtWordBreak | kDtNoPrefix);
        return picture;
    }
    if (!m_look.statusLine)
        return picture;
    const SRect line = SRect::FromSize(0, height - kStatusLineHeight, width, kStatusLineHeight);
    device.FillRect(line, m_look.statusColour);
    if (m_progressMaximum > 0) {
        // Multiplied in 64 bits, since width times progress can exceed 32 bits. At width 200,
        // progress 50 of 200 gives 50 pixels; the clamp keeps negative or excessive progress
        // inside the line. Once progress reaches the maximum, the part is painted in the status
        // colour and the bar disappears.
        const int64_t part = int64_t(width) * m_progress / m_progressMaximum;
        const int partWidth = int(std::clamp<int64_t>(part, 0, width));
        const TColor colour = m_progress < m_progressMaximum ? m_look.progressColour : m_look.statusColour;
        device.FillRect(SRect::FromSize(0, line.top, partWidth, kStatusLineHeight), colour);
    }
    // The 3-D frame: light along the top and left edges, shadow along the bottom and right.
    device.FillRect({line.left, line.top, line.right - 1, line.top + 1}, kButtonHighlight);
    device.FillRect({line.left, line.top, line.left + 1, line.bottom - 1}, kButtonHighlight);
    device.FillRect({line.left, line.bottom - 1, line.right, line.bottom}, kButtonShadow);
    device.FillRect({line.right - 1, line.top, line.right, line.bottom}, kButtonShadow);
    // The text is drawn last so that it lies over both the progress part and the frame.
    device.SelectFont(CFont(StatusFont()));
    device.DrawText({line.left + 5, line.top, line.right - 5, line.bottom}, m_statusText,
                    kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    return picture;
}

std::string CWebHost::ToProject(const std::string& utf8) const
{
    return m_services.codePage ? m_services.codePage->FromUtf8(utf8) : CCodePage().FromUtf8(utf8);
}

std::string CWebHost::BrowserAddress(std::string_view address) const
{
    const std::string utf8 = m_services.codePage ? m_services.codePage->ToUtf8(address) : CCodePage().ToUtf8(address);
    if (HasScheme(address) || !m_services.toHostPath)
        return utf8;
    // A local file given by its path, as the control opened paths.
    const std::optional<std::string> host = m_services.toHostPath(std::string(address));
    // A path that has no host form is passed to the browser unchanged apart from the UTF-8
    // conversion.
    if (!host)
        return utf8;
    return QUrl::fromLocalFile(QString::fromStdString(*host)).toString(QUrl::FullyEncoded).toStdString();
}

void CWebHost::Open(std::string_view address)
{
    if (HasControl()) {
        m_window->Navigate(BrowserAddress(address));
        return;
    }
    if (m_services.openWithDesktop)
        m_services.openWithDesktop(std::string(address));
}

void CWebHost::Command(std::string_view text)
{
    const std::string word = LowerAsciiCopy(text);
    // These words end here even when they cannot be carried out: "back" with no history or no
    // control does nothing, instead of being opened as an address called "back".
    if (word == "back" || word == "forward" || word == "refresh" || word == "stop" || word == "print") {
        if (!HasControl())
            return;
        IWebHostWindow& control = *m_window;
        if (word == "back" && m_backEnabled)
            control.GoBack();
        else if (word == "forward" && m_forwardEnabled)
            control.GoForward();
        else if (word == "refresh")
            control.Refresh();
        else if (word == "stop")
            control.Stop();
        else if (word == "print")
            Print();
        return;
    }
    if (word == "openfile") {
        if (!m_services.dialogs)
            return;
        SFileDialog dialog;
        dialog.initialName = "*.htm;*.html";
        dialog.filter = "Html Files (*.htm)|*.htm;*.html|All files (*.*)|*.*||";
        if (std::optional<std::string> chosen = m_services.dialogs->OpenFile(dialog))
            Open(*chosen);
        return;
    }
    // The original text is used, not the lowered word, because paths and addresses can depend on
    // letter case.
    Open(m_services.expandPathMacros ? m_services.expandPathMacros(text) : std::string(text));
}

// Uses m_window unchecked, so the caller must have made sure of a control, as Command does. A
// cancelled dialog, or one that gives neither file nor printer, prints nothing.
void CWebHost::Print()
{
    // The player's print dialog stands for the control's own: the page goes to the printer or the
    // file chosen there.
    if (!m_services.dialogs)
        return;
    SPrintDialog dialog;
    const std::optional<SPrintSetup> setup = m_services.dialogs->Print(dialog);
    if (!setup)
        return;
    if (!setup->fileName.empty() || !setup->printerName.empty())
        m_window->Print(setup->fileName, setup->printerName);
}

bool CWebHost::BeforeNavigate(const std::string& utf8Address)
{
    const std::string address = ToProject(utf8Address);
    // Published before the link test, so player links are published as well as ordinary addresses.
    // The return value tells the browser side whether the link was taken over.
    if (m_services.publishAddress)
        m_services.publishAddress(address);
    if (!IsPlayerLink(address))
        return false;
    m_hookAddress = std::string(CScriptParser::Trim(address));
    if (m_services.requestLink)
        m_services.requestLink(m_hookAddress);
    return true;
}

} // namespace qlx
