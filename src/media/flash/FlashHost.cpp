/*
 * Plays one page object's Flash movie in a view of the platform and answers script questions about
 * it. The constructor expands the path, has the movie's version checked and makes the view; Start
 * then copies the object's settings into the live properties and loads the movie. Script words
 * change those live properties, and SendMovie passes them on as a whole at each load, so a change
 * made between loads is kept for the next one. The host works without a view too: it still
 * remembers path and properties and can answer from the movie file's header.
 */
#include "media/flash/FlashHost.h"

#include "media/flash/FlashInstallation.h"
#include "media/flash/SwfHeader.h"
#include "platform/AsciiCase.h"

#include <cstdio>

namespace qlx {

namespace {

// Words other than 0 and 2 give HIGH, so 1 and out-of-range values are accepted.
std::string QualityText(int32_t word)
{
    return word == 0 ? "LOW" : word == 2 ? "MEDIUM" : "HIGH";
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

} // namespace

SFlashSettings SFlashSettings::Of(const CPageObject& object)
{
    SFlashSettings s;
    s.autoplay = object.flag1;
    s.loop = object.flag2;
    s.menu = object.flag3;
    s.startFrameSet = object.value4 != 0;
    s.startFrame = object.countValue;
    s.noMenu = object.value5 != 0;
    s.quality = QualityText(object.kindValues[2]);
    // The project keeps colours blue-green-red; the control takes red-green-blue.
    if (object.styleValue != 0) {
        // Swaps the outer bytes and keeps green: 0xFF8040 (blue FF, green 80, red 40) becomes
        // 0x4080FF. The result has 24 bits and is never negative, which leaves -1 free to mean
        // that no colour is set.
        const uint32_t c = object.colour1;
        s.backgroundRgb = int32_t((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
    return s;
}

CFlashHost* CFlashHost::Of(const CPageObject& object)
{
    return HostOf<CFlashHost>(object, EChildWindowKind::FlashView);
}

CFlashHost::CFlashHost(const CPageObject& object, SFlashHostServices services)
    : CWrappingWindow(object),
      m_services(std::move(services)), m_settings(SFlashSettings::Of(object)), m_objectMovie(object.text)
{
    // Read once and kept, because LoadMovie needs the same answer for its version checks later.
    m_silent = m_services.silentInstallation && m_services.silentInstallation();
    CFlashInstallation* installation = m_services.installation;
    if (installation)
        installation->OfferDownload(m_silent);
    // m_objectMovie keeps the text as written; m_moviePath holds the expanded form and must be set
    // before MovieHeader, which reads it.
    m_moviePath = m_services.expandPathMacros ? m_services.expandPathMacros(m_objectMovie) : m_objectMovie;
    if (installation) {
        const std::optional<SSwfHeader> header = MovieHeader();
        installation->CheckMovieVersion(header ? std::optional<int>(header->version) : std::nullopt, m_silent);
    }
    // Without a Ruffle copy nothing can play the movie: the host stays empty.
    if (!m_services.views || !installation || !installation->Installed())
        return;
    m_view = m_services.views->CreateFlashView(m_rect, installation->RuffleFolder());
    if (!m_view)
        return;
    Wrap(m_view.get());
    // The listener captures this, so it must be taken off the view before the host goes; the
    // destructor does that.
    m_view->SetFsCommandListener([this](const std::string& command, const std::string& arguments) {
        if (LowerAsciiCopy(command) != "qlx" || !m_services.queueScriptCode)
            return;
        // The movie's text is UTF-8 and is converted to the project's code page, or to a default
        // one when none was given.
        m_services.queueScriptCode(m_services.codePage ? m_services.codePage->FromUtf8(arguments)
                                                       : CCodePage().FromUtf8(arguments));
    });
}

CFlashHost::~CFlashHost()
{
    if (!m_view)
        return;
    // The view is held by a shared pointer and may outlive the host, so it is hidden and loses its
    // listener here.
    m_view->SetVisible(false);
    m_view->SetFsCommandListener({});
    m_view->SetRightButtonSwallowed(false);
}

void CFlashHost::Start()
{
    // The view takes its settings when the movie loads, so they are applied first; the order of
    // the control's properties stays: loop, menu, the swallowed menu, quality, background, the
    // start frame, then playing.
    m_loop = m_settings.loop;
    m_menu = m_settings.menu;
    m_menuSwallowed = m_settings.noMenu;
    m_quality = m_settings.quality;
    m_backgroundRgb = m_settings.backgroundRgb;
    m_playing = m_settings.autoplay;
    if (m_view)
        m_view->SetRightButtonSwallowed(m_menuSwallowed);
    // The path was expanded in the constructor, so it goes in as it is.
    LoadMovie(m_moviePath);
    if (m_view && m_settings.startFrameSet)
        m_view->SetCurrentFrame(m_settings.startFrame);
}

// Reads the file anew at each call, so the answer follows the current m_moviePath. There is no
// value when the path is empty, no reader was given or the read fails.
std::optional<SSwfHeader> CFlashHost::MovieHeader() const
{
    if (m_moviePath.empty() || !m_services.readFile)
        return std::nullopt;
    const std::optional<std::vector<uint8_t>> bytes = m_services.readFile(m_moviePath);
    return bytes ? ReadSwfHeader(*bytes) : std::nullopt;
}

void CFlashHost::LoadMovie(const std::string& path)
{
    // Set first: both the header check and SendMovie take the path from the member.
    m_moviePath = path;
    if (m_services.installation) {
        const std::optional<SSwfHeader> header = MovieHeader();
        m_services.installation->CheckMovieVersion(header ? std::optional<int>(header->version) : std::nullopt,
                                                   m_silent);
    }
    SendMovie();
}

void CFlashHost::SendMovie()
{
    if (!m_view)
        return;
    SFlashMovie movie;
    // A path without a host form is sent as an empty one; the load still goes ahead.
    if (m_services.toHostPath)
        movie.path = m_services.toHostPath(m_moviePath).value_or(std::string());
    movie.playing = m_playing;
    movie.loop = m_loop;
    movie.menu = m_menu;
    movie.quality = m_quality;
    movie.backgroundRgb = m_backgroundRgb;
    movie.playerVersion = CFlashInstallation::kRuffleFlashVersion;
    m_view->LoadMovie(movie);
}

// The words match in any letter case. Any other text is taken as a movie path, so a movie called
// just "play" cannot be loaded by that name.
void CFlashHost::Action(std::string_view text)
{
    const std::string word = LowerAsciiCopy(text);
    if (word == "play" || word == "stop") {
        // Remembered even without a view, since the next load passes it on.
        m_playing = word == "play";
        if (m_view)
            m_view->SetPlaying(m_playing);
    } else if (word == "back") {
        if (m_view)
            m_view->Back();
    } else if (word == "forward") {
        if (m_view)
            m_view->Forward();
    } else if (word == "rewind") {
        // The view cannot go to the first frame: loading the movie again does.
        if (m_view)
            m_playing = m_view->IsPlaying();
        // The playing state was just taken from the view, so a movie that stopped by itself stays
        // stopped after the reload. This skips the version check, as the file is the same, and
        // brings pending loop and menu changes into effect.
        SendMovie();
    } else if (word == "loop") {
        m_loop = true;
    } else if (word == "minmenu" || word == "fullmenu") {
        m_menu = word == "fullmenu";
    } else if (word == "showmenu" || word == "hidemenu") {
        m_menuSwallowed = word == "hidemenu";
        if (m_view)
            m_view->SetRightButtonSwallowed(m_menuSwallowed);
    } else {
        // Uses the original text, not the lower-case copy.
        LoadMovie(m_services.expandPathMacros ? m_services.expandPathMacros(text) : std::string(text));
    }
}

// Size, file version and player version are answered before the view is checked, so they work
// without one; the other properties give empty text then. Unknown names give empty text as well.
std::string CFlashHost::Property(std::string_view name) const
{
    const std::string property = LowerAsciiCopy(name);
    if (property == "originalwidth" || property == "originalheight") {
        const std::optional<SSwfHeader> header = MovieHeader();
        if (!header)
            return "0";
        return Decimal(property == "originalwidth" ? header->WidthPixels() : header->HeightPixels());
    }
    if (property == "fileversion") {
        const std::optional<SSwfHeader> header = MovieHeader();
        return header ? Decimal(header->version) : "-1";
    }
    if (property == "playerversion")
        return Decimal(m_services.installation ? m_services.installation->InstalledVersion() : -1);
    if (!m_view)
        return {};
    if (property == "scale")
        return "ShowAll";
    if (property == "bgcolor") {
        if (m_backgroundRgb < 0)
            return {};
        char text[16];
        // Six digits with leading zeros and no prefix: 0x0080FF gives "0080FF".
        std::snprintf(text, sizeof text, "%06X", unsigned(m_backgroundRgb));
        return text;
    }
    if (property == "quality")
        return m_quality;
    if (property == "playing")
        return m_view->IsPlaying() ? "true" : "false";
    if (property == "movie") {
        // Only the file name is given: "C:\films\intro.swf" yields "intro.swf".
        const size_t slash = m_moviePath.rfind('\\');
        return slash == std::string::npos ? m_moviePath : m_moviePath.substr(slash + 1);
    }
    if (property == "totalframes") {
        const std::optional<SSwfHeader> header = MovieHeader();
        return Decimal(header ? header->frameCount : 0);
    }
    return {};
}

} // namespace qlx
