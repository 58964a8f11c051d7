#pragma once
// Project fixtures in a few lines: a project with one page ("Page 1", 640 x 480) to which tests add
// objects, pages, scripts and embedded files, then Build() to get the project bytes.
//
//     qlx::CProjectBuilder project;
//     qlx::CPageObject& button = project.AddObject(qlx::kKindTextButton, "Go", {10, 10, 90, 35});
//     button.text = "Go";
//     qlx::AddScriptLine(button.scripts[qlx::kScriptMain], 12, "Page 2");   // a command line
//     project.AddPage("Page 2");
//     std::vector<uint8_t> bytes = project.Build();           // version 30; Build({13, true}) ...
//
// Or, for one page with given objects: qlx::MinimalProject({object1, object2}).

#include "model/PageManager.h"
#include "model/PageObject.h"
#include "model/ProjectSettings.h"
#include "writer/ProjectWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CProjectBuilder {
public:
    CProjectSettings settings;
    CPageManager pages;

    CProjectBuilder();

    // Page index in project order (0 is the first page).
    CPage& Page(size_t index = 0) { return *pages.pages.at(index); }
    CPage& AddPage(std::string_view name) { return pages.AddPage(name); }
    CPage& MasterPage() { return *pages.masterPage; }
    CPage& MasterLayer() { return *pages.masterLayer; }
    // Appends an object of kind with a name and rectangle to a page and returns it for more fields.
    CPageObject& AddObject(int32_t kind, std::string_view name, CRect rect, CPage* page = nullptr);
    CPageObject& AddObject(const CPageObject& object, CPage* page = nullptr);
    CEmbeddedFile& Embed(int32_t kind, std::string_view name, std::vector<uint8_t> data);

    // The project bytes; empty (with error set) when the model cannot be written as asked.
    std::vector<uint8_t> Build(const CWriteOptions& options = {}, std::string* error = nullptr) const;
};

// A project with one page holding copies of the given objects.
std::vector<uint8_t> MinimalProject(const std::vector<CPageObject>& objects = {}, const CWriteOptions& options = {});

// Appends a line to a script; argumentCount defaults to the number of non-empty first and second texts.
CScriptLine& AddScriptLine(CScript& script, int32_t code, std::string_view first = {}, std::string_view second = {},
                           std::string_view third = {}, int32_t argumentCount = -1);

// A picture filled with one colour (0x00BBGGRR), stored as asked.
CPicture SolidPicture(int32_t width, int32_t height, uint32_t colour, EPictureStorage storage = EPictureStorage::Plain);

} // namespace qlx
