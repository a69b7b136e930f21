// The thirteen pictures: text sheets, bricks, sprites, the title picture, the
// background tile and the three star layers.
#include <cmath>
#include <map>

#include "datagen.h"
#include "platform/screen.h"

namespace {

constexpr int kGlyphs = 94;  // printable codes 33 to 126
// Tables of glyphs are indexed by code minus this, so '!' (33) is entry 0 and '~' (126) is entry
// 93. CheckGlyphOrder and DrawTitleLine both depend on it.
constexpr int kFirstGlyph = 33;
// A text sheet repeats its strip of cells once per colour row, so it is 10 * 8 = 80 pixels high.
// text_colours.txt must hold exactly this many lines.
constexpr int kColourRows = 10;
constexpr int kCell = 8;
constexpr int kDigitWidth = 4;
// A half-strength pixel of a glyph: on the dark play field it rounds a corner
// or thickens a one-pixel stroke without filling the gap beside it.
constexpr double kHalfInk = 0.5;
constexpr int kBrickWidth = 64;
constexpr int kBrickHeight = 16;
constexpr int kBrickCodes = 10;

// ---- character pictures ----------------------------------------------------

// A picture drawn in characters: each character stands for the colour its
// palette gives it, '.' for black unless the palette says otherwise.
struct Drawing {
  int width = 0;
  int height = 0;
  // After ReadDrawings accepts a picture there are exactly height rows of width characters, so the
  // drawing code indexes rows[y][x] without checking.
  std::vector<std::string> rows;
  // Holds an entry for each character used in rows, which is why the pixel loops can call at()
  // without a test.
  std::map<char, uint32_t> palette;
};

// Colour lines and pixel rows may be mixed, but a colour has to stand above the first row that
// uses it, because each row is checked as it is read.
std::map<std::string, Drawing> ReadDrawings(const std::string& path) {
  std::map<std::string, Drawing> drawings;
  for (const Block& block : ReadBlocks(path)) {
    if (block.kind != "picture" || block.words.size() != 3) Fail(block.where + ": expected picture NAME WIDTH HEIGHT");
    Drawing d;
    d.width = ParseInt(block.words[1], block.where);
    d.height = ParseInt(block.words[2], block.where);
    d.palette['.'] = 0;
    for (const std::string& line : block.lines) {
      if (line.rfind("colour ", 0) == 0) {
        // "colour " fills positions 0 to 6, the character sits at 7, a space at 8 and the six
        // digits at 9 to 14, which makes 15 characters in total.
        if (line.size() != 15 || line[8] != ' ') Fail(block.where + ": expected colour C RRGGBB");
        d.palette[line[7]] = ParseColour(line.substr(9), block.where);
      } else {
        if (static_cast<int>(line.size()) != d.width) Fail(block.where + ": a row of the wrong width: " + line);
        for (char c : line)
          if (!d.palette.count(c)) Fail(block.where + ": no colour for '" + std::string(1, c) + "'");
        d.rows.push_back(line);
      }
    }
    if (static_cast<int>(d.rows.size()) != d.height) Fail(block.where + ": wrong number of rows");
    // Drawings are keyed by name, so a second picture with the same name replaces the first.
    drawings[block.words[0]] = d;
  }
  return drawings;
}

// The reference points into the map and is good only while the map lives; MakePictures keeps it
// for its whole run.
const Drawing& FindDrawing(const std::map<std::string, Drawing>& drawings, const std::string& name) {
  auto it = drawings.find(name);
  // The next line relies on Fail not returning, since the end iterator has no drawing to hand
  // back.
  if (it == drawings.end()) Fail("sprites.txt has no picture " + name);
  return it->second;
}

// Copies black pixels too, unlike StampWrapped, so the result is the full rectangle of the
// drawing.
Picture FromDrawing(const Drawing& d) {
  Picture p = NewPicture(d.width, d.height);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) PutPixel(p, x, y, d.palette.at(d.rows[y][x]));
  return p;
}

