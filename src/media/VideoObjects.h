#pragma once
// The Video objects of the player window: their windows (made on the first operation that comes
// with the player window), the Video commands, getvideoparam, the position timer 502 of the clip
// started last, and the full-screen picture.

#include "media/VideoWindow.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CDrawDevice;
class CPage;
class CScriptRunner;
class IDialogs;

inline constexpr uint32_t kVideoPositionTimer = 502;

class CVideoObjects {
public:
    struct SServices {
        CMediaEngine* engine = nullptr;
        CScriptRunner* runner = nullptr;
        IDialogs* dialogs = nullptr;
        // The host path of a Windows path naming a regular file; the error code of a graph that
        // could not render it otherwise.
        std::function<std::optional<std::string>(std::string_view windowsPath)> resolveFile;
        std::function<int32_t(std::string_view windowsPath)> renderError;
        std::function<bool(std::string_view windowsPath)> fileExists;
        // The player's window goes full screen while a clip shows full screen, and back after.
        std::function<void(bool fullScreen)> showFullScreen;
    };

    explicit CVideoObjects(SServices services);
    ~CVideoObjects();
    CVideoObjects(const CVideoObjects&) = delete;
    CVideoObjects& operator=(const CVideoObjects&) = delete;

    void RegisterCommands(CScriptRunner& runner);

    // The window of an object; made when `create` (an operation with the player window).
    CVideoWindow* WindowOf(CPageObject& object, bool create);
    // A click's press action on a Video object: 1 play, 2 stop, 3 pause, 4 and 5 frame step forward
    // and back, 6 and 7 speed doubled and halved.
    void PressAction(CPageObject& object, int action);
    // Page exit and player close: every Video object of the page closes.
    void ClosePage(CPage& page);
    void CloseAll();
    // getvideoparam: the parameter is lower-cased and trimmed already.
    std::optional<double> Parameter(CPageObject& object, std::string_view parameter);
    // The natural size of a Video object with a window.
    std::optional<SSize> NaturalSize(CPageObject& object);

    bool OnTimer(uint32_t timerId);
    // The full-screen clip covers the client area.
    void PaintFullScreen(CDrawDevice& device, SSize clientSize);
    int FullScreenCount() const { return m_fullScreenCount; }
    // A left-button release while a clip shows full screen ends it; true when one did.
    bool FullScreenClick();

    // For the windows.
    const SServices& Services() const { return m_services; }
    CScriptRunner& Runner() { return *m_services.runner; }
    void SetStartedLast(CVideoWindow* window) { m_startedLast = window; }
    CVideoWindow* StartedLast() const { return m_startedLast; }
    void CountFullScreen(int delta);
    // A window that closed itself is destroyed once the operation that closed it is over.
    void Retire(CVideoWindow& window);
    // A clip let go inside one of its own handlers lives until the operation is over.
    void RetireClip(std::unique_ptr<CMediaDevice> clip) { m_retiredClips.push_back(std::move(clip)); }

private:
    void Collect();

    SServices m_services;
    std::map<CPageObject*, std::unique_ptr<CVideoWindow>> m_windows;
    std::vector<std::unique_ptr<CVideoWindow>> m_retired;
    std::vector<std::unique_ptr<CMediaDevice>> m_retiredClips;
    CVideoWindow* m_startedLast = nullptr;
    int m_fullScreenCount = 0;
    int m_depth = 0;
};

} // namespace qlx
