// An in-memory drawing surface for controls: RGBA pixels, a white brush and a black pen, enough for
// a control to paint itself where a container would hand it a device context. Rectangles follow
// the usual convention: left and top inside, right and bottom just outside.
#ifndef GK_PLATFORM_COM_CANVAS_HPP
#define GK_PLATFORM_COM_CANVAS_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace gk::com {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// 0xRRGGBBAA
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kTransparent = 0x00000000u;

class Canvas {
 public:
  Canvas(int width, int height, uint32_t background = kTransparent);
  int width() const { return w_; }
  int height() const { return h_; }
  // Pixel at (x, y); kTransparent outside the canvas.
  uint32_t at(int x, int y) const;
  // Drawing is clipped to the canvas.
  void set(int x, int y, uint32_t rgba);
  void fill_rect(const Rect& r, uint32_t rgba);
  // One-pixel outline of the ellipse inscribed in r.
  void ellipse(const Rect& r, uint32_t rgba);
  // Rows of text, one character per pixel: '#' black, '.' white, ' ' transparent, '?' others;
  // rows end with '\n'. For tests and logs.
  std::string to_text() const;

 private:
  int w_, h_;
  std::vector<uint32_t> px_;
};

}  // namespace gk::com

#endif
