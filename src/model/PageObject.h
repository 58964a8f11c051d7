#pragma once
// One page object of any kind: texts, shapes, pictures, buttons, hot spots, scripts, groups, media
// and control windows share this record. Fields are public and named after the object's field
// table; kind-dependent meanings are noted where they are not obvious. Run-time fields that other
// subsystems need are added at the end of the class.

#include "model/Geometry.h"
#include "model/ObjectKinds.h"
#include "model/Picture.h"
#include "model/Script.h"
#include "platform/LogFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

class CArchiveReader;
class CPage;
class CPageObject;
class CEditBoxEngine;
class CEffectEngine;
class CGifDecoder;
class CListBoxOb;
class CParagraphLayout;
class IChildWindow;
class IScrollBarWindow;

// The font a new object starts with.
inline SLogFont DefaultObjectFont()
{
    SLogFont font;
    font.height = 20;
    font.weight = kFwNormal;
    font.pitchAndFamily = kFfSwiss;
    font.faceName = "Arial";
    return font;
}

// Click actions (the action field).
enum EClickAction : int32_t {
    kActionNone = 0,
    kActionLaunch1 = 1,
    kActionLaunch2 = 2,
    kActionLaunch3 = 3,
    kActionLaunch4 = 4,
    kActionOpenProject = 5,
    kActionExit = 6,
    kActionFirstPage = 7,
    kActionLastPage = 8,
    kActionNextPage = 9,
    kActionPreviousPage = 10,
    kActionGoToPage = 11,
    kActionMinimise = 12,
};

// Script slots (index into scripts).
enum EScriptSlot : int {
    kScriptMouseDown = 0,
    kScriptMain = 1,
    kScriptSlot3 = 2,
    kScriptSlot4 = 3,
    kScriptSlot5 = 4,
    kScriptSlot6 = 5,
};

// What showing or hiding an object asks of the player window: its timers and child windows. The
// player window implements it; without one, SetHidden changes only the model.
class IObjectWindowHooks {
public:
    virtual ~IObjectWindowHooks() = default;
    // Showing an object whose fade is running: stop the fade and restore its opacity.
    virtual void StopFade(CPageObject& object) = 0;
    // The object's scroll bars, video, external, web, Flash and list-box windows follow its
    // hidden flag.
    virtual void ShowChildWindows(CPageObject& object, bool visible) = 0;
    virtual void SetTimer(int32_t id, int32_t periodMs) = 0;
    virtual void KillTimer(int32_t id) = 0;
    // An AnimatedGif shown again restarts at frame 0 with its frame timer.
    virtual void RestartAnimation(CPageObject& object) = 0;
};

class CPageObject {
public:
    // Stored fields, in the order of the field table.
    int32_t kind = 0;
    CRect rect;
    std::string name;
    std::string text;
    std::vector<std::string> stringList;   // Group: member names
    int32_t styleValue = 0;
    int32_t countValue = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
    bool clickable = false;
    bool linked = false;
    bool hidden = false;
    bool hiddenAtStart = false;
    bool drawable = true;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    uint32_t colour1 = 0xFFFFFF;
    uint32_t colour2 = 0;
    uint32_t colour3 = 0xFFFFFF;
    // Source, display or pointer-over, mask or pressed, untransformed mask.
    std::array<CPicture, 4> pictures;
    CPoint picture2Offset;
    CPoint picture3Offset;
    SLogFont font = DefaultObjectFont();
    std::optional<CMetafilePicture> metafile;
    int32_t action = kActionNone;
    std::string actionTarget;
    std::string actionParameters;
    std::string thirdName;
    std::string fourthName;
    std::string groupName;
    std::string hoverTarget;
    int32_t hoverAction = 0;
    std::string pressTarget;
    int32_t pressAction = 0;
    std::string pressTarget2;
    int32_t pressAction2 = 0;
    std::array<int32_t, 6> kindValues{};   // kind values 1 to 6 at indices 0 to 5
    double opacity = 0.5;
    bool opacityMode = false;
    uint32_t hoverTextColour = 0;
    std::vector<CPoint> vertices;          // Polygon, relative to the top-left corner
    std::vector<CPoint> outline;           // precise hit outline
    int32_t outlineWidth = 0;
    int32_t outlineHeight = 0;
    bool hasTooltip = false;
    std::string tooltipText;
    int32_t timerId = 10;                  // AnimatedGif frame timer (10 to 99)
    std::vector<uint8_t> gifData;          // AnimatedGif file bytes
    bool panByDragging = true;
    bool zoomEnabled = true;
    bool fitToFrame = true;
    bool panningLock = false;
    CPoint pictureOrigin;
    bool keepAspect = false;
    bool scrollBarsAllowed = true;
    bool frameBackground = false;
    uint32_t frameBackgroundColour = 0xC0C0C0;
    int32_t zoomPercent = 100;
    std::array<CScript, 6> scripts;        // see EScriptSlot

    // Run-time fields (not stored).
    int32_t mouseState = 0;                // 0 normal, 1 pointer over, 2 button held
    // Set by the reader for old records whose display picture has to be rebuilt from the source
    // picture, and whose picture has to be fitted to the frame again, before the object is drawn.
    bool needsDisplayRebuild = false;
    bool needsPictureRefit = false;
    // Renderer state: the offset added to the rectangle while drawing (a linked object's place),
    // the Bitmap's rotation and display size for re-fitting, its fade, the Matrix cells, the
    // Paragraph layout, and the child windows the object shows (Bitmap scroll bars; the window of
    // a Video, ExternalWindow, WebBrowser, Flash or ListBox object).
    CPoint drawOffset;
    double rotationAngle = 0.0;
    CSize displaySize;
    bool fadeRunning = false;
    double fadeOpacity = 0.0;
    double fadeRestoreOpacity = 0.5;
    std::vector<uint8_t> matrixCells;
    std::shared_ptr<CParagraphLayout> paragraph;
    std::array<std::shared_ptr<IScrollBarWindow>, 2> scrollBars;   // horizontal, vertical
    std::shared_ptr<IChildWindow> childWindow;
    // The editing state of an EditBox and the item list of a ListBox (made on first use).
    std::shared_ptr<CEditBoxEngine> editBox;
    std::shared_ptr<CListBoxOb> listBox;
    // The frames of an AnimatedGif and the engine of an Effect (made by the renderer on first use).
    std::shared_ptr<CGifDecoder> gifDecoder;
    std::shared_ptr<CEffectEngine> effectEngine;

    // Reads one object record (load direction). Returns false when the load must stop; the reason
    // is in the archive's messages.
    bool Serialize(CArchiveReader& archive);

    bool HasPicture(int index) const { return !pictures[index].Empty(); }

    // Shows or hides the object. A Group applies it to its members found on page (ignoring case)
    // and then to itself. With hooks, the window side follows (fade, child windows, timers).
    void SetHidden(bool hide, bool alsoAtStart, CPage* page, IObjectWindowHooks* hooks);
};

} // namespace qlx
