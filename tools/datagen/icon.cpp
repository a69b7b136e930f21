// The game's icon, for the window and the desktop's menus. It is drawn once,
// three times finer than its largest size, and every size is that drawing
// reduced by averaging areas: the same picture everywhere, with smooth edges
// and a clear outside.
#include <algorithm>
#include <cmath>

#include "datagen.h"
#include "tools/png/png.h"

namespace {

constexpr int kDesignSize = 256;                   // icon.txt places things in pixels of this size
constexpr int kFine = 3;                           // drawing pixels to a design pixel
constexpr int kDrawingSize = kDesignSize * kFine;  // 768: every icon size divides it
constexpr int kWindowIconSize = 64;
constexpr int kThemeSizes[] = {16, 32, 48, 64, 128, 256};
// The page's icons, which an installed page and a phone's home screen show;
// 512 does not divide the desktop's drawing, so they come from one twice as fine.
constexpr int kWebFine = 2 * kFine;
constexpr int kWebIconSizes[] = {192, 512};
static_assert(kDesignSize * kWebFine % 192 == 0 && kDesignSize * kWebFine % 512 == 0);

constexpr bool DrawingDividesIntoEverySize() {
  for (int size : kThemeSizes)
    if (kDrawingSize % size != 0) return false;
  return kDrawingSize % kWindowIconSize == 0;
}
static_assert(DrawingDividesIntoEverySize());

struct IconLook {
  double margin = 0, corner = 0;  // the tile's inset from the edge and its corner radius
  uint32_t skyTop = 0, skyBottom = 0;
  uint32_t rim = 0;
  double rimWidth = 0;
  double block = 0, bevel = 0, left = 0, top = 0;
  std::vector<uint32_t> colours;  // down the Z, top to bottom
  double shadowOffset = 0;
  uint32_t shadow = 0;
  double ballX = 0, ballY = 0, ballRadius = 0;
  std::vector<uint32_t> shading;  // the ball, from its dark side to its highlight
  std::vector<std::string> logo;
  struct Star {
    double x, y, radius;
    uint32_t colour;
  };
  std::vector<Star> stars;
};

IconLook ReadIconLook(const std::string& path) {
  IconLook look;
  for (const Block& block : ReadBlocks(path)) {
    if (block.kind == "logo") {
      look.logo = block.lines;
    } else if (block.kind == "stars") {
      for (const std::string& line : block.lines) {
        std::vector<std::string> w = SplitWords(line);
        if (w.size() != 4) Fail(block.where + ": expected X Y RADIUS COLOUR");
        look.stars.push_back({ParseDouble(w[0], block.where), ParseDouble(w[1], block.where),
                              ParseDouble(w[2], block.where), ParseColour(w[3], block.where)});
      }
    } else if (block.kind == "look") {
      for (const std::string& line : block.lines) {
        std::vector<std::string> w = SplitWords(line);
        auto number = [&](size_t i) { return ParseDouble(w.at(i), block.where); };
        auto colour = [&](size_t i) { return ParseColour(w.at(i), block.where); };
        if (w[0] == "tile" && w.size() == 3) {
          look.margin = number(1), look.corner = number(2);
        } else if (w[0] == "sky" && w.size() == 3) {
          look.skyTop = colour(1), look.skyBottom = colour(2);
        } else if (w[0] == "rim" && w.size() == 3) {
          look.rim = colour(1), look.rimWidth = number(2);
        } else if (w[0] == "block" && w.size() == 3) {
          look.block = number(1), look.bevel = number(2);
        } else if (w[0] == "at" && w.size() == 3) {
          look.left = number(1), look.top = number(2);
        } else if (w[0] == "shadow" && w.size() == 3) {
          look.shadowOffset = number(1), look.shadow = colour(2);
        } else if (w[0] == "ball" && w.size() == 4) {
          look.ballX = number(1), look.ballY = number(2), look.ballRadius = number(3);
        } else if ((w[0] == "colours" || w[0] == "shading") && w.size() >= 3) {
          std::vector<uint32_t>& stops = w[0] == "colours" ? look.colours : look.shading;
          for (size_t i = 1; i < w.size(); ++i) stops.push_back(colour(i));
        } else {
          Fail(block.where + ": unknown icon setting " + line);
        }
      }
    } else {
      Fail(block.where + ": unknown icon block " + block.kind);
    }
  }
  if (look.logo.empty() || look.colours.empty() || look.shading.empty() || look.corner <= 0)
    Fail(path + ": the icon needs a look with a tile, colours and shading, and a logo");
  return look;
}

// Premultiplied by its coverage, so averaging an area mixes colour and
// transparency correctly.
struct Paint {
  double r = 0, g = 0, b = 0, a = 0;
};

Paint Solid(uint32_t colour) {
  return {((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0, 1.0};
}

void PaintOver(Paint& under, const Paint& over) {
  under.r = over.r + under.r * (1 - over.a);
  under.g = over.g + under.g * (1 - over.a);
  under.b = over.b + under.b * (1 - over.a);
  under.a = over.a + under.a * (1 - over.a);
}

uint32_t Along(const std::vector<uint32_t>& stops, double t) {
  if (stops.size() == 1) return stops[0];
  t = std::clamp(t, 0.0, 1.0);
  double at = t * (stops.size() - 1);
  size_t i = std::min(static_cast<size_t>(at), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], at - i);
}

// How far inside the rounded tile a point lies (negative outside).
double InsideTile(const IconLook& look, double x, double y) {
  const double half = kDesignSize / 2.0 - look.margin;
  const double qx = std::abs(x - kDesignSize / 2.0) - (half - look.corner);
  const double qy = std::abs(y - kDesignSize / 2.0) - (half - look.corner);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
  return look.corner - outside;
}

// A brick of the Z, lit from the upper left like the title's.
uint32_t BrickColour(const IconLook& look, double x, double y, double x0, double y0) {
  const double height = look.logo.size() * look.block;
  const uint32_t face = Along(look.colours, (y - look.top) / height);
  const double fromTopLeft = std::min(x - x0, y - y0);
  const double fromBottomRight = std::min(x0 + look.block - x, y0 + look.block - y);
  if (fromTopLeft < look.bevel) return Mix(face, 0xFFFFFF, 0.6);
  if (fromBottomRight < look.bevel) return Scale(face, 0.45);
  if (fromTopLeft < 2 * look.bevel) return Mix(face, 0xFFFFFF, 0.25);
  if (fromBottomRight < 2 * look.bevel) return Scale(face, 0.75);
  return face;
}

bool InBrick(const IconLook& look, double x, double y, double* x0, double* y0) {
  const int column = static_cast<int>(std::floor((x - look.left) / look.block));
  const int row = static_cast<int>(std::floor((y - look.top) / look.block));
  if (row < 0 || column < 0 || row >= static_cast<int>(look.logo.size())) return false;
  if (column >= static_cast<int>(look.logo[row].size()) || look.logo[row][column] != '#') return false;
  *x0 = look.left + column * look.block;
  *y0 = look.top + row * look.block;
  return true;
}

// The ball as a sphere lit from the upper left, a highlight near the light.
uint32_t BallColour(const IconLook& look, double nx, double ny) {
  const double light = std::clamp(0.5 + 0.5 * (-nx - ny) / std::sqrt(2.0), 0.0, 1.0);
  const double edge = std::hypot(nx, ny);
  uint32_t c = Along(look.shading, (0.25 + 0.75 * light) * (1.0 - 0.25 * edge * edge * edge));
  const double glint = std::hypot(nx + 0.38, ny + 0.38);
  if (glint < 0.28) c = Mix(c, 0xFFFFFF, 1.0 - glint / 0.28);
  return c;
}

Paint PaintAt(const IconLook& look, double x, double y) {
  Paint p;
  const double inside = InsideTile(look, x, y);
  if (inside < 0) return p;
  const double down = (y - look.margin) / (kDesignSize - 2 * look.margin);
  uint32_t sky = Mix(look.skyTop, look.skyBottom, down);
  if (inside < look.rimWidth) sky = Mix(sky, look.rim, 0.6 * (1.0 - inside / look.rimWidth));
  p = Solid(sky);
  for (const IconLook::Star& star : look.stars)
    if (std::hypot(x - star.x, y - star.y) < star.radius) p = Solid(star.colour);
  double x0, y0;
  if (InBrick(look, x - look.shadowOffset, y - look.shadowOffset, &x0, &y0)) p = Solid(look.shadow);
  if (InBrick(look, x, y, &x0, &y0)) p = Solid(BrickColour(look, x, y, x0, y0));
  const double nx = (x - look.ballX) / look.ballRadius, ny = (y - look.ballY) / look.ballRadius;
  if (std::hypot(nx, ny) < 1.0) p = Solid(BallColour(look, nx, ny));
  return p;
}

struct Drawing {
  int size = 0;
  std::vector<Paint> paint;
};

Drawing DrawIcon(const IconLook& look, int fine = kFine) {
  Drawing drawing;
  drawing.size = kDesignSize * fine;
  drawing.paint.resize(static_cast<size_t>(drawing.size) * drawing.size);
  for (int y = 0; y < drawing.size; ++y)
    for (int x = 0; x < drawing.size; ++x)
      PaintOver(drawing.paint[static_cast<size_t>(y) * drawing.size + x],
                PaintAt(look, (x + 0.5) / fine, (y + 0.5) / fine));
  return drawing;
}

// Each pixel of the reduced icon is the average of the drawing's pixels it
// covers; the result has straight alpha, 0xAARRGGBB.
Picture Reduce(const Drawing& drawing, int size) {
  const int box = drawing.size / size;
  Picture icon = NewPicture(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Paint sum;
      for (int dy = 0; dy < box; ++dy)
        for (int dx = 0; dx < box; ++dx) {
          const Paint& p = drawing.paint[static_cast<size_t>(y * box + dy) * drawing.size + x * box + dx];
          sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
        }
      const double a = sum.a / (box * box);
      uint32_t colour = 0;
      if (a > 0)
        colour = Rgb(static_cast<int>(255 * sum.r / sum.a + 0.5), static_cast<int>(255 * sum.g / sum.a + 0.5),
                     static_cast<int>(255 * sum.b / sum.a + 0.5));
      const uint32_t alpha = static_cast<uint32_t>(std::lround(a * 255));
      PutPixel(icon, x, y, alpha << 24 | (alpha == 0 ? 0 : colour));
    }
  return icon;
}

Drawing DrawIconFrom(const std::string& dataDir, int fine = kFine) {
  return DrawIcon(ReadIconLook(dataDir + "/icon.txt"), fine);
}

std::string PngOf(const Picture& icon) {
  std::vector<uint8_t> rgba;
  for (uint32_t p : icon.pixels)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(p >> shift));
  return EncodePng(rgba.data(), icon.width, icon.height, 4);
}

}  // namespace

