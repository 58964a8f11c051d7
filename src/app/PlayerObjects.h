#pragma once
// The objects of the renderer that own windows or take input themselves, as the player window sees
// them: the scroll bars of Bitmaps, the list windows of ListBoxes and the edit boxes. It follows the
// page's life (set-up, leaving), showing and hiding, moves, and hands edit boxes their mouse, keys
// and characters.

#include "app/PlayerWnd.h"
#include "render/forms/EditBoxController.h"
#include "render/forms/ListBoxController.h"
#include "render/motion/Motion.h"

#include <memory>

namespace qlx {

class CPlayerObjects : public IPlayerExtension, public IMotionWindowHooks {
public:
    struct SServices {
        CScriptRunner* runner = nullptr;
        CCompositor* compositor = nullptr;
        IMessageLoop* loop = nullptr;
        IHostWindow* window = nullptr;
        IClipboard* clipboard = nullptr;
        IChildWindowFactory* childWindows = nullptr;
        IListViewFactory* listViews = nullptr;
        const CHostFileSystem* files = nullptr;
        const CCodePage* codePage = nullptr;
        uint32_t randomSeed = 1;
        // A double click on a list with a selected row hides the page's pop-up menus.
        std::function<void(CPageObject& list, SPoint point)> listDoubleClicked;
        // MoveObject moved a Video object with a window: the video takes the new rectangle.
        std::function<void(CPageObject& video)> videoMoved;
    };

    explicit CPlayerObjects(SServices services);

    CEditBoxController& EditBoxes() { return *m_editBoxes; }
    CListBoxController& ListBoxes() { return *m_listBoxes; }

    // IPlayerExtension
    void OnObjectSetUp(CPage& page, CPageObject& object) override;
    void OnMasterObjectPrepared(CPage& page, CPageObject& object) override;
    void OnObjectsLeave(CPage& page) override;
    void OnShowChildWindows(CPageObject& object, bool visible) override;
    bool OnEditBoxMouse(CPageObject& object, SPoint point, EEditBoxMouse what) override;
    void OnEditBoxFocusLost(CPageObject& object) override;
    bool OnKeyDown(int virtualKey, uint32_t keyState) override;
    bool OnChar(char32_t character) override;
    // The picture a Bitmap (or a Video's still) shows and where it is panned to, and the scroll
    // bar of a list window.
    std::optional<double> QueryObject(std::string_view name, CPageObject& object,
                                      std::string_view parameter) override;

    // IMotionWindowHooks
    bool PlaceWindow(CPageObject& object) override;
    void VideoMoved(CPageObject& object) override;

private:
    void PrepareWindows(CPageObject& object);

    SServices m_services;
    uint32_t m_random;
    std::unique_ptr<CEditBoxController> m_editBoxes;
    std::unique_ptr<CListBoxController> m_listBoxes;
};

} // namespace qlx
