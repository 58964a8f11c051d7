#pragma once
// The ListBox commands and the life of the list windows. The player window calls the window
// operations from its page set-up and page change (a list's window exists while its page is shown),
// from showing and hiding objects and from moving them; RegisterCommands gives the dispatcher the
// nine ListBox commands.

#include "model/Page.h"
#include "render/forms/ListBox.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

class CHostFileSystem;
class CScriptRunner;

struct SListBoxServices {
    CScriptRunner* runner = nullptr;           // variables, messages, path macros
    IListViewFactory* listViews = nullptr;     // none: lists have no windows
    const CHostFileSystem* files = nullptr;    // list files and dropped files; none: no files
    TListRandom random;                        // shuffles; none: the order stays as it is
    // A double click on a row of a list that has a selected row; the point is in the list's own
    // coordinates (the window hides the page's pop-up menus).
    std::function<void(CPageObject& list, SPoint point)> doubleClicked;
};

class CListBoxController {
public:
    explicit CListBoxController(SListBoxServices services);

    // ListBoxAddItem ... ListBoxParam.
    void RegisterCommands(CScriptRunner& runner);

    // The object's page is shown: its window is made (or kept) at the object's rectangle and
    // shown unless the object is hidden.
    void CreateWindow(CPageObject& object);
    void CreateWindows(CPage& page);
    // The page is left: the windows of its lists go (the lists keep their items).
    void DestroyWindow(CPageObject& object);
    void DestroyWindows(CPage& page);
    void ShowWindow(CPageObject& object, bool visible);
    // The object moved: the window follows, wider by a scroll bar and 2 pixels while it shows one.
    void MoveWindow(CPageObject& object);

    // The commands, with the object found and the second argument as written.
    void AddItem(CPageObject& object, std::string_view item);
    void DeleteItem(CPageObject& object, std::string_view index);
    void SelectItem(CPageObject& object, std::string_view index, bool select);
    void MoveItem(CPageObject& object, std::string_view index);
    void GetItems(CPageObject& object, std::string_view fields, bool selectedOnly);
    void SortItems(CPageObject& object, std::string_view key);
    void SetParam(CPageObject& object, std::string_view parameter);

    // A list file's lines become items (the path in Windows form, macros applied). False when the
    // file was not read.
    bool ReadListFile(CListBoxOb& list, std::string_view path);
    // Files dropped on a list, host paths.
    void FilesDropped(CPageObject& object, const std::vector<std::string>& hostPaths);

    // "R,G,B" of numbers or numeric variable names, each taken modulo 256; the value
    // "CBK_SelColor" (any case) stands for that string variable's text. Nothing when empty.
    std::optional<TColor> ParseColour(std::string_view value) const;
    // Colours and font from SetObjectParam: applied to the window at once.
    static void ApplyLook(CPageObject& object);

private:
    int32_t Index(std::string_view text) const;
    // A list drawn into the page (a window without a picture of its own) shows a change only when
    // the page is painted there again.
    void RepaintPicture(CPageObject& object) const;
    SListViewColours SelectionColourFrom(SListViewColours colours) const;

    SListBoxServices m_services;
};

} // namespace qlx
