// The blit contract every drawing routine leans on: nothing clips, and a
// rectangle that is empty or not wholly inside draws nothing at all.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/shared/gdi.h"
#include "platform/shared/surface.h"
#include "render_surfaces.h"

namespace {

// A destination pixel still holding this value counts as untouched, so a source pixel copied in
// these tests must not hold it too.
constexpr uint16_t kGuard = 0xBEEF;

// Blt takes a destination rectangle and scales the source to fit it; BltFast takes only a corner
// and copies at the source's own size.
enum class Call { Blt, BltFast };

struct ContractCase {
  const char* name;
  Call call;
  Rect dst;          // Blt: destination; BltFast: left and top are x and y
  bool wholeSource;  // a null source rectangle
  // Ignored when wholeSource is set, which is why those rows leave it empty.
  Rect src;
  // True asks for DD_OK and a filled area; false asks for another answer and a destination left
  // wholly as it was.
  bool drawn;
};

// Every case draws from an 8 x 4 source onto a 20 x 10 destination. Right and bottom are
// exclusive, so {12, 6, 20, 10} just fits and {13, 6, 21, 10} does not. In the case at INT_MAX -
// 2, adding the width of 8 passes the largest int, so a bounds check that wraps would take it for
// inside.
const ContractCase kContractCases[] = {
    {"whole source at the origin", Call::Blt, {0, 0, 8, 4}, true, {}, true},
    {"touching the right and bottom edges", Call::Blt, {12, 6, 20, 10}, false, {0, 0, 8, 4}, true},
    {"touching the source's far edges", Call::Blt, {0, 0, 3, 2}, false, {5, 2, 8, 4}, true},
    {"one pixel past the right edge", Call::Blt, {13, 6, 21, 10}, false, {0, 0, 8, 4}, false},
    {"one pixel past the bottom edge", Call::Blt, {12, 7, 20, 11}, false, {0, 0, 8, 4}, false},
    {"one pixel left of the surface", Call::Blt, {-1, 0, 7, 4}, false, {0, 0, 8, 4}, false},
    {"one pixel above the surface", Call::Blt, {0, -1, 8, 3}, false, {0, 0, 8, 4}, false},
    {"source one pixel past its right edge", Call::Blt, {0, 0, 8, 4}, false, {1, 0, 9, 4}, false},
    {"source one pixel above its top", Call::Blt, {0, 0, 8, 4}, false, {0, -1, 8, 3}, false},
    {"empty destination", Call::Blt, {5, 5, 5, 9}, false, {0, 0, 8, 4}, false},
    {"inverted destination", Call::Blt, {8, 0, 0, 4}, false, {0, 0, 8, 4}, false},
    {"empty source", Call::Blt, {0, 0, 8, 4}, false, {3, 0, 3, 4}, false},
    {"scaled up, inside", Call::Blt, {2, 1, 18, 9}, true, {}, true},
    {"scaled up, one pixel past the bottom", Call::Blt, {2, 3, 18, 11}, true, {}, false},
    {"fast copy touching the far corner", Call::BltFast, {12, 6}, true, {}, true},
    {"fast copy one pixel past the right", Call::BltFast, {13, 6}, true, {}, false},
    {"fast copy left of the surface", Call::BltFast, {-1, 0}, true, {}, false},
    {"fast copy far past the right (no wrap)", Call::BltFast, {INT_MAX - 2, 0}, true, {}, false},
    {"fast copy of an empty source", Call::BltFast, {0, 0}, false, {2, 2, 2, 4}, false},
};

TEST(RenderBlit, ContractTable) {
  for (const ContractCase& c : kContractCases) {
    SCOPED_TRACE(c.name);
    // Fresh surfaces for each case, so pixels drawn by one case cannot pass for the work of the
    // next.
    TestSurfaces surfaces;
    Surface* dst = surfaces.MakeFilled(20, 10, kGuard);
    Surface* src = surfaces.MakeNumbered(8, 4);
    const Rect* srcRect = c.wholeSource ? nullptr : &c.src;
    const HRESULT answer = c.call == Call::Blt ? Blt(dst, &c.dst, src, srcRect, 0)
                                               : BltFast(dst, c.dst.left, c.dst.top, src, srcRect, 0);
    if (!c.drawn) {
      EXPECT_NE(answer, DD_OK);
      // Comparing the whole surface also catches a clipped draw, where only the part that fits was
      // copied.
      EXPECT_EQ(dst->pixels, std::vector<uint16_t>(dst->pixels.size(), kGuard));
      continue;
    }
    EXPECT_EQ(answer, DD_OK);
    Rect area = c.dst;
    // BltFast rows leave right and bottom at 0, so the area is rebuilt from the corner and the
    // size of the whole source: {12, 6} becomes {12, 6, 20, 10}.
    if (c.call == Call::BltFast) area = {c.dst.left, c.dst.top, c.dst.left + 8, c.dst.top + 4};
    for (int y = 0; y < dst->height; ++y) {
      for (int x = 0; x < dst->width; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        // Checks where pixels changed, not what they became, and does so both ways: a gap inside
        // the area fails as much as a stray pixel outside it.
        EXPECT_EQ(PixelAt(dst, x, y) != kGuard, inside) << x << "," << y;
      }
    }
  }
}

// Every width from 1 to 70 at every offset within a vector block, keyed and
// opaque, through both calls, against a pixel-by-pixel reference, with guard
// pixels all round the destination.
TEST(RenderBlit, RowCopiesMatchReferenceAtEveryWidthAndAlignment) {
  TestSurfaces surfaces;
  Surface* src = surfaces.Make(100, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Key pixels in irregular runs so keyed blocks are mixed, all-key and key-free.
      const bool key = (x * 7 + y * 3) % 5 == 0 || (x / 9) % 4 == 1;
      // Opaque pixels run from 1 to 200, each value used once, so a copy shifted by a pixel or a
      // row differs from the reference. In row 0 the key falls on every fifth pixel and on whole
      // runs such as 9 to 17.
      src->pixels[y * 100 + x] = key ? 0 : static_cast<uint16_t>(1 + x + y * 100);
    }
  }
  KeyBlack(src);
  // The two copied rows land on rows 1 and 2, leaving rows 0 and 3 as guards above and below.
  Surface* dst = surfaces.Make(100, 4);
  std::vector<uint16_t> expected;
  for (int keyed = 0; keyed < 2; ++keyed) {
    for (int fast = 0; fast < 2; ++fast) {
      for (int width = 1; width <= 70; ++width) {
        for (int offset = 0; offset < 18; ++offset) {
          // Moves the source start out of step with the destination: offset 1 reads from 5, offset
          // 4 from 3. Only at offset 0 do the two agree.
          const int srcOffset = (offset * 5) % 17;
          // Keeps the source inside its 100 columns and leaves at least one guard column to the
          // right of the copy; the widest case, 70 at offset 17, needs 88.
          if (srcOffset + width > 100 || offset + 1 + width > 100) continue;
          // Each position gets its own value, all above the source's 200, so any stray write
          // shows. The refill also wipes the previous copy.
          for (size_t i = 0; i < dst->pixels.size(); ++i) dst->pixels[i] = static_cast<uint16_t>(0x8000 + i);
          expected = dst->pixels;
          for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
              const uint16_t s = src->pixels[y * 100 + srcOffset + x];
              // An opaque copy carries the zeros across too; only a keyed one leaves the
              // destination showing there.
              if (!keyed || s != 0) expected[(y + 1) * 100 + offset + x] = s;
            }
          }
          const Rect from{srcOffset, 0, srcOffset + width, 2};
          const Rect to{offset, 1, offset + width, 3};
          if (fast) {
            BltFast(dst, offset, 1, src, &from, keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
          } else {
            Blt(dst, &to, src, &from, keyed ? DDBLT_KEYSRC : 0);
          }
          ASSERT_EQ(dst->pixels, expected)
              << "keyed " << keyed << " fast " << fast << " width " << width << " offset " << offset;
        }
      }
    }
  }
}