void MakeWindowIcon(const std::string& dataDir, const std::string& outDir) {
  WriteBmpWithAlpha(outDir + "/icon.bmp", Reduce(DrawIconFrom(dataDir), kWindowIconSize));
}

void MakeThemeIcons(const std::string& dataDir, const std::string& themeDir) {
  const Drawing drawing = DrawIconFrom(dataDir);
  for (int size : kThemeSizes) {
    const std::string folder = themeDir + "/" + std::to_string(size) + "x" + std::to_string(size);
    MakeFolder(folder);
    MakeFolder(folder + "/apps");
    WriteWholeFile(folder + "/apps/zorpa.png", PngOf(Reduce(drawing, size)));
  }
}

void MakeWebIcons(const std::string& dataDir, const std::string& outDir) {
  const Drawing drawing = DrawIconFrom(dataDir, kWebFine);
  for (int size : kWebIconSizes)
    WriteWholeFile(outDir + "/icon-" + std::to_string(size) + ".png", PngOf(Reduce(drawing, size)));
}

namespace {

constexpr int kWindowsIconSizes[] = {16, 32, 48, 256};
// From this size up an icon entry holds a PNG, as Windows takes it; the small
// ones are plain 32-bit pictures, which every Windows reads.
constexpr int kPngEntrySize = 256;

void PutLittle(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// One icon picture as Windows keeps it: a 40-byte header of twice the height
// (picture and mask), the pixels B G R A bottom-up, then an empty AND mask
// (the alpha decides), each mask row padded to 4 bytes.
std::string IconPicture(const Picture& icon) {
  std::string bytes;
  const int size = icon.width;
  const int maskRow = ((size + 31) / 32) * 4;
  PutLittle(bytes, 40, 4);
  PutLittle(bytes, static_cast<uint32_t>(size), 4);
  PutLittle(bytes, static_cast<uint32_t>(2 * size), 4);
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, 32, 2);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, static_cast<uint32_t>(size * size * 4 + maskRow * size), 4);
  PutLittle(bytes, 0, 4 * 4);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) PutLittle(bytes, icon.pixels[static_cast<size_t>(y) * size + x], 4);
  bytes.append(static_cast<size_t>(maskRow) * size, '\0');
  return bytes;
}

}  // namespace

