#pragma once
// The script commands the renderer carries out: the Create... commands and DeleteObject,
// ImageOpacity, MatrixSet and MatrixGet, and the page background picture that SetProjectParam
// loads from a file. The player window registers them with its dispatcher at start-up.

#include "model/Page.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CCompositor;
class CHostFileSystem;
class CScriptRunner;

struct SRenderCommandServices {
    // Measures the natural size of created Text objects; without one they are 0 x 0.
    CCompositor* compositor = nullptr;
    // Reads picture files named by scripts (Windows-form paths).
    const CHostFileSystem* files = nullptr;
    // Posts message 2250 so that the object is removed once the running script has finished.
    std::function<void(CPage& page, CPageObject& object)> postDeleteObject;
};

// Registers every command above with the dispatcher.
void RegisterCommands(CScriptRunner& runner, SRenderCommandServices services);

// The creation commands' parameter text split at commas; a text field takes the rest of the text
// from its place on, commas included, so that texts can hold them.
std::vector<std::string> SplitCreateFields(std::string_view parameter, size_t textField = SIZE_MAX);

// Makes the page's background picture from a file's bytes, the type taken from the last four
// characters of its name (".JPG", ".BMP", any letter case). A picture wider or taller than the
// page is resampled to the page size; one both wider and taller is no longer tiled. False when
// the file could not be decoded: the page then has no background picture.
bool SetPageBackgroundFromFile(CPage& page, std::string_view fileName, std::span<const uint8_t> bytes);

} // namespace qlx
