#pragma once
// The window settings of a project as its record stores them. The player window owns one; the
// project tool reads and writes the same record, so it lives with the model.

#include <cstdint>
#include <string>

namespace qlx {

class CArchiveReader;

struct CProjectSettings {
    bool dragByBackground = true;     // no caption: dragging the background moves the window
    int32_t spare1 = 0;
    bool noDesktopMode = false;
    int32_t spare2 = 0;
    int32_t spare3 = 0;
    int32_t spare4 = 0;
    int32_t earlyWindowLayer = 0;     // as stored; 2 asks for desktop mode
    int32_t spare5 = 0;
    bool lockSystemKeys = false;
    std::string title = "Untitled";
    bool caption = true;
    bool frameLine = false;
    bool shapedWindow = false;
    int32_t reserved = 0;
    int32_t pageWidth = 100;
    int32_t pageHeight = 100;
    int32_t lowColourAction = 0;      // 0 nothing, 1 open lowColourProject, 2 go to lowColourPage
    std::string lowColourProject;
    std::string lowColourPage;
    int32_t windowLayer = 0;          // 0 normal, other: stays on top
    bool rememberPosition = false;
    std::string settingsSection = "QLX";
    bool pagePaletteOff = true;
    bool seeThrough = false;
    int32_t fullScreen = 0;           // 0 off, 1 on, above 1: on with force
    int32_t screenMode = 0;           // 0: 640x480, 1: 800x600, 2: 960x720, 3: 1024x768
    int32_t priority = 1;             // 0 high, 1 normal, 2 idle
    bool minimizeButton = true;
    bool maximizeButton = false;
    bool resizable = false;
    bool silentInstallation = false;
    int32_t spare6 = 0;

    // Derived when the record is read.
    bool desktopMode = false;
    bool fullScreenForce = false;

    // The project record holds the page list in the middle of the settings: the head is read
    // before it, the tail after it. Both return false when the load must stop.
    bool SerializeHead(CArchiveReader& archive);
    bool SerializeTail(CArchiveReader& archive);
    // Field 9 value 2 selects desktop mode; see-through needs a window without caption that is
    // not top-most.
    void ApplyCorrections();
};

} // namespace qlx
