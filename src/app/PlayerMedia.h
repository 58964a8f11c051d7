#pragma once
// The media of the player window: the media engine and its outputs (the sound server, the --audio
// recording), the MCI interpreter with the MCI objects and commands, and the Video objects. It
// follows the page's life (MCI objects start on page set-up and close when the page is left;
// Video objects close then too), takes the media timers and draws the windows of MCI devices over
// the page.

#include "app/PlayerWnd.h"
#include "media/AudioOutputs.h"
#include "media/MciInterpreter.h"
#include "media/MediaEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qlx {

class CVideoObjects;

class CPlayerMedia : public IPlayerExtension {
public:
    struct SServices {
        CPlayerWnd* player = nullptr;
        CScriptRunner* runner = nullptr;
        IMessageLoop* loop = nullptr;
        IDialogs* dialogs = nullptr;
        const CHostFileSystem* files = nullptr;
        // Sound goes to the desktop's sound server (a real window).
        bool liveSound = false;
        // A host path: the mix is recorded there (empty for none).
        std::string recordFile;
        // Messages for the user that are no errors of the project (standard error).
        std::function<void(std::string_view)> warn;
    };

    explicit CPlayerMedia(SServices services);
    ~CPlayerMedia() override;

    CMediaEngine& Engine() { return *m_engine; }
    CMciInterpreter& Mci() { return *m_mci; }
    CVideoObjects& Videos() { return *m_videos; }
    // False when the --audio file could not be written.
    bool RecordingOk() const { return m_recordingOk; }
    // Ends the recording at the tick now (the end of a headless run); later sound is not written.
    bool FinishRecording();

    // IPlayerExtension
    bool OnMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;
    bool OnTimer(uint32_t timerId) override;
    void OnObjectSetUp(CPage& page, CPageObject& object) override;
    void OnObjectsLeave(CPage& page) override;
    void OnShowChildWindows(CPageObject& object, bool visible) override;
    void OnVideoOperation(CPageObject& object, int operation) override;
    std::optional<double> QueryObject(std::string_view name, CPageObject& object,
                                      std::string_view parameter) override;
    void OnPaintOverlay(CDrawDevice& device) override;
    bool OnMouseButton(EMouseButton button, bool down) override;
    void OnBeforeSnapshot() override;

private:
    SServices m_services;
    std::unique_ptr<CMediaEngine> m_engine;
    std::unique_ptr<CLiveAudioOutput> m_live;
    std::unique_ptr<CWaveRecorder> m_recorder;
    bool m_recordingOk = true;
    std::optional<EShowState> m_shownBeforeFullScreen;
    std::unique_ptr<CMciInterpreter> m_mci;
    std::unique_ptr<CVideoObjects> m_videos;
};

} // namespace qlx