// Copies the drawing's non-black pixels onto the picture, wrapping round its
// edges so that a scrolling layer has no seam.
void StampWrapped(Picture& p, const Drawing& d, int left, int top) {
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      uint32_t c = d.palette.at(d.rows[y][x]);
      if (c == 0) continue;
      // The second % handles negative positions: in a picture 100 wide, -3 % 100 is -3 in C++,
      // adding 100 gives 97, and a position of 103 ends up at 3.
      PutPixel(p, ((left + x) % p.width + p.width) % p.width, ((top + y) % p.height + p.height) % p.height, c);
    }
}

// Black shows the picture behind; nothing meant to be seen may round to it.
void KeepInkVisible(Picture& p) {
  // Works in place and leaves exact zero alone, so the see-through parts stay see-through. Run it
  // after the last Mix or Scale, as those are the steps that can darken ink to black.
  for (uint32_t& c : p.pixels)
    if (c != 0) c = KeepVisible(c);
}

// ---- text sheets -----------------------------------------------------------

struct TextColours {
  // Index 0 belongs to the line numbered 1 in the source file.
  uint32_t top[kColourRows];
  uint32_t bottom[kColourRows];
};

TextColours ReadTextColours(const std::string& path) {
  TextColours colours{};
  std::vector<Block> blocks = ReadBlocks(path);
  if (blocks.size() != 1 || blocks[0].kind != "rows" || blocks[0].lines.size() != kColourRows)
    Fail(path + ": expected one block 'rows' of ten lines");
  for (int r = 0; r < kColourRows; ++r) {
    const std::string& line = blocks[0].lines[r];
    // "N TOP BOTTOM ; comment"
    if (line.size() < 16) Fail(blocks[0].where + ": expected N RRGGBB RRGGBB");
    // The first space fixes the columns that follow. For "10 RRGGBB RRGGBB" it is at 2, so the top
    // colour starts at 3 and the bottom one at 10; a one-digit row shifts both left by one.
    size_t a = line.find(' ');
    // A missing, repeated or swapped line would recolour other rows of the sheets, so the written
    // number must agree with the position.
    if (ParseInt(line.substr(0, a), blocks[0].where) != r + 1)
      Fail(blocks[0].where + ": rows must be numbered 1 to 10");
    colours.top[r] = ParseColour(line.substr(a + 1, 6), blocks[0].where);
    colours.bottom[r] = ParseColour(line.substr(a + 8, 6), blocks[0].where);
  }
  return colours;
}

// Glyph rows 0 to 6 carry the body; the gradient runs down it.
uint32_t InkColour(const TextColours& colours, int row, int y) {
  // Row 3 gives 0.5 and row 6 gives 1.0. Row 7, below the body, stays at 1.0 instead of running
  // past the bottom colour.
  double t = y >= 6 ? 1.0 : y / 6.0;
  return Mix(colours.top[row], colours.bottom[row], t);
}

// Cells of a sheet: 'kind' blocks named in order, each cellHeight rows of
// cellWidth characters of '#' (ink), '+' (ink at half strength) and '.' (none).
std::vector<std::vector<std::string>> ReadCells(const std::string& path, const std::string& kind, int count,
                                                int cellWidth) {
  // Indexed as [cell][row][column], in file order. The size checks below let MakeSheet and
  // DrawTitleLine read any cell without bounds tests.
  std::vector<std::vector<std::string>> cells;
  for (const Block& block : ReadBlocks(path)) {
    if (block.kind != kind) Fail(block.where + ": expected " + kind);
    if (block.lines.size() != kCell) Fail(block.where + ": a cell has 8 rows");
    for (const std::string& line : block.lines) {
      if (static_cast<int>(line.size()) != cellWidth || line.find_first_not_of("#+.") != std::string::npos)
        Fail(block.where + ": rows are " + std::to_string(cellWidth) + " characters of '#', '+' and '.'");
    }
    cells.push_back(block.lines);
  }
  if (static_cast<int>(cells.size()) != count) Fail(path + ": wrong number of cells");
  return cells;
}