void MakeWindowsIcon(const std::string& dataDir, const std::string& path) {
  const Drawing drawing = DrawIconFrom(dataDir);
  std::vector<std::string> images;
  for (int size : kWindowsIconSizes) {
    const Picture icon = Reduce(drawing, size);
    if (size < kPngEntrySize) {
      images.push_back(IconPicture(icon));
      continue;
    }
    std::vector<uint8_t> rgba;
    for (uint32_t p : icon.pixels)
      for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(p >> shift));
    images.push_back(EncodePng(rgba.data(), size, size, 4));
  }
  // The directory: a 6-byte header and a 16-byte entry per picture, then the pictures.
  std::string file;
  PutLittle(file, 0, 2);
  PutLittle(file, 1, 2);
  PutLittle(file, static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = kWindowsIconSizes[i];
    PutLittle(file, size >= 256 ? 0 : static_cast<uint32_t>(size), 1);  // 0 stands for 256
    PutLittle(file, size >= 256 ? 0 : static_cast<uint32_t>(size), 1);
    PutLittle(file, 0, 2);
    PutLittle(file, 1, 2);
    PutLittle(file, 32, 2);
    PutLittle(file, static_cast<uint32_t>(images[i].size()), 4);
    PutLittle(file, offset, 4);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;
  WriteWholeFile(path, file);
}
