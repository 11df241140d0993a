// Box-drawing shapes: lines that leave a cell meet the lines of the cell beside
// it, with the same position and width, and every character stays in its cell.
#include "platform/box_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr double kTx = 0.09, kTy = 0.06;  // a light line, in cell units

enum Edge { kTop, kBottom, kLeft, kRight };

// The spans (across the edge) of the shapes that pass the cell's edge: of the
// points of each that lie beyond it.
std::vector<std::pair<double, double>> Crossings(char32_t c, Edge edge) {
  std::vector<std::pair<double, double>> out;
  for (const pc::BoxPolygon& p : pc::box_glyph(c, kTx, kTy)) {
    double lo = 9, hi = -9;
    for (const pc::BoxPoint& q : p) {
      const bool beyond = edge == kTop      ? q.y < 0
                          : edge == kBottom ? q.y > 1
                          : edge == kLeft   ? q.x < 0
                                            : q.x > 1;
      const double across = edge == kTop || edge == kBottom ? q.x : q.y;
      if (beyond) lo = std::min(lo, across), hi = std::max(hi, across);
    }
    if (lo <= hi) out.push_back({lo, hi});
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(BoxGlyphs, LinesMeetTheirNeighbours) {
  // {upper or left cell, lower or right cell, vertical}: what leaves the first
  // at its bottom (right) edge enters the second at its top (left) edge.
  struct Join {
    char32_t a, b;
    bool vertical;
  };
  const Join joins[] = {
      {U'┌', U'│', true},  {U'│', U'└', true},  {U'┬', U'┼', true},  {U'┏', U'┃', true},
      {U'┃', U'┗', true},  {U'╔', U'║', true},  {U'║', U'╚', true},  {U'╦', U'║', true},
      {U'║', U'╩', true},  {U'╬', U'║', true},  {U'╠', U'╣', true},  {U'╥', U'║', true},
      {U'╤', U'│', true},  {U'╒', U'│', true},  {U'╓', U'║', true},  {U'╫', U'║', true},
      {U'╪', U'│', true},  {U'┍', U'│', true},  {U'┎', U'┃', true},  {U'┌', U'─', false},
      {U'─', U'┐', false}, {U'├', U'┤', false}, {U'╔', U'═', false}, {U'═', U'╗', false},
      {U'╠', U'╬', false}, {U'╬', U'╣', false}, {U'╞', U'═', false}, {U'╟', U'─', false},
      {U'═', U'╤', false}, {U'─', U'╥', false}, {U'┍', U'━', false}, {U'━', U'┑', false},
      {U'╭', U'─', false}, {U'╭', U'│', true},  {U'█', U'█', true},  {U'█', U'█', false},
      {U'▀', U'▀', false}, {U'▄', U'█', true},
  };
  for (const Join& j : joins) {
    const auto out = Crossings(j.a, j.vertical ? kBottom : kRight);
    const auto in = Crossings(j.b, j.vertical ? kTop : kLeft);
    ASSERT_FALSE(out.empty()) << std::hex << uint32_t(j.a);
    ASSERT_EQ(out.size(), in.size()) << std::hex << uint32_t(j.a) << " " << uint32_t(j.b);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].first, in[i].first, 1e-9)
          << std::hex << uint32_t(j.a) << " " << uint32_t(j.b);
      EXPECT_NEAR(out[i].second, in[i].second, 1e-9)
          << std::hex << uint32_t(j.a) << " " << uint32_t(j.b);
    }
  }
  // Nothing leaves where a character has no line.
  EXPECT_TRUE(Crossings(U'┌', kTop).empty());
  EXPECT_TRUE(Crossings(U'┌', kLeft).empty());
  EXPECT_TRUE(Crossings(U'═', kTop).empty());
  EXPECT_TRUE(Crossings(U'╤', kTop).empty());
}

TEST(BoxGlyphs, EveryCharacterIsDrawnInsideItsCell) {
  for (char32_t c = pc::kFirstBoxChar; c <= pc::kLastBoxChar; ++c) {
    const auto shapes = pc::box_glyph(c, kTx, kTy);
    EXPECT_FALSE(shapes.empty()) << std::hex << uint32_t(c);
    for (const pc::BoxPolygon& p : shapes) {
      for (const pc::BoxPoint& q : p) {
        EXPECT_TRUE(q.x > -0.1 && q.x < 1.1 && q.y > -0.1 && q.y < 1.1) << std::hex << uint32_t(c);
      }
    }
  }
  EXPECT_TRUE(pc::box_glyph(U'A', kTx, kTy).empty());
}

}  // namespace