// Lays the cells side by side and draws the same strip once per colour row. The 94 glyphs give a
// sheet of 752 x 80 pixels, the ten digits one of 40 x 80.
Picture MakeSheet(const std::vector<std::vector<std::string>>& cells, int cellWidth, const TextColours& colours) {
  Picture p = NewPicture(cellWidth * static_cast<int>(cells.size()), kCell * kColourRows);
  for (int r = 0; r < kColourRows; ++r)
    for (size_t c = 0; c < cells.size(); ++c)
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < cellWidth; ++x)
          if (cells[c][y][x] != '.')
            PutPixel(p, static_cast<int>(c) * cellWidth + x, r * kCell + y,
                     cells[c][y][x] == '#' ? InkColour(colours, r, y) : Scale(InkColour(colours, r, y), kHalfInk));
  // Halving a dark ink for '+' can round it to black, which would punch a hole in the glyph.
  KeepInkVisible(p);
  return p;
}

// Checks that the font names its glyphs in code order, so a slip in the
// source cannot shift every later character.
void CheckGlyphOrder(const std::string& path) {
  // Only order is tested here; the number of glyphs is checked by ReadCells. Together they
  // guarantee that font[code - kFirstGlyph] is the right character.
  int code = kFirstGlyph;
  for (const Block& block : ReadBlocks(path)) {
    if (block.words.size() != 1 || block.words[0].size() != 1 || block.words[0][0] != code)
      Fail(block.where + ": expected glyph " + std::string(1, static_cast<char>(code)));
    ++code;
  }
}

// ---- bricks ----------------------------------------------------------------

void DrawBrickFace(Picture& p, int top, uint32_t colour, bool metal, Dice& dice) {
  // The colours are layered per pixel and the last match wins: face, gloss, light bevel, dark
  // bevel, then the outer edge. At (1, 14) both bevels match and the dark one stays.
  const uint32_t edge = Scale(colour, 0.30);
  const uint32_t light = Mix(colour, 0xFFFFFF, 0.55);
  const uint32_t dark = Scale(colour, 0.55);
  for (int y = 0; y < kBrickHeight; ++y) {
    // Brushed metal: each row a touch lighter or darker than its neighbours.
    double grain = metal ? 0.92 + 0.16 * RollUnit(dice) : 1.0;
    for (int x = 0; x < kBrickWidth; ++x) {
      // Runs from 0 at y = 1 to 1 at y = 14, so the face shades from 1.12 down to 0.82 times the
      // colour before any grain. Rows 0 and 15 fall outside that range but are covered by the
      // edge.
      double t = (y - 1) / static_cast<double>(kBrickHeight - 3);
      uint32_t c = Scale(colour, (1.12 - 0.30 * t) * grain);
      if (!metal && y >= 2 && y <= 4 && x >= 3 && x <= kBrickWidth - 4) c = Mix(c, 0xFFFFFF, 0.22);  // gloss
      if (y == 1 || x == 1) c = light;
      if (y == kBrickHeight - 2 || x == kBrickWidth - 2) c = dark;
      if (y == 0 || x == 0 || y == kBrickHeight - 1 || x == kBrickWidth - 1) c = edge;
      PutPixel(p, x, top + y, c);
    }
  }
  if (metal) {
    // Each rivet is 2 x 2 pixels. The corners at x 4 and 58 and y 4 and 10 leave four pixels free
    // on each side of the brick.
    const int rivetX[] = {4, kBrickWidth - 6};
    const int rivetY[] = {4, kBrickHeight - 6};
    for (int rx : rivetX)
      for (int ry : rivetY) {
        // Brightest at the upper left and dark at the lower right, which makes the four pixels
        // look like a raised head lit from the same side as the bevel.
        PutPixel(p, rx, top + ry, Mix(colour, 0xFFFFFF, 0.8));
        PutPixel(p, rx + 1, top + ry, Mix(colour, 0xFFFFFF, 0.4));
        PutPixel(p, rx, top + ry + 1, Mix(colour, 0xFFFFFF, 0.4));
        PutPixel(p, rx + 1, top + ry + 1, Scale(colour, 0.35));
      }
  }
}

