// The sizes of the canvas: 640x200 pixels, two colours, packed eight pixels to a byte with the
// most significant bit leftmost, under an 80x25 grid of text cells of 8x8 pixels each, so that a
// cell is eight whole bytes, one per pixel row. Every piece of the canvas counts with these.
#pragma once

namespace orbiline {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 200;
constexpr int kTextRows = 25;
constexpr int kTextCols = 80;
constexpr int kBytesPerRow = kScreenWidth / 8;
constexpr int kCellBytes = 8;                             // one byte per pixel row of a cell
constexpr int kTextRowBytes = kBytesPerRow * kCellBytes;  // the bytes of one row of cells
constexpr int kTextCells = kTextRows * kTextCols;
constexpr int kRuns = kTextCols / 8;  // runs of eight cells a row

// A row or column (from 1) held at the nearest edge of 1..last.
constexpr int held(int v, int last) {
    return v < 1 ? 1 : v > last ? last : v;
}

}  // namespace orbiline
