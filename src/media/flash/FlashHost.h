#pragma once
// CFlashHost: the window a shown Flash object plays its movie in, and the control's properties as
// the player sets and reads them. The control is a Flash view of the platform (Ruffle in a browser
// view); what the view cannot do is left undone, and the properties it takes only when a movie
// loads (loop, menu, quality, background) apply from the next load.
//
// The object's switches, as the project stores them: flag 1 autoplay, flag 2 loop, flag 3 menu,
// value 4 the start-frame flag with the start frame in the count value, value 5 the no-menu flag,
// kind value 3 the quality word, the style value (non-zero) the colour flag with the colour in the
// first colour.
//
// The host is the object's child window: the object owns it, so the host lives while the object
// does, follows the object's moves and takes the region the page leaves visible, handing both on
// to its view.

#include "media/web/WrappingWindow.h"
#include "model/PageObject.h"
#include "platform/CodePage.h"
#include "platform/WebViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CFlashInstallation;
struct SSwfHeader;

struct SFlashHostServices {
    IWebViewFactory* views = nullptr;
    CFlashInstallation* installation = nullptr;
    const CCodePage* codePage = nullptr;
    // The project's silent-installation flag, read when a host is made.
    std::function<bool()> silentInstallation;
    std::function<std::string(std::string_view text)> expandPathMacros;
    // Windows-form paths: the host path of a movie, and its bytes (for its header).
    std::function<std::optional<std::string>(const std::string& windowsPath)> toHostPath;
    std::function<std::optional<std::vector<uint8_t>>(const std::string& windowsPath)> readFile;
    // A script text the movie sent with FSCommand "qlx": queued for the player window, which is
    // then posted message 2246.
    std::function<void(std::string text)> queueScriptCode;
};

// The control's properties the object's settings give.
struct SFlashSettings {
    bool autoplay = false;
    bool loop = false;
    bool menu = false;
    bool noMenu = false;
    bool startFrameSet = false;
    int32_t startFrame = 0;
    std::string quality = "HIGH";
    int32_t backgroundRgb = -1;

    static SFlashSettings Of(const CPageObject& object);
};

class CFlashHost : public CWrappingWindow {
public:
    // Makes the host: the installation check and its questions, the version check of the movie,
    // then the view (hidden; none when nothing can play the movie).
    CFlashHost(const CPageObject& object, SFlashHostServices services);
    ~CFlashHost() override;
    CFlashHost(const CFlashHost&) = delete;
    CFlashHost& operator=(const CFlashHost&) = delete;

    // The host of an object, if it has one.
    static CFlashHost* Of(const CPageObject& object);

    // Loads the object's movie with its settings and plays it when autoplay is set.
    void Start();

    IFlashView* View() const { return m_view.get(); }
    bool HasControl() const { return m_view != nullptr; }

    EChildWindowKind Kind() const override { return EChildWindowKind::FlashView; }

    // The Flash command's word or movie path (variables already substituted).
    void Action(std::string_view text);
    // FlashGetProp's text for a property name (any letter case).
    std::string Property(std::string_view name) const;
    // Loads a movie (Windows form, path macros expanded): version check, remembered, loaded.
    void LoadMovie(const std::string& path);

    const std::string& MoviePath() const { return m_moviePath; }
    bool Loop() const { return m_loop; }
    bool Menu() const { return m_menu; }
    bool MenuSwallowed() const { return m_menuSwallowed; }

private:
    std::optional<SSwfHeader> MovieHeader() const;
    void SendMovie();

    SFlashHostServices m_services;
    SFlashSettings m_settings;
    std::string m_objectMovie;   // the object's text
    bool m_silent = false;
    std::shared_ptr<IFlashView> m_view;
    std::string m_moviePath;
    // The control's properties.
    bool m_loop = false;
    bool m_menu = true;
    bool m_menuSwallowed = false;
    std::string m_quality = "HIGH";
    int32_t m_backgroundRgb = -1;
    bool m_playing = false;
};

} // namespace qlx