// Pictures nearly all key walk their spans, others their rows, and pictures
// of short runs compare every pixel; whole rows and parts of rows, each
// against a reference.
TEST(RenderBlit, KeyedSparseAndDensePicturesMatchReference) {
  // The first part takes whole rows; the other two start inside a row, so a row's opaque pixels
  // must be cut off at the part's edges.
  const Rect parts[] = {{0, 1, 64, 5}, {5, 1, 50, 5}, {33, 0, 64, 6}};
  // Period 2 makes every other pixel opaque. Period 97 leaves four in the picture's 384, with rows
  // 2 and 5 all key.
  for (int period : {2, 3, 7, 97}) {
    for (const Rect& part : parts) {
      SCOPED_TRACE(::testing::Message() << "period " << period << " from x " << part.left);
      TestSurfaces surfaces;
      Surface* src = surfaces.Make(64, 6);
      for (size_t i = 0; i < src->pixels.size(); ++i) {
        src->pixels[i] = i % period == 0 ? static_cast<uint16_t>(i + 1) : 0;
      }
      KeyBlack(src);
      Surface* dst = surfaces.MakeFilled(70, 9, kGuard);
      std::vector<uint16_t> expected = dst->pixels;
      for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
          // The part's top-left corner lands at (3, 2): for the part from (5, 1), that pixel goes
          // to index 2 * 70 + 3 = 143.
          if (PixelAt(src, x, y) != 0) expected[(y - part.top + 2) * 70 + x - part.left + 3] = PixelAt(src, x, y);
        }
      }
      // Even the widest part ends at column 67 of 70 and the tallest at row 8 of 9, so guard
      // pixels remain on every side.
      ASSERT_EQ(BltFast(dst, 3, 2, src, &part, DDBLTFAST_SRCCOLORKEY), DD_OK);
      EXPECT_EQ(dst->pixels, expected);
    }
  }
}

