/*
 * Owns the pages of a project and its two master pages, loads them from the archive, moves between
 * pages and resolves names to pages and objects. The current page is a plain pointer into the page
 * list, so code that replaces or empties the list must also reset it. MoveTo and GoToPage both
 * release the current page's objects through the runner, record its name as the last page, and
 * then hand over to ChangeTo, which runs the exit script and makes the switch.
 */
#include "model/PageManager.h"

#include "model/ArchiveReader.h"
#include "model/Project.h"
#include "platform/AsciiCase.h"

#include <algorithm>

namespace qlx {

namespace {

// The smallest page record of the oldest version: name, counter, value 1, value 2, pointer shape,
// picture flag, first-page flag, colour, tile, value 5, object count, plug-in, two strings, master
// background flag, two ints, value 4, transition type and duration.
constexpr size_t kMinPageRecord = 1 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 1 + 2 + 4 + 8 + 4 + 4 + 4;

} // namespace

// Both masters are created at once because name lookups use them without a null check.
CPageManager::CPageManager()
    : masterPage(std::make_unique<CPage>()), masterLayer(std::make_unique<CPage>())
{
}

CPageManager::~CPageManager() = default;

// The current-page pointer can be copied as it is: moving the list hands over the page pointers,
// and the pages themselves stay at their addresses.
CPageManager::CPageManager(CPageManager&& other) noexcept
    : pages(std::move(other.pages)),
      pageCount(other.pageCount),
      masterPage(std::move(other.masterPage)),
      masterLayer(std::move(other.masterLayer)),
      lastPageName(std::move(other.lastPageName)),
      hasMask(other.hasMask),
      maskWidth(other.maskWidth),
      maskHeight(other.maskHeight),
      mask(std::move(other.mask)),
      maskTolerance(other.maskTolerance),
      windowOutline(std::move(other.windowOutline)),
      embeddedFiles(std::move(other.embeddedFiles)),
      sourceFolder(std::move(other.sourceFolder)),
      sourceDrive(std::move(other.sourceDrive)),
      imagesFolder(std::move(other.imagesFolder)),
      m_current(other.m_current),
      m_runner(other.m_runner)
{
    // The source gives up its reference to pages it no longer owns and gets fresh masters, so that
    // lookups on it still have masters to use.
    other.pages.clear();
    other.m_current = nullptr;
    other.masterPage = std::make_unique<CPage>();
    other.masterLayer = std::make_unique<CPage>();
}

CPageManager& CPageManager::operator=(CPageManager&& other) noexcept
{
    // Without this test, moving a manager onto itself would go on to clear its own pages.
    if (this == &other)
        return *this;
    pages = std::move(other.pages);
    pageCount = other.pageCount;
    masterPage = std::move(other.masterPage);
    masterLayer = std::move(other.masterLayer);
    lastPageName = std::move(other.lastPageName);
    hasMask = other.hasMask;
    maskWidth = other.maskWidth;
    maskHeight = other.maskHeight;
    mask = std::move(other.mask);
    maskTolerance = other.maskTolerance;
    windowOutline = std::move(other.windowOutline);
    embeddedFiles = std::move(other.embeddedFiles);
    sourceFolder = std::move(other.sourceFolder);
    sourceDrive = std::move(other.sourceDrive);
    imagesFolder = std::move(other.imagesFolder);
    m_current = other.m_current;
    // The runner belongs to the window that owns this manager, not to the project moved in.
    if (!m_runner)
        m_runner = other.m_runner;
    other.pages.clear();
    other.m_current = nullptr;
    other.masterPage = std::make_unique<CPage>();
    other.masterLayer = std::make_unique<CPage>();
    return *this;
}

// Returns false as soon as a part cannot be read, leaving whatever was loaded up to then. The
// caller sets sourceFolder and sourceDrive beforehand, since they are copied into each page here.
bool CPageManager::Serialize(CArchiveReader& archive)
{
    const int32_t version = archive.Version();
    // Old pages go first, which also clears the current page, and new masters make sure nothing
    // from an earlier project remains in them.
    DeleteAllPages();
    masterPage = std::make_unique<CPage>();
    masterLayer = std::make_unique<CPage>();

    pageCount = archive.ReadInt();
    if (!archive.CheckCount(pageCount, kMinPageRecord))
        return false;
    for (int32_t i = 0; i < pageCount; ++i) {
        auto page = std::make_unique<CPage>();
        page->sourceFolder = sourceFolder;
        page->sourceDrive = sourceDrive;
        if (!page->Serialize(archive))
            return false;
        pages.push_back(std::move(page));
    }
    // The first stored page becomes current without any script being run here.
    m_current = pages.empty() ? nullptr : pages.front().get();

    const int32_t points = archive.ReadInt();
    // A point takes 8 bytes, two 4-byte integers.
    if (!archive.CheckCount(points, 8))
        return false;
    windowOutline.clear();
    for (int32_t i = 0; i < points; ++i) {
        CPoint p;
        p.x = archive.ReadInt();
        p.y = archive.ReadInt();
        windowOutline.push_back(p);
    }
    // Archives before version 3 hold no master records, so there the masters stay blank apart from
    // their source folder and drive.
    for (CPage* master : {masterPage.get(), masterLayer.get()}) {
        master->sourceFolder = sourceFolder;
        master->sourceDrive = sourceDrive;
        if (version >= 3 && !master->Serialize(archive))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        archive.ReadString();
    hasMask = archive.ReadFlag();
    // Cleared even when no mask follows, so a mask from an earlier load cannot linger.
    mask.clear();
    maskWidth = maskHeight = 0;
    if (hasMask) {
        maskWidth = archive.ReadInt();
        maskHeight = archive.ReadInt();
        const uint32_t size = archive.ReadSize();
        std::span<const uint8_t> bytes = archive.Take(size);
        mask.assign(bytes.begin(), bytes.end());
    }
    for (int i = 0; i < 5; ++i)
        archive.ReadInt();
    if (archive.Failed())
        return false;
    if (version >= 7 && !embeddedFiles.Serialize(archive))
        return false;
    return !archive.Failed();
}

// Switches directly, with no exit script, no release of objects and no change to the last page
// name. Null or a page from elsewhere is refused.
bool CPageManager::SetCurrentPage(CPage* page)
{
    if (IndexOf(page) < 0)
        return false;
    m_current = page;
    return true;
}

// Compares addresses only, so it can also tell whether a page still exists after a script has run.
int CPageManager::IndexOf(const CPage* page) const
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == page)
            return int(i);
    return -1;
}