// Damage drawn over a brick: '#' a dark crack, '+' its lit edge, 'o' a hole.
void DrawDamage(Picture& p, int top, const Drawing& damage) {
  // The rows are read as marks and the palette is ignored here. ReadDrawings still demands a
  // colour for each character, so sprites.txt has to define '#', '+' and 'o' even though those
  // colours are not used. Other characters leave the brick as it was.
  if (damage.width != kBrickWidth || damage.height != kBrickHeight) Fail("damage pictures are 64 x 16");
  for (int y = 0; y < kBrickHeight; ++y)
    for (int x = 0; x < kBrickWidth; ++x) {
      char c = damage.rows[y][x];
      // Cracks and lit edges are shades of what is already there, so the brick face must be drawn
      // before its damage.
      uint32_t base = GetPixelAt(p, x, top + y);
      if (c == '#') PutPixel(p, x, top + y, Scale(base, 0.25));
      else if (c == '+') PutPixel(p, x, top + y, Mix(base, 0xFFFFFF, 0.45));
      else if (c == 'o') PutPixel(p, x, top + y, Rgb(10, 10, 14));
    }
}

Picture MakeBricks(const std::string& dataDir, const std::map<std::string, Drawing>& drawings) {
  Picture p = NewPicture(kBrickWidth, kBrickHeight * kBrickCodes);
  std::vector<Block> blocks = ReadBlocks(dataDir + "/bricks.txt");
  if (blocks.size() != kBrickCodes) Fail("bricks.txt describes the ten brick codes");
  // One set of dice with a fixed seed serves the whole sheet. Only metal bricks roll it, once per
  // row, so making a brick metal also changes the grain of the metal bricks after it.
  Dice dice{7};
  for (int code = 1; code <= kBrickCodes; ++code) {
    const Block& block = blocks[code - 1];
    if (block.kind != "brick" || block.words.empty() || ParseInt(block.words[0], block.where) != code)
      Fail(block.where + ": expected brick " + std::to_string(code));
    uint32_t colour = 0;
    bool metal = false;
    std::string damage;
    for (const std::string& line : block.lines) {
      // With no space in the line, find gives npos and the whole line becomes the key, which is
      // how a bare "metal" is read.
      std::string key = line.substr(0, line.find(' '));
      std::string value = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
      // Only the first six characters are parsed, so text may follow the colour. A damage value,
      // by contrast, is the whole rest of the line and must match a picture name exactly.
      if (key == "colour") colour = ParseColour(value.substr(0, 6), block.where);
      else if (key == "metal") metal = true;
      else if (key == "damage") damage = value;
      else Fail(block.where + ": unknown brick setting " + key);
    }
    // Codes count from 1 but the sheet starts at 0: code 3 occupies rows 32 to 47.
    int top = (code - 1) * kBrickHeight;
    DrawBrickFace(p, top, colour, metal, dice);
    if (!damage.empty()) DrawDamage(p, top, FindDrawing(drawings, damage));
  }
  return p;
}

// ---- title picture ---------------------------------------------------------

struct TitleSettings {
  std::vector<std::string> logo;
  // Sizes and offsets are in screen pixels. These values stand for whatever the "look" block
  // leaves out.
  int blockWidth = 20, blockHeight = 16, top = 40, shadowOffset = 4;
  std::vector<uint32_t> colours;  // down the logo, top to bottom
  uint32_t shadow = 0x301848;
  struct Line {
    std::string text;
    // The scale is a whole-number enlargement of the 8 x 8 glyphs.
    int top = 0, scale = 1;
    uint32_t topColour = 0xFFFFFF, bottomColour = 0xFFFFFF;
  };
  std::vector<Line> lines;
};