// Nearest neighbour: each destination pixel takes the source pixel under its centre.
TEST(RenderBlit, ScaledCopiesSampleTheNearestPixel) {
  TestSurfaces surfaces;
  Surface* src = surfaces.Make(4, 2);
  src->pixels = {1, 2, 3, 4, 5, 6, 7, 0};
  KeyBlack(src);
  Surface* dst = surfaces.MakeFilled(8, 4, kGuard);

  const Rect pair{0, 0, 2, 1};
  const Rect doubled{0, 0, 4, 2};
  // The four column centres fall at 0.25, 0.75, 1.25 and 1.75 in the source, giving columns 0, 0,
  // 1, 1.
  Blt(dst, &doubled, src, &pair, 0);
  const std::vector<uint16_t> doubledRows = {1, 1, 2, 2, 1, 1, 2, 2};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(dst, x, y), doubledRows[y * 4 + x]) << x << "," << y;
  }

  // Halved: the pixels under the centres, and the key still skips.
  const Rect halved{4, 2, 6, 3};
  // The whole 4 x 2 source shrinks to 2 x 1: the centres fall at x 1 and 3 in row 1, which hold 6
  // and the key.
  Blt(dst, &halved, src, nullptr, DDBLT_KEYSRC);
  EXPECT_EQ(PixelAt(dst, 4, 2), 6);
  EXPECT_EQ(PixelAt(dst, 5, 2), kGuard);  // source pixel (3, 1) is the key

  // Two columns onto three.
  const Rect three{5, 3, 8, 4};
  // The centres fall at 0.33, 1.0 and 1.67; the middle one, right on the border, takes the pixel
  // to its right.
  Blt(dst, &three, src, &pair, 0);
  EXPECT_EQ(PixelAt(dst, 5, 3), 1);
  EXPECT_EQ(PixelAt(dst, 6, 3), 2);
  EXPECT_EQ(PixelAt(dst, 7, 3), 2);
}

