/*
 * Holds an editable project model and hands it to WriteProject when Build is called. Objects,
 * files and script lines are appended in call order and returned by reference, so that callers can
 * fill in further fields before building. The free functions cover the common cases: a one-page
 * project, a script line, a one-colour picture.
 */
#include "writer/ProjectBuilder.h"

namespace qlx {

CProjectBuilder::CProjectBuilder()
{
    settings.title = "Test";
    settings.pageWidth = 640;
    settings.pageHeight = 480;
    pages.masterPage->name = std::string(kMasterPageName);
    pages.masterLayer->name = std::string(kMasterLayerName);
    pages.AddPage(kDefaultPageName);
}

// Without a page the object goes to the first one; Page(0) throws std::out_of_range if there is
// none.
CPageObject& CProjectBuilder::AddObject(int32_t kind, std::string_view name, CRect rect, CPage* page)
{
    return (page ? *page : Page(0)).AddObject(kind, std::string(name), rect);
}

CPageObject& CProjectBuilder::AddObject(const CPageObject& object, CPage* page)
{
    return (page ? *page : Page(0)).AddObject(std::make_unique<CPageObject>(object));
}

CEmbeddedFile& CProjectBuilder::Embed(int32_t kind, std::string_view name, std::vector<uint8_t> data)
{
    auto item = std::make_unique<CEmbeddedFile>();
    item->kind = kind;
    item->name = std::string(name);
    // The size has to be taken before the data is moved away.
    item->size = int32_t(data.size());
    item->data = std::move(data);
    pages.embeddedFiles.items.push_back(std::move(item));
    // The list holds pointers, so this reference survives later calls of Embed.
    return *pages.embeddedFiles.items.back();
}

std::vector<uint8_t> CProjectBuilder::Build(const CWriteOptions& options, std::string* error) const
{
    CWriteResult result = WriteProject(settings, pages, options);
    // Also overwritten on success, then with an empty text.
    if (error)
        *error = result.error;
    return result.ok ? std::move(result.bytes) : std::vector<uint8_t>{};
}

std::vector<uint8_t> MinimalProject(const std::vector<CPageObject>& objects, const CWriteOptions& options)
{
    CProjectBuilder project;
    for (const CPageObject& object : objects)
        project.AddObject(object);
    return project.Build(options);
}

CScriptLine& AddScriptLine(CScript& script, int32_t code, std::string_view first, std::string_view second,
                           std::string_view third, int32_t argumentCount)
{
    auto line = std::make_unique<CScriptLine>();
    line->code = code;
    line->firstText = std::string(first);
    line->secondText = std::string(second);
    line->thirdText = std::string(third);
    // The third text is not counted: "Page 2" alone gives 1, and a line that needs the third must
    // pass its count.
    line->argumentCount = argumentCount >= 0 ? argumentCount : int32_t(!first.empty()) + int32_t(!second.empty());
    script.lines.push_back(std::move(line));
    return *script.lines.back();
}

CPicture SolidPicture(int32_t width, int32_t height, uint32_t colour, EPictureStorage storage)
{
    CPicture picture;
    picture.width = width;
    picture.height = height;
    picture.storage = storage;
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    // The low byte is red and goes first: 0x00FF8000 fills with 00 80 FF. The storage is only
    // noted here; packing happens when the project is written.
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        picture.rgb[i] = uint8_t(colour);
        picture.rgb[i + 1] = uint8_t(colour >> 8);
        picture.rgb[i + 2] = uint8_t(colour >> 16);
    }
    return picture;
}

} // namespace qlx