// Blocks may come in any order. A second logo block replaces the first, while "colours" lines add
// to the list and "line" blocks are kept in file order, which is also their drawing order.
TitleSettings ReadTitle(const std::string& path) {
  TitleSettings t;
  for (const Block& block : ReadBlocks(path)) {
    if (block.kind == "logo") {
      t.logo = block.lines;
    } else if (block.kind == "look") {
      for (const std::string& line : block.lines) {
        std::vector<std::string> w = SplitWords(line);
        if (w[0] == "block" && w.size() == 3) {
          t.blockWidth = ParseInt(w[1], block.where);
          t.blockHeight = ParseInt(w[2], block.where);
        } else if (w[0] == "top" && w.size() == 2) {
          t.top = ParseInt(w[1], block.where);
        } else if (w[0] == "shadow" && w.size() == 3) {
          t.shadowOffset = ParseInt(w[1], block.where);
          t.shadow = ParseColour(w[2], block.where);
        } else if (w[0] == "colours") {
          for (size_t i = 1; i < w.size(); ++i) t.colours.push_back(ParseColour(w[i], block.where));
        } else {
          Fail(block.where + ": unknown title setting " + w[0]);
        }
      }
    } else if (block.kind == "line" && block.words.size() == 4) {
      // line TOP SCALE TOPCOLOUR BOTTOMCOLOUR, then the text
      TitleSettings::Line l;
      l.top = ParseInt(block.words[0], block.where);
      l.scale = ParseInt(block.words[1], block.where);
      l.topColour = ParseColour(block.words[2], block.where);
      l.bottomColour = ParseColour(block.words[3], block.where);
      if (block.lines.size() != 1) Fail(block.where + ": a line holds one text");
      l.text = block.lines[0];
      t.lines.push_back(l);
    } else {
      Fail(block.where + ": unknown title block " + block.kind);
    }
  }
  // DrawLogo reads logo[0], and ColourAlong subtracts 2 from an unsigned count, so both need these
  // minimums.
  if (t.logo.empty() || t.colours.size() < 2) Fail(path + ": the title needs a logo and two colours");
  return t;
}

// Expects t from 0 to 1. With three stops, t = 0.75 gives at = 1.5, so the result lies halfway
// between stops 1 and 2. At t = 1 the index is held at the last pair and the fraction becomes 1,
// which reaches the final stop.
uint32_t ColourAlong(const std::vector<uint32_t>& stops, double t) {
  double at = t * (stops.size() - 1);
  size_t i = std::min(static_cast<size_t>(at), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], at - i);
}

// The logo is built of small bricks, one per '#' of its drawing.
void DrawLogo(Picture& p, const TitleSettings& t) {
  const int rows = static_cast<int>(t.logo.size());
  // The first row sets the width for centring and the loop limit, so it should be as long as the
  // longest row. Shorter rows count as blank at their right end.
  const int columns = static_cast<int>(t.logo[0].size());
  const int left = (kScreenWidth - columns * t.blockWidth) / 2;
  const int height = rows * t.blockHeight;
  for (int pass = 0; pass < 2; ++pass) {  // shadow first, bricks over it
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        if (c >= static_cast<int>(t.logo[r].size()) || t.logo[r][c] != '#') continue;
        int x0 = left + c * t.blockWidth, y0 = t.top + r * t.blockHeight;
        for (int y = 0; y < t.blockHeight; ++y)
          for (int x = 0; x < t.blockWidth; ++x) {
            if (pass == 0) {
              PutPixel(p, x0 + x + t.shadowOffset, y0 + y + t.shadowOffset, t.shadow);
              continue;
            }
            // Measured over the whole logo, not per brick, so the gradient flows across the rows.
            // Five rows of 16 pixels give steps from 0/79 to 79/79.
            uint32_t face = ColourAlong(t.colours, (y0 + y - t.top) / static_cast<double>(height - 1));
            uint32_t c2 = face;
            // The light test comes first, so the top right and bottom left corners of a block are
            // light, the reverse of the order in DrawBrickFace.
            if (y == 0 || x == 0) c2 = Mix(face, 0xFFFFFF, 0.6);
            else if (y == t.blockHeight - 1 || x == t.blockWidth - 1) c2 = Scale(face, 0.45);
            else if (y == 1 || x == 1) c2 = Mix(face, 0xFFFFFF, 0.25);
            else if (y == t.blockHeight - 2 || x == t.blockWidth - 2) c2 = Scale(face, 0.75);
            PutPixel(p, x0 + x, y0 + y, c2);
          }
      }
  }
}