void CPageManager::ReleaseCurrentPage()
{
    if (m_current && m_runner)
        m_runner->ReleasePageObjects(*m_current);
}

// Needs a current page, which both callers check first. On false the current page is left as the
// script left it.
bool CPageManager::ChangeTo(CPage* target)
{
    CPage* old = m_current;
    old->exitScript.ownerName = old->name;
    if (m_runner)
        m_runner->RunPageScript(old->exitScript, old->name);
    // The exit script runs with the window's message loop; make sure the target survived it.
    if (IndexOf(target) < 0)
        return false;
    m_current = target;
    return true;
}

// Returns true only when the page really changed. The current page's objects are released before
// the mode is looked at, so this happens even when the result is false.
bool CPageManager::MoveTo(int32_t mode)
{
    ReleaseCurrentPage();
    const int index = IndexOf(m_current);
    if (index < 0)
        return false;
    int target = -1;
    switch (mode) {
    case kMoveFirst: target = 0; break;
    case kMoveLast: target = int(pages.size()) - 1; break;
    // Stepping past either end stays on the current page: nothing changes, but the last page
    // name is set as for any move onto the current page.
    case kMovePrevious: target = std::max(index - 1, 0); break;
    // On the last of three pages, index 2, the next index 3 is cut back to 2, which is the current
    // page, so the move returns false.
    case kMoveNext: target = std::min(index + 1, int(pages.size()) - 1); break;
    default: return false;
    }
    CPage* page = pages[size_t(target)].get();
    // The display cache is dropped only when leaving the page; staying on it keeps the cache in
    // use.
    if (page != m_current)
        m_current->displayCache.reset();
    lastPageName = m_current->name;
    if (page == m_current)
        return false;
    return ChangeTo(page);
}

