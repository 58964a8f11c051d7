// ImageOpacity, MatrixSet and MatrixGet, and the page background picture SetProjectParam loads.

#include "render/objects/RenderCommands.h"

#include "model/ArchiveBlocks.h"
#include "model/PageManager.h"
#include "platform/Truncate.h"
#include "platform/files/HostFileSystem.h"
#include "render/formats/PictureFiles.h"
#include "render/objects/BitmapObject.h"
#include "render/objects/Matrix.h"
#include "render/page/Compositor.h"
#include "render/pixels/PictureOps.h"
#include "script/CommandTable.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

// A picture file larger than this is not read for a page background.
constexpr uint64_t kMaxPictureFileBytes = 256u << 20;

int IndexValue(CEvaluator& evaluator, const std::string& text)
{
    return text.empty() ? 0 : TruncateSaturating(evaluator.Evaluate(text));
}

// The command's object when it is of the kind the command works on.
CPageObject* ObjectOfKind(const SCommandContext& c, int kind)
{
    return c.object && c.object->kind == kind ? c.object : nullptr;
}

struct SMatrixCell {
    int column = 0;
    int row = 0;
};

// The cell the first argument names, from the line as written: it is not substituted. The row is
// evaluated before the column, the order these commands have always used; it shows when both
// indexes call a random function.
SMatrixCell CellOf(CEvaluator& evaluator, const SCommandContext& c)
{
    const SMatrixIndexText index = SplitMatrixIndex(c.line.firstText);
    SMatrixCell cell;
    cell.row = IndexValue(evaluator, index.row);
    cell.column = IndexValue(evaluator, index.column);
    return cell;
}

ECommandResult ImageOpacity(SCommandContext& c)
{
    CPageObject* o = ObjectOfKind(c, kKindBitmap);
    if (!o)
        return ECommandResult::Continue;
    o->opacity = c.runner.Evaluator().Evaluate(c.runner.SubstituteArgument(c.Second())) * 0.01;
    o->opacityMode = true;
    c.AddDirty(RectWithScrollBars(*o));
    c.runner.Host().Invalidate(c.dirty.Inflated(1, 1), true);
    return ECommandResult::Continue;
}

ECommandResult MatrixSetCommand(SCommandContext& c)
{
    CPageObject* o = ObjectOfKind(c, kKindMatrix);
    if (!o)
        return ECommandResult::Continue;
    CEvaluator& evaluator = c.runner.Evaluator();
    const int value = TruncateSaturating(evaluator.Evaluate(c.Second()));
    const SMatrixCell cell = CellOf(evaluator, c);
    MatrixSet(*o, cell.column, cell.row, uint8_t(value));
    c.AddDirty(DirtyRectOf(o->rect));
    return ECommandResult::Continue;
}

ECommandResult MatrixGetCommand(SCommandContext& c)
{
    CPageObject* o = ObjectOfKind(c, kKindMatrix);
    if (!o)
        return ECommandResult::Continue;
    CEvaluator& evaluator = c.runner.Evaluator();
    const SMatrixCell cell = CellOf(evaluator, c);
    const int value = MatrixGet(*o, cell.column, cell.row);
    const std::string_view variable = CScriptParser::Trim(c.Second());
    if (!variable.empty())
        evaluator.SetNumber(variable, value);
    return ECommandResult::Continue;
}

} // namespace

bool SetPageBackgroundFromFile(CPage& page, std::string_view fileName, std::span<const uint8_t> bytes)
{
    CPicture picture;
    bool decoded = false;
    switch (PictureFileTypeOf(fileName)) {
    case EPictureFileType::Jpeg: decoded = DecodeJpeg(bytes, picture, kMaxPictureFilePixels * 3); break;
    case EPictureFileType::Bitmap: decoded = DecodeWindowsBitmap(bytes, picture); break;
    case EPictureFileType::None: break;
    }
    page.displayCache.reset();
    if (!decoded) {
        page.picture.Clear();
        page.hasPicture = false;
        return false;
    }
    const bool wider = page.pageWidth > 0 && picture.width > page.pageWidth;
    const bool taller = page.pageHeight > 0 && picture.height > page.pageHeight;
    if (wider || taller)
        picture = Resample(picture, page.pageWidth, page.pageHeight);
    if (wider && taller)
        page.tilePicture = false;
    page.picture = std::move(picture);
    page.hasPicture = true;
    return true;
}

// The image part of the renderer's commands (RegisterCommands in RenderCommands.h adds it).
namespace image_commands {

void RegisterCommands(CScriptRunner& runner, const SRenderCommandServices& services)
{
    runner.SetHandler(kCmdImageOpacity, ImageOpacity);
    runner.SetHandler(kCmdMatrixSet, MatrixSetCommand);
    runner.SetHandler(kCmdMatrixGet, MatrixGetCommand);
    const CHostFileSystem* files = services.files;
    CScriptRunner* owner = &runner;
    runner.SetBackgroundPictureLoader([files, owner](CPage& page, const std::string& path) {
        std::optional<std::vector<uint8_t>> bytes;
        if (files)
            bytes = files->ReadFile(path, kMaxPictureFileBytes);
        const bool loaded = bytes && SetPageBackgroundFromFile(page, path, *bytes);
        if (!loaded) {
            page.picture.Clear();
            page.hasPicture = false;
            owner->Host().ShowMessage("Image Load Error");
        }
        return loaded;
    });
}

} // namespace image_commands

} // namespace qlx
