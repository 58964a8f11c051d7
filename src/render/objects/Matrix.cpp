/*
 * Stores a grid of picture numbers as one byte per cell, row after row, and reads, changes and
 * draws it. Columns and Rows give the grid's size to the other functions, and MatrixCells brings
 * the array to that size before it is used. Callers count columns and rows from 1, while the array
 * and the drawing loops count from 0.
 */
#include "render/objects/Matrix.h"

#include "platform/TextTrim.h"
#include "render/objects/ObjectDrawers.h"
#include "render/pixels/PictureOps.h"

#include <algorithm>

namespace qlx {

namespace {

// A grid of more cells than this is taken as no grid at all: its cell array would be gigabytes
// (the counts come from the project), far beyond the pixels any page shows one cell each.
constexpr int64_t kMaxMatrixCells = int64_t(4096) * 4096;

// The product is formed in 64 bits, as 70000 by 70000 would overflow an int. Negative counts are
// taken as 0.
bool GridFits(const CPageObject& o)
{
    return int64_t(std::max(0, o.styleValue)) * std::max(0, o.countValue) <= kMaxMatrixCells;
}

// For a grid that is too large both counts are 0, so its array is empty, nothing is drawn and
// MatrixGet returns -1.
int Columns(const CPageObject& o) { return GridFits(o) ? std::max(0, o.styleValue) : 0; }
int Rows(const CPageObject& o) { return GridFits(o) ? std::max(0, o.countValue) : 0; }

} // namespace

std::vector<uint8_t>& MatrixCells(CPageObject& o)
{
    const size_t count = size_t(Columns(o)) * size_t(Rows(o));
    // A new length discards the earlier values. The fill keeps only the low byte, so a default of
    // 258 fills the cells with 2.
    if (o.matrixCells.size() != count)
        o.matrixCells.assign(count, uint8_t(o.value3 & 0xFF));
    return o.matrixCells;
}

SMatrixCell MatrixCellFromPoint(const CPageObject& o, SPoint p)
{
    // Picture 1 alone sets the cell size, here and in DrawMatrix.
    const CPicture& cell = o.pictures[0];
    if (cell.width <= 0 || cell.height <= 0)
        return {0, 0};
    // With cells 16 wide and the grid at left 100, x 135 gives 35 / 16 + 1, column 3. The 64-bit
    // subtraction can't overflow for far apart coordinates.
    SMatrixCell c{SaturateToInt((int64_t(p.x) - o.rect.left) / cell.width + 1),
                  SaturateToInt((int64_t(p.y) - o.rect.top) / cell.height + 1)};
    if (c.column < 1 || c.column > Columns(o))
        c.column = -1;
    if (c.row < 1 || c.row > Rows(o))
        c.row = -1;
    return c;
}

// "Board[3, n+1]" gives column "3" and row "n+1"; the parts remain text for the caller to
// evaluate. Without a comma the whole index is the column, and without a "]" it runs to the end.
SMatrixIndexText SplitMatrixIndex(std::string_view text)
{
    SMatrixIndexText out;
    const size_t open = text.rfind('[');
    if (open == std::string_view::npos)
        return out;
    std::string_view inside = text.substr(open + 1);
    const size_t close = inside.rfind(']');
    if (close != std::string_view::npos)
        inside = inside.substr(0, close);
    const size_t comma = inside.rfind(',');
    if (comma == std::string_view::npos) {
        out.column = std::string(Trim(inside, " \t"));
        return out;
    }
    out.column = std::string(Trim(inside.substr(0, comma), " \t"));
    out.row = std::string(Trim(inside.substr(comma + 1), " \t"));
    return out;
}

// The indices are checked before MatrixCells is called, so a refused call neither creates nor
// resizes the array. In a grid of 4 columns, column 0 with row 2 writes array positions 4 to 7.
bool MatrixSet(CPageObject& o, int column, int row, uint8_t value)
{
    const int columns = Columns(o), rows = Rows(o);
    if (column < 0 || column > columns || row < 0 || row > rows)
        return false;
    std::vector<uint8_t>& cells = MatrixCells(o);
    for (int r = 1; r <= rows; ++r) {
        if (row != 0 && r != row)
            continue;
        for (int c = 1; c <= columns; ++c)
            if (column == 0 || c == column)
                cells[size_t(r - 1) * size_t(columns) + size_t(c - 1)] = value;
    }
    return true;
}

int MatrixGet(CPageObject& o, int column, int row)
{
    const int columns = Columns(o), rows = Rows(o);
    if (column < 1 || column > columns || row < 1 || row > rows)
        return -1;
    // Column 3 of row 2 in a grid of 4 columns is position 1 * 4 + 2 = 6. The call may first
    // create the array, which is why the object is not const.
    return MatrixCells(o)[size_t(row - 1) * size_t(columns) + size_t(column - 1)];
}

void DrawMatrix(SDrawContext& ctx, CPageObject& o)
{
    const CPicture& first = o.pictures[0];
    if (first.width <= 0 || first.height <= 0)
        return;
    CDrawDevice& dc = ctx.dc;
    const SRect r = DrawRect(o);
    const std::vector<uint8_t>& cells = MatrixCells(o);
    const int columns = Columns(o), rows = Rows(o);
    const int cw = first.width, ch = first.height;
    // Only the cells that meet the clip box are looked at (the grid may lie anywhere in the 32-bit
    // range: 64-bit distances).
    const SRect box = dc.ClipBox();
    // Gives the cell index of a distance, limited so that it fits an int. The end indices are
    // exclusive: with the grid at 0, cells 16 wide, 10 columns and a clip box from 20 to 50, c0 is
    // 1 and c1 is 4. A box well to the left gives -1 + 1 = 0, and the loop does not run.
    auto cellAt = [](int64_t from, int64_t to, int size) { return std::clamp<int64_t>((to - from) / size, -1, INT32_MAX); };
    const int c0 = int(std::max<int64_t>(0, cellAt(r.left, box.left, cw)));
    const int c1 = int(std::min<int64_t>(columns, cellAt(r.left, box.right, cw) + 1));
    const int r0 = int(std::max<int64_t>(0, cellAt(r.top, box.top, ch)));
    const int r1 = int(std::min<int64_t>(rows, cellAt(r.top, box.bottom, ch) + 1));
    const bool keyed[3] = {o.flag1, o.flag2, o.flag3};
    const TColor keys[3] = {o.colour1, o.colour2, o.colour3};
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) {
            const int v = cells[size_t(row) * size_t(columns) + size_t(col)];
            // Besides leaving such cells blank, this keeps v - 1 within the three entries of the
            // arrays indexed below.
            if (v < 1 || v > 3)
                continue;
            const CPicture& p = o.pictures[size_t(v - 1)];
            if (!PicturePresent(p))
                continue;
            const SBitmapView view = SBitmapView::Rgb(p.rgb.data(), p.width, p.height);
            // The spacing comes from picture 1 even when picture 2 or 3 has another size.
            const int x = SaturateToInt(r.left + int64_t(col) * cw), y = SaturateToInt(r.top + int64_t(row) * ch);
            if (keyed[v - 1])
                dc.BlitKeyed(x, y, view, keys[v - 1]);
            else
                dc.Blit(x, y, view);
        }
    }
}

} // namespace qlx
