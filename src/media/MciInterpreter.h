#pragma once
// The MCI command-string interpreter: devices opened by alias, each a clip of the media engine,
// driven by the strings projects send (MCICommand, the MCI object). Replies are the texts the
// platform's devices gave; a string that fails leaves the reply empty and returns its error code.
//
// Devices with pictures (avivideo, mpegvideo) have a window: a surface over the player's page
// that the player draws the clip's current picture into (PaintWindows), placed by "put ... window
// at" and shown by "window ... state show".

#include "media/MciParser.h"
#include "media/MediaEngine.h"
#include "platform/Geometry.h"

#include <QImage>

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

struct SMciResult {
    uint32_t error = kMciOk;
    std::string reply;
};

// The device type of a file as the platform mapped extensions to drivers.
std::string MciDeviceTypeOfFile(std::string_view path);

// The handle scripts see for the player window ("<This>", "parent H"); windows of MCI devices get
// numbers of their own above it.
inline constexpr uint32_t kPlayerWindowHandle = 0x10010;

class CMciInterpreter {
public:
    struct SServices {
        CMediaEngine* engine = nullptr;
        // The host path of a Windows path when it names a regular file that can be read.
        std::function<std::optional<std::string>(std::string_view windowsPath)> resolveFile;
        // Handles the player's messages until `done` is true or the player stops ("play ... wait").
        std::function<void(const std::function<bool()>& done)> waitUntil;
        // A page rectangle of a device window must be painted again.
        std::function<void(const SRect& rect)> invalidate;
    };

    explicit CMciInterpreter(SServices services);
    ~CMciInterpreter();
    CMciInterpreter(const CMciInterpreter&) = delete;
    CMciInterpreter& operator=(const CMciInterpreter&) = delete;

    SMciResult Send(std::string_view command);
    void CloseAll();
    size_t OpenCount() const { return m_devices.size(); }

    // Draws the visible device windows (the current picture stretched over the destination).
    void PaintWindows(CDrawDevice& device);

    // Most devices open at once; more fail as the platform ran out of resources.
    static constexpr size_t kMaxDevices = 64;

private:
    struct SDevice;
    SMciResult Open(const SMciCommand& command);
    SMciResult Play(SDevice& device, const SMciCommand& command);
    SMciResult Seek(SDevice& device, const SMciCommand& command);
    SMciResult Status(SDevice& device, const SMciCommand& command);
    SMciResult Set(SDevice& device, const SMciCommand& command);
    SMciResult SetAudio(SDevice& device, const SMciCommand& command);
    SMciResult Put(SDevice& device, const SMciCommand& command);
    SMciResult Window(SDevice& device, const SMciCommand& command);
    SMciResult Where(SDevice& device, const SMciCommand& command);
    SMciResult Info(SDevice& device, const SMciCommand& command);
    SMciResult Capability(SDevice& device, const SMciCommand& command);
    SDevice* Find(std::string_view nameLower);
    void Close(const std::string& key);
    void InvalidateWindow(const SDevice& device);

    SServices m_services;
    std::map<std::string, std::unique_ptr<SDevice>> m_devices;   // by lower-cased name
    uint32_t m_nextWindowHandle = kPlayerWindowHandle + 0x100;
};

} // namespace qlx
