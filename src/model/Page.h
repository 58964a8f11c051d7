#pragma once
// One page: its objects in back-to-front order, background, transition settings and its start and
// exit scripts. The master page and the master layer are pages too.

#include "model/PageObject.h"
#include "model/Picture.h"
#include "model/Script.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CArchiveReader;

inline constexpr std::string_view kDefaultPageName = "Page 1";
inline constexpr std::string_view kMasterPageName = "Master Page 000";
inline constexpr std::string_view kMasterLayerName = "Master Layer 000";

class CPage {
public:
    std::string name{kDefaultPageName};
    std::vector<std::unique_ptr<CPageObject>> objects;   // the first is drawn first
    int32_t objectCounter = 0;
    uint32_t backgroundColour = 0xFFFFFF;
    bool hasPicture = false;
    CPicture picture;
    bool tilePicture = false;
    bool sameBackgroundAsFirstPage = false;
    bool masterBackground = false;
    int32_t transitionType = 0;        // 0 or less: none; 1 to 18
    int32_t transitionDuration = 500;  // milliseconds
    std::string transitionPlugin;
    std::vector<uint8_t> dissolvePattern;   // one value per cell, rows top to bottom
    int32_t dissolveWidth = 0;
    int32_t dissolveHeight = 0;
    int32_t transitionFlagA = 1;
    int32_t transitionFlagB = 0;
    CScript startScript;
    CScript exitScript;
    std::string pageValue1;
    int32_t pointerShape = 0;          // stored as one more than this
    int32_t pageValue2 = 0;
    int32_t pageValue4 = 0;
    int32_t pageValue5 = 22784;
    std::string sourceFolder;
    std::string sourceDrive;

    // Run-time state (not stored).
    int32_t pageWidth = 0;             // set by the player window before each composition
    int32_t pageHeight = 0;
    CPageObject* hoverObject = nullptr;     // object under the pointer
    CPageObject* captureObject = nullptr;   // object that holds the mouse button
    // Whatever the renderer builds from the picture for fast drawing; dropped when the page stops
    // being current. The model never looks inside.
    std::shared_ptr<void> displayCache;

    CPage() = default;
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Reads one page record; the objects held before are deleted first. Returns false when the
    // load must stop.
    bool Serialize(CArchiveReader& archive);

    // First object with this name; ignoreCase compares lower-case forms.
    CPageObject* FindObject(std::string_view objectName, bool ignoreCase) const;
    // Whether an object has exactly this name (case-sensitive): the unique-name rule.
    bool HasObjectNamed(std::string_view objectName) const;
    // base when free, else base1, base2, ... (the first that is free).
    std::string MakeUniqueName(std::string_view base) const;
    // Appends an object (drawn in front of the others) and returns it.
    CPageObject& AddObject(std::unique_ptr<CPageObject> object);
    // Appends a new object of this kind, name and rectangle, every other field as a fresh record
    // has it.
    CPageObject& AddObject(int32_t kind, std::string name, CRect rect);
    // Removes and deletes the object; false when it is not on this page.
    bool DeleteObject(const CPageObject* object);
    // Clears hover and capture references, the object counter and page value 1.
    void ResetRuntimeState();
};

} // namespace qlx
