// The painter: lines, boxes, fills, points, ellipses and blocks of pixels on a bitmap, through
// a viewport. Colours: 0 is background, any other value is lit. Coordinates are clipped
// silently; while a viewport is set they are relative to its top-left corner and clipped to it.
// Every drawing operation writes pixels that stay until something draws over them, all under
// one stamp of the bitmap (a point or an ellipse under one stamp per pixel it changes). The
// painter keeps only the viewport; the pixels are the bitmap's.
#pragma once
#include <cstdint>
#include <vector>

#include "canvas/bitmap.h"
#include "canvas/geometry.h"

namespace orbiline {

constexpr double kDefaultAspect = 107.0 / 256.0;
constexpr int kLit = 15;
constexpr std::uint16_t kSolid = 0xFFFF;

// A rectangle by two corners, in either order.
struct Box {
    int x1, y1, x2, y2;
};

// A copy of a rectangle of pixels.
struct PixelBlock {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height, 0 or 1, row by row
    bool empty() const { return width == 0 || height == 0; }
};

class Painter {
  public:
    // A line including both end points; the style mask applies from its most significant bit,
    // one bit per pixel drawn, restarting at each call; a 0 bit leaves the pixel unchanged.
    void draw_line(Bitmap& bitmap, int x1, int y1, int x2, int y2, int colour,
                   std::uint16_t style) const;
    void draw_box(Bitmap& bitmap, int x1, int y1, int x2, int y2, int colour) const;
    void fill_box(Bitmap& bitmap, int x1, int y1, int x2, int y2, int colour) const;
    // The pixels of fill_box(erase, 0) followed by fill_box(fill, colour): where the fill box
    // spans the erase box along a whole side, only the part of the erase box outside it is
    // erased, so a bar that is drawn again at the same place is written once.
    void refill_box(Bitmap& bitmap, const Box& erase, const Box& fill, int colour) const;
    void set_point(Bitmap& bitmap, int x, int y, int colour) const;
    // The outline of an ellipse. Aspect below 1: radius is horizontal, vertical = radius*aspect;
    // aspect 1 or more: radius is vertical, horizontal = radius/aspect.
    void draw_circle(Bitmap& bitmap, double cx, double cy, double radius, int colour,
                     double aspect) const;
    // Corners in either order, absolute pixels (the viewport does not apply); resets the viewport
    // to the whole screen afterwards.
    void clear_rect(Bitmap& bitmap, int x1, int y1, int x2, int y2);
    void set_viewport(int x1, int y1, int x2, int y2);
    void reset_viewport();
    bool viewport_set() const { return viewport_set_; }

    // The rectangle, edges included, in viewport coordinates; pixels off the screen read as
    // background. A block is at most the size of the screen: a larger rectangle is cut at its
    // right and bottom. The block's storage is reused (no allocation once warm).
    void save_block(const Bitmap& bitmap, int x1, int y1, int x2, int y2, PixelBlock& into) const;
    // Copies every pixel of the block, lit or not, with its top-left pixel at (x, y); clipped.
    void put_block(Bitmap& bitmap, int x, int y, const PixelBlock& block) const;

  private:
    void plot(Bitmap& bitmap, int x, int y, int colour) const;  // viewport-relative, clipped
    void draw_ellipse(Bitmap& bitmap, double cx, double cy, double rx, double ry, int colour) const;

    bool viewport_set_ = false;
    int ox_ = 0, oy_ = 0;  // viewport origin: where relative (0, 0) lies
    int vx1_ = 0, vy1_ = 0, vx2_ = kScreenWidth - 1, vy2_ = kScreenHeight - 1;  // clip, on screen
};

}  // namespace orbiline