void DrawTitleLine(Picture& p, const TitleSettings::Line& line, const std::vector<std::vector<std::string>>& font) {
  const int advance = kCell * line.scale;
  // Centres by character count, skipped characters included: ten characters at scale 2 take 160
  // pixels.
  const int left = (kScreenWidth - static_cast<int>(line.text.size()) * advance) / 2;
  for (size_t i = 0; i < line.text.size(); ++i) {
    int code = static_cast<unsigned char>(line.text[i]);
    // A space or other code outside the font draws nothing but still takes up its cell, because
    // positions come from i.
    if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphs) continue;
    const std::vector<std::string>& glyph = font[code - kFirstGlyph];
    for (int y = 0; y < kCell * line.scale; ++y)
      for (int x = 0; x < kCell * line.scale; ++x) {
        // Dividing by the scale turns each glyph pixel into a square block; at scale 2, y = 5
        // reads glyph row 2. Half-strength '+' pixels are left out of title text.
        if (glyph[y / line.scale][x / line.scale] != '#') continue;
        // Uses the enlarged y, so large letters get a finer gradient than the sheets: at scale 2,
        // y = 6 gives 0.5 and y = 12 gives 1.0.
        double t = std::min(1.0, y / (6.0 * line.scale));
        PutPixel(p, left + static_cast<int>(i) * advance + x, line.top + y, Mix(line.topColour, line.bottomColour, t));
      }
  }
}

// ---- star layers -----------------------------------------------------------

void DrawDisc(Picture& p, int cx, int cy, int radius, uint32_t colour) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) {
      double d = std::sqrt(static_cast<double>(x * x + y * y)) / radius;
      if (d > 1.0) continue;
      // Lit from the upper left, fading to nothing on the night side.
      double light = 0.5 + 0.5 * ((-x - y) / (1.414 * radius));
      // light is about 1 at the upper left rim, 0.5 at the centre and 0 at the lower right. The
      // second factor darkens towards the rim, down to 0.65 at d = 1.
      double shade = std::max(0.0, light) * (1.0 - 0.35 * d * d);
      // The 0.15 keeps a dim trace of the colour on the unlit side; the centre comes out at 0.15 +
      // 0.5 = 0.65.
      uint32_t c = Scale(colour, 0.15 + shade);
      // The outermost ring gets its own shade, from 0.25 to 0.65, so the unlit side ends in a
      // faint outline brighter than the area inside it.
      if (d > 0.92) c = Scale(colour, 0.25 + 0.4 * std::max(0.0, light));
      PutPixel(p, ((cx + x) % p.width + p.width) % p.width, ((cy + y) % p.height + p.height) % p.height, c);
    }
}

// Settings run from top to bottom on one picture and one set of dice. Later ones paint over
// earlier ones, and inserting or changing one can move what follows it, unless a "seed" line
// restarts the dice.
Picture MakeLayer(const Block& block, const std::map<std::string, Drawing>& drawings) {
  Picture p = NewPicture(kScreenWidth, kScreenHeight);
  Dice dice{1};
  for (const std::string& line : block.lines) {
    std::vector<std::string> w = SplitWords(line);
    if (w.empty()) continue;
    if (w[0] == "seed" && w.size() == 2) {
      dice.state = static_cast<uint32_t>(ParseInt(w[1], block.where));
    } else if (w[0] == "dots" && w.size() == 4) {
      // dots COUNT DIM BRIGHT: single-pixel stars between the two colours
      int count = ParseInt(w[1], block.where);
      uint32_t dim = ParseColour(w[2], block.where), bright = ParseColour(w[3], block.where);
      for (int i = 0; i < count; ++i) {
        // Position is rolled before brightness for each dot, so raising COUNT keeps the existing
        // dots in place and adds new ones after them.
        int x = RollRange(dice, 0, kScreenWidth - 1), y = RollRange(dice, 0, kScreenHeight - 1);
        PutPixel(p, x, y, Mix(dim, bright, RollUnit(dice)));
      }
    } else if (w[0] == "stamp" && w.size() == 3) {
      // stamp PICTURE COUNT: copies of a small drawing at random places
      const Drawing& d = FindDrawing(drawings, w[1]);
      int count = ParseInt(w[2], block.where);
      for (int i = 0; i < count; ++i)
        StampWrapped(p, d, RollRange(dice, 0, kScreenWidth - 1), RollRange(dice, 0, kScreenHeight - 1));
    } else if (w[0] == "planet" && w.size() == 3) {
      // planet RADIUS COLOUR
      DrawDisc(p, RollRange(dice, 0, kScreenWidth - 1), RollRange(dice, 0, kScreenHeight - 1),
               ParseInt(w[1], block.where), ParseColour(w[2], block.where));
    } else {
      Fail(block.where + ": unknown layer setting " + w[0]);
    }
  }
  KeepInkVisible(p);
  return p;
}

}  // namespace

