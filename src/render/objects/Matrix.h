#pragma once
// Matrix objects: a grid of picture cells (columns = style value, rows = count value), each cell
// holding 1, 2 or 3 for pictures 1 to 3 or anything else for nothing. The cells are made on first
// use, filled with the default cell value (the low byte of value 3).

#include "model/PageObject.h"

#include <string>
#include <string_view>

namespace qlx {

// The cells, made when missing or when the grid's size changed.
std::vector<uint8_t>& MatrixCells(CPageObject& object);

struct SMatrixCell {
    int column = 0;
    int row = 0;
};
// The cell under a page point: column and row from 1; 0 for both when the cell size is 0; -1 for
// a column or row outside the grid.
SMatrixCell MatrixCellFromPoint(const CPageObject& object, SPoint point);

// The index part of a MatrixSet or MatrixGet object argument "name[column, row]": the text after
// the last "[" up to the last "]", split at the last comma, both parts trimmed (a missing part is
// empty, which evaluates to 0).
struct SMatrixIndexText {
    std::string column;
    std::string row;
};
SMatrixIndexText SplitMatrixIndex(std::string_view objectArgument);

// Column 0 and row 0 set every cell, column 0 a whole row, row 0 a whole column. Indices outside
// 0 .. count set nothing. Returns whether the indices were accepted.
bool MatrixSet(CPageObject& object, int column, int row, uint8_t value);
// The cell's value, or -1 when either index is outside 1 .. its count.
int MatrixGet(CPageObject& object, int column, int row);

} // namespace qlx