// Unlike MoveTo, going to the page that is already current still runs its exit script and returns
// true.
bool CPageManager::GoToPage(std::string_view pageName, bool ignoreCase)
{
    ReleaseCurrentPage();
    // "LASTPAGE" is matched in exact case, whatever ignoreCase says.
    const std::string wanted(pageName == "LASTPAGE" ? std::string_view(lastPageName) : pageName);
    CPage* page = FindPage(wanted, ignoreCase);
    if (!page || !m_current)
        return false;
    if (page != m_current)
        m_current->displayCache.reset();
    // Set after the lookup, so "LASTPAGE" toggles: after going from A to B it leads back to A, and
    // then to B again.
    lastPageName = m_current->name;
    return ChangeTo(page);
}

CPage* CPageManager::FindPage(std::string_view pageName, bool ignoreCase) const
{
    // The wanted name is lowered once here rather than for every page.
    const std::string lowered = ignoreCase ? LowerAsciiCopy(pageName) : std::string();
    for (const auto& page : pages) {
        if (ignoreCase ? LowerAsciiCopy(page->name) == lowered : page->name == pageName)
            return page.get();
    }
    return nullptr;
}

// The fixed names are written back first, as loading a master record overwrites its name. Masters
// are tested before ordinary pages, so a page called "Master Page" cannot be reached this way.
CPage* CPageManager::FindPageForReference(std::string_view pagePart)
{
    masterPage->name = kMasterPageName;
    masterLayer->name = kMasterLayerName;
    const std::string lowered = LowerAsciiCopy(pagePart);
    if (pagePart == kMasterPageName || pagePart == "Master Page" || lowered == "master page")
        return masterPage.get();
    if (pagePart == kMasterLayerName || pagePart == "Master Layer" || lowered == "master layer")
        return masterLayer.get();
    return FindPage(pagePart, true);
}

// "Page 2::Circle1" splits at index 6 into the page "Page 2" and the object "Circle1"; without
// "::" the current page is searched. Only the first "::" splits, and case is ignored in both
// parts.
CPageObject* CPageManager::FindObject(std::string_view reference)
{
    const size_t split = reference.find("::");
    std::string pagePart;
    std::string_view objectName = reference;
    if (split == std::string_view::npos) {
        if (!m_current)
            return nullptr;
        pagePart = m_current->name;
    } else {
        pagePart = std::string(reference.substr(0, split));
        objectName = reference.substr(split + 2);
    }
    CPage* page = FindPageForReference(pagePart);
    return page ? page->FindObject(objectName, true) : nullptr;
}

void CPageManager::DeleteAllPages()
{
    // Cleared before the pages are destroyed, so it does not point at a deleted page. The masters
    // are kept.
    m_current = nullptr;
    pages.clear();
    pageCount = 0;
}

// Only the current page and the masters are reset; other pages keep their counters and values. The
// current page may be null.
void CPageManager::ResetRuntimeState()
{
    for (CPage* page : {m_current, masterPage.get(), masterLayer.get()})
        if (page)
            page->ResetRuntimeState();
}

// The name is taken as given, even if another page has it. The first page added to an empty
// manager becomes current, and later ones leave the current page alone.
CPage& CPageManager::AddPage(std::string_view name)
{
    auto page = std::make_unique<CPage>();
    page->name = std::string(name);
    page->sourceFolder = sourceFolder;
    page->sourceDrive = sourceDrive;
    pages.push_back(std::move(page));
    pageCount = int32_t(pages.size());
    if (!m_current)
        m_current = pages.back().get();
    return *pages.back();
}

} // namespace qlx
