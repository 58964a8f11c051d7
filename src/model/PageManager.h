#pragma once
// The page list: the pages in project order, the current page, the master page drawn behind every
// page and the master layer drawn in front, the shape of a shaped window and the embedded files.

#include "model/EmbeddedFileList.h"
#include "model/Geometry.h"
#include "model/Page.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CArchiveReader;
class CScript;

// What a page change asks of the player window. Without one, page changes run no scripts and
// release nothing outside the model.
class IPageScriptRunner {
public:
    virtual ~IPageScriptRunner() = default;
    // Runs a page's exit script; the script's owner name is already set to ownerName.
    virtual void RunPageScript(CScript& script, const std::string& ownerName) = 0;
    // The objects of the page leave it: their child windows, scroll bars and media are closed.
    virtual void ReleasePageObjects(CPage& page) { (void)page; }
};

enum EMoveMode : int32_t {
    kMoveFirst = 0,
    kMoveLast = 1,
    kMovePrevious = 2,
    kMoveNext = 3,
};

class CPageManager {
public:
    std::vector<std::unique_ptr<CPage>> pages;
    int32_t pageCount = 0;                   // as read from the record
    std::unique_ptr<CPage> masterPage;
    std::unique_ptr<CPage> masterLayer;
    std::string lastPageName;
    bool hasMask = false;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    std::vector<uint8_t> mask;               // one byte per pixel, rows top to bottom
    int32_t maskTolerance = 5;
    std::vector<CPoint> windowOutline;
    CEmbeddedFileList embeddedFiles;
    std::string sourceFolder;
    std::string sourceDrive;
    std::string imagesFolder = "Images";

    CPageManager();
    ~CPageManager();
    CPageManager(const CPageManager&) = delete;
    CPageManager& operator=(const CPageManager&) = delete;
    CPageManager(CPageManager&&) noexcept;
    CPageManager& operator=(CPageManager&&) noexcept;

    void SetScriptRunner(IPageScriptRunner* runner) { m_runner = runner; }
    IPageScriptRunner* ScriptRunner() const { return m_runner; }

    // Reads the page list record; all pages are deleted and the master page and master layer
    // replaced first. Returns false when the load must stop.
    bool Serialize(CArchiveReader& archive);

    CPage* CurrentPage() const { return m_current; }
    // Makes a page of the list current without running any script (start page, tests).
    bool SetCurrentPage(CPage* page);
    int IndexOf(const CPage* page) const;   // -1 when not in the list

    // Moves by mode; returns whether the current page changed.
    bool MoveTo(int32_t mode);
    // Goes to a page by name ("LASTPAGE" is the page shown before); returns whether one was found.
    bool GoToPage(std::string_view pageName, bool ignoreCase);
    // "Page::Object", or "Object" alone for the current page; the master page and master layer
    // are reached by their names.
    CPageObject* FindObject(std::string_view reference);
    // The page a reference's page part selects, masters included; null when there is none.
    CPage* FindPageForReference(std::string_view pagePart);
    // The first page of the list with this name; ignoreCase compares lower-case forms.
    CPage* FindPage(std::string_view pageName, bool ignoreCase) const;

    void DeleteAllPages();
    // Clears the run-time state of the current page, the master page and the master layer.
    void ResetRuntimeState();
    // Appends a new page named name (the project writer and tests build projects this way).
    CPage& AddPage(std::string_view name);

private:
    void ReleaseCurrentPage();
    bool ChangeTo(CPage* target);

    CPage* m_current = nullptr;
    IPageScriptRunner* m_runner = nullptr;
};

} // namespace qlx