// Reads the drawings, text colours and font once and shares them between the pictures. The output
// folder must exist already; main creates it before the call.
void MakePictures(const std::string& dataDir, const std::string& outDir) {
  std::map<std::string, Drawing> drawings = ReadDrawings(dataDir + "/sprites.txt");
  TextColours colours = ReadTextColours(dataDir + "/text_colours.txt");

  // Goes through the font separately because ReadCells keeps only the rows and drops the glyph
  // names.
  CheckGlyphOrder(dataDir + "/font.txt");
  std::vector<std::vector<std::string>> font = ReadCells(dataDir + "/font.txt", "glyph", kGlyphs, kCell);
  std::vector<std::vector<std::string>> digits = ReadCells(dataDir + "/digits.txt", "digit", 10, kDigitWidth);
  WriteBmp(outDir + "/letters.bmp", MakeSheet(font, kCell, colours));
  WriteBmp(outDir + "/numbers.bmp", MakeSheet(digits, kDigitWidth, colours));

  WriteBmp(outDir + "/bricks.bmp", MakeBricks(dataDir, drawings));

  struct Sprite {
    const char* name;
    int width, height;
    // Set for pictures whose black is see-through: their dark ink is passed through
    // KeepInkVisible. "blank" and "paddle" are written with their drawn colours unchanged.
    bool keyed;
  };
  const Sprite sprites[] = {{"blank", 32, 32, false},  {"ball", 8, 8, true},      {"ball2", 8, 8, true},
                            {"paddle", 64, 16, false}, {"powerup", 64, 16, true}, {"curs", 18, 32, true}};
  for (const Sprite& s : sprites) {
    const Drawing& d = FindDrawing(drawings, s.name);
    // sprites.txt may declare any size, so the sizes expected for these pictures are enforced
    // here.
    if (d.width != s.width || d.height != s.height) Fail(std::string("picture ") + s.name + " has the wrong size");
    Picture p = FromDrawing(d);
    if (s.keyed) KeepInkVisible(p);
    WriteBmp(outDir + "/" + s.name + ".bmp", p);
  }

  TitleSettings title = ReadTitle(dataDir + "/title.txt");
  Picture logo = NewPicture(kScreenWidth, kScreenHeight);
  DrawLogo(logo, title);
  // Text goes over the logo and its shadow, and the visibility pass waits until both are drawn.
  for (const TitleSettings::Line& line : title.lines) DrawTitleLine(logo, line, font);
  KeepInkVisible(logo);
  WriteBmp(outDir + "/zorpa.bmp", logo);

  std::vector<Block> layers = ReadBlocks(dataDir + "/backdrop.txt");
  // The block's position picks the output name, bg1 to bg3, and the number written in the block
  // has to agree with it.
  if (layers.size() != 3) Fail("backdrop.txt describes three layers");
  for (int i = 0; i < 3; ++i) {
    if (layers[i].kind != "layer" || layers[i].words.empty() || ParseInt(layers[i].words[0], layers[i].where) != i + 1)
      Fail(layers[i].where + ": expected layer " + std::to_string(i + 1));
    WriteBmp(outDir + "/bg" + std::to_string(i + 1) + ".bmp", MakeLayer(layers[i], drawings));
  }
}