// A keyed picture remembers where it shows; each way of writing it must make
// the next keyed blit read what is there now. Each case turns one key pixel
// opaque and one opaque pixel into the key, after a blit has read the picture.
TEST(RenderBlit, KeyedBlitsSeeEveryWriteIntoThePicture) {
  struct WriteCase {
    const char* name;
    // Must make (1, 0) opaque and (5, 1) black. A failed ASSERT inside leaves only this function,
    // not the test around it.
    void (*write)(Surface* picture, Surface* scratch);
  };
  // The picture is 8 x 2: pixel (1, 0) starts as the key, (5, 1) opaque.
  const WriteCase cases[] = {
      {"through Lock",
       [](Surface* picture, Surface*) {
         SurfaceDesc desc{};
         ASSERT_EQ(Lock(picture, nullptr, &desc, 0), DD_OK);
         uint16_t* pixels = static_cast<uint16_t*>(desc.surface);
         pixels[1] = 0x0777;
         // The pitch is in bytes, so it is halved to step one row of 16-bit pixels.
         pixels[desc.pitch / 2 + 5] = 0;
         Unlock(picture, nullptr);
       }},
      {"by blits into it",
       [](Surface* picture, Surface* scratch) {
         scratch->pixels = {0x0777, 0};
         const Rect opaque{0, 0, 1, 1};
         const Rect key{1, 0, 2, 1};
         // One pixel goes in through BltFast and the other through Blt, so both calls must note
         // that their destination changed. Neither is keyed, or the black pixel would be skipped.
         ASSERT_EQ(BltFast(picture, 1, 0, scratch, &opaque, DDBLTFAST_NOCOLORKEY), DD_OK);
         const Rect at{5, 1, 6, 2};
         ASSERT_EQ(Blt(picture, &at, scratch, &key, 0), DD_OK);
       }},
      {"through its device context",
       [](Surface* picture, Surface*) {
         DeviceContext* dc = nullptr;
         ASSERT_EQ(GetDC(picture, &dc), DD_OK);
         SetPixel(dc, 1, 0, 0x3800E0);  // any colour but black
         SetPixel(dc, 5, 1, 0);
         ReleaseDC(picture, dc);
       }},
      {"directly, then marked",
       [](Surface* picture, Surface*) {
         picture->pixels[1] = 0x0777;
         picture->pixels[8 + 5] = 0;
         // Plain writes to the pixels pass through no call that could notice them, so the mark has
         // to follow them.
         MarkSurfaceWritten(picture);
       }},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurfaces surfaces;
    Surface* picture = surfaces.MakeNumbered(8, 2);
    picture->pixels[1] = 0;
    KeyBlack(picture);
    Surface* scratch = surfaces.Make(2, 1);
    Surface* dst = surfaces.MakeFilled(8, 2, kGuard);
    // This blit makes the picture's key pixels known before the write; without it there would be
    // nothing out of date to catch.
    ASSERT_EQ(BltFast(dst, 0, 0, picture, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    ASSERT_EQ(PixelAt(dst, 1, 0), kGuard);

    c.write(picture, scratch);
    // Makes sure the write itself landed, so a failure further down points at the blit.
    ASSERT_NE(PixelAt(picture, 1, 0), 0);
    ASSERT_EQ(PixelAt(picture, 5, 1), 0);
    // Clears the first blit's result; otherwise pixel (5, 1), drawn then, would still be there.
    dst->pixels.assign(dst->pixels.size(), kGuard);
    const Rect right{1, 0, 8, 2};  // a part of the picture as well as the whole
    // The same rectangle on both sides keeps each pixel at its own coordinates, and its left edge
    // is the very pixel that turned opaque.
    ASSERT_EQ(Blt(dst, &right, picture, &right, DDBLT_KEYSRC), DD_OK);
    EXPECT_EQ(PixelAt(dst, 1, 0), PixelAt(picture, 1, 0));
    EXPECT_EQ(PixelAt(dst, 5, 1), kGuard);
    EXPECT_EQ(PixelAt(dst, 6, 1), PixelAt(picture, 6, 1));
  }

  // A new key is a write too: the old key's pixels show, the new key's do not.
  TestSurfaces surfaces;
  Surface* picture = surfaces.MakeNumbered(8, 1);
  picture->pixels[1] = 0;
  KeyBlack(picture);
  Surface* dst = surfaces.MakeFilled(8, 1, kGuard);
  BltFast(dst, 0, 0, picture, nullptr, DDBLTFAST_SRCCOLORKEY);
  // Low and high are both 3, so the key is that single colour, which pixel (2, 0) holds.
  const ColorKey three{3, 3};
  SetColorKey(picture, DDCKEY_SRCBLT, &three);
  dst->pixels.assign(dst->pixels.size(), kGuard);
  BltFast(dst, 0, 0, picture, nullptr, DDBLTFAST_SRCCOLORKEY);
  EXPECT_EQ(PixelAt(dst, 1, 0), 0);
  EXPECT_EQ(PixelAt(dst, 2, 0), kGuard);
}

TEST(RenderBlit, KeyedCopyWithoutAKeyCopiesEveryPixel) {
  TestSurfaces surfaces;
  // No key is ever set on this source, so its black pixels are ordinary ones and must be copied.
  Surface* src = surfaces.MakeFilled(2, 1, 0);
  Surface* dst = surfaces.MakeFilled(2, 1, kGuard);
  EXPECT_EQ(Blt(dst, nullptr, src, nullptr, DDBLT_KEYSRC), DD_OK);
  EXPECT_EQ(dst->pixels, (std::vector<uint16_t>{0, 0}));
}

TEST(RenderBlit, LostSurfacesDrawNothingUntilRestored) {
  TestSurfaces surfaces;
  Surface* dst = surfaces.MakeFilled(4, 4, kGuard);
  Surface* src = surfaces.MakeFilled(4, 4, 5);
  MarkAllSurfacesLost();
  // Made after the loss, so it is usable, and it serves below as a good destination for a lost
  // source.
  Surface* later = surfaces.Make(4, 4);

  EXPECT_EQ(IsLost(dst), DDERR_SURFACELOST);
  EXPECT_EQ(IsLost(src), DDERR_SURFACELOST);
  EXPECT_EQ(IsLost(later), DD_OK);
  EXPECT_EQ(Blt(dst, nullptr, src, nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(BltFast(later, 0, 0, src, nullptr, 0), DDERR_SURFACELOST);
  SurfaceDesc desc{};
  EXPECT_EQ(Lock(dst, nullptr, &desc, 0), DDERR_SURFACELOST);
  // Read straight from the pixels, since Lock refuses a lost surface.
  EXPECT_EQ(dst->pixels, std::vector<uint16_t>(16, kGuard));

  Restore(dst);
  EXPECT_EQ(Blt(dst, nullptr, src, nullptr, 0), DDERR_SURFACELOST);  // the source is still lost
  Restore(src);
  EXPECT_EQ(Blt(dst, nullptr, src, nullptr, 0), DD_OK);
  // The fives also show that the source kept its pixels through loss and restoring.
  EXPECT_EQ(dst->pixels, std::vector<uint16_t>(16, 5));
}

TEST(RenderBlit, LockReportsTheMemoryAndSixteenBitFormat) {
  TestSurfaces surfaces;
  Surface* surface = surfaces.Make(18, 32);
  SurfaceDesc desc{};
  ASSERT_EQ(Lock(surface, nullptr, &desc, 0), DD_OK);
  // Lock hands out the surface's own memory, not a copy, so writes through it land at once.
  EXPECT_EQ(desc.surface, surface->pixels.data());
  // 18 pixels of 2 bytes each, with no padding at the end of a row.
  EXPECT_EQ(desc.pitch, 36);
  EXPECT_EQ(desc.rgbBitCount, 16u);
  EXPECT_EQ(desc.width, 18u);
  EXPECT_EQ(desc.height, 32u);
  EXPECT_EQ(Unlock(surface, nullptr), DD_OK);
}

TEST(RenderBlit, SurfacesRefuseWildSizesAndSurviveDoubleRelease) {
  TestSurfaces surfaces;
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.caps = DDSCAPS_OFFSCREENPLAIN;
  Surface* surface = nullptr;
  // No width at all, the largest signed 32-bit value, and one that turns into -1 when read as
  // signed.
  for (uint32_t side : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    desc.width = side;
    desc.height = 16;
    EXPECT_NE(CreateSurface(surfaces.directDraw, &desc, &surface), DD_OK);
    // A refused size must also leave the caller's pointer null.
    EXPECT_EQ(surface, nullptr);
  }
  Surface* once = surfaces.Make(2, 2);
  EXPECT_EQ(Release(once), DD_OK);
  EXPECT_NE(Release(once), DD_OK);
  // Takes the surface released by hand off the list; pop_back removes the latest entry, so no
  // other surface may be made after it.
  surfaces.made.pop_back();
}

}  // namespace
