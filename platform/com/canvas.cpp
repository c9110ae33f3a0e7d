/*
 * Keeps a grid of 32-bit pixels in one row-major array and draws filled rectangles and ellipse
 * outlines into it. Both shape routines end in set, which drops coordinates outside the grid, so a
 * shape may hang over an edge. The text dump reads back through at.
 */
#include "canvas.hpp"

#include <algorithm>
#include <cmath>

namespace gk::com {

Canvas::Canvas(int width, int height, uint32_t background)
    : w_(std::max(width, 0)), h_(std::max(height, 0)),
      px_(static_cast<size_t>(w_) * static_cast<size_t>(h_), background) {}

uint32_t Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return kTransparent;
  return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
}

void Canvas::set(int x, int y, uint32_t rgba) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = rgba;
}

void Canvas::fill_rect(const Rect& r, uint32_t rgba) {
  // Clipping first keeps the loops within the canvas however large r is; an empty or inverted r
  // draws nothing.
  const int x0 = std::max(r.left, 0), x1 = std::min(r.right, w_);
  const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, h_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y, rgba);
}

void Canvas::ellipse(const Rect& r, uint32_t rgba) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // Centre and semi-axes over the pixel centres of the rectangle.
  const double cx = r.left + (r.width() - 1) / 2.0, cy = r.top + (r.height() - 1) / 2.0;
  const double a = (r.width() - 1) / 2.0, b = (r.height() - 1) / 2.0;
  // Sampling by columns and by rows keeps the outline closed on steep and flat arcs alike.
  for (int x = r.left; x < r.right; ++x) {
    // When r is one pixel wide, a is 0; taking u as 0 avoids the division, and the row pass then
    // draws a vertical line.
    const double u = a > 0 ? (x - cx) / a : 0.0;
    // Rounding can push u * u just above 1; the clamp keeps sqrt from returning NaN.
    const double dy = b * std::sqrt(std::max(0.0, 1.0 - u * u));
    set(x, static_cast<int>(std::lround(cy - dy)), rgba);
    set(x, static_cast<int>(std::lround(cy + dy)), rgba);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    const double v = b > 0 ? (y - cy) / b : 0.0;
    const double dx = a * std::sqrt(std::max(0.0, 1.0 - v * v));
    set(static_cast<int>(std::lround(cx - dx)), y, rgba);
    set(static_cast<int>(std::lround(cx + dx)), y, rgba);
  }
}

std::string Canvas::to_text() const {
  std::string out;
  // The extra column is for the newline.
  out.reserve(static_cast<size_t>(w_ + 1) * static_cast<size_t>(h_));
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const uint32_t p = at(x, y);
      out += p == kBlack ? '#' : p == kWhite ? '.' : p == kTransparent ? ' ' : '?';
    }
    out += '\n';
  }
  return out;
}

}  // namespace gk::com
