// Box-drawing lines, arcs, dashes, diagonals, blocks and shades as polygons.
#include "platform/box_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pc {
namespace {

// How far a line or block passes the cell's edge (cell units).
constexpr double kOverlap = 0.04;

enum Style : uint8_t { kNone = 0, kLight = 1, kHeavy = 2, kDouble = 3 };
constexpr uint8_t kSpecial = 0;  // no arms: drawn by a shape of its own

// U+2500-U+257F: the four arms of each character, two bits each (up, down,
// left, right from the low bits); kSpecial for dashes, arcs and diagonals.
constexpr uint8_t Arms(int u, int d, int l, int r) { return uint8_t(u | d << 2 | l << 4 | r << 6); }
constexpr uint8_t S = kSpecial;
constexpr uint8_t kArms[0x80] = {
    // 2500
    Arms(0, 0, 1, 1), Arms(0, 0, 2, 2), Arms(1, 1, 0, 0), Arms(2, 2, 0, 0), S, S, S, S, S, S, S, S,
    Arms(0, 1, 0, 1), Arms(0, 1, 0, 2), Arms(0, 2, 0, 1), Arms(0, 2, 0, 2),
    // 2510
    Arms(0, 1, 1, 0), Arms(0, 1, 2, 0), Arms(0, 2, 1, 0), Arms(0, 2, 2, 0), Arms(1, 0, 0, 1),
    Arms(1, 0, 0, 2), Arms(2, 0, 0, 1), Arms(2, 0, 0, 2), Arms(1, 0, 1, 0), Arms(1, 0, 2, 0),
    Arms(2, 0, 1, 0), Arms(2, 0, 2, 0), Arms(1, 1, 0, 1), Arms(1, 1, 0, 2), Arms(2, 1, 0, 1),
    Arms(1, 2, 0, 1),
    // 2520
    Arms(2, 2, 0, 1), Arms(2, 1, 0, 2), Arms(1, 2, 0, 2), Arms(2, 2, 0, 2), Arms(1, 1, 1, 0),
    Arms(1, 1, 2, 0), Arms(2, 1, 1, 0), Arms(1, 2, 1, 0), Arms(2, 2, 1, 0), Arms(2, 1, 2, 0),
    Arms(1, 2, 2, 0), Arms(2, 2, 2, 0), Arms(0, 1, 1, 1), Arms(0, 1, 2, 1), Arms(0, 1, 1, 2),
    Arms(0, 1, 2, 2),
    // 2530
    Arms(0, 2, 1, 1), Arms(0, 2, 2, 1), Arms(0, 2, 1, 2), Arms(0, 2, 2, 2), Arms(1, 0, 1, 1),
    Arms(1, 0, 2, 1), Arms(1, 0, 1, 2), Arms(1, 0, 2, 2), Arms(2, 0, 1, 1), Arms(2, 0, 2, 1),
    Arms(2, 0, 1, 2), Arms(2, 0, 2, 2), Arms(1, 1, 1, 1), Arms(1, 1, 2, 1), Arms(1, 1, 1, 2),
    Arms(1, 1, 2, 2),
    // 2540
    Arms(2, 1, 1, 1), Arms(1, 2, 1, 1), Arms(2, 2, 1, 1), Arms(2, 1, 2, 1), Arms(2, 1, 1, 2),
    Arms(1, 2, 2, 1), Arms(1, 2, 1, 2), Arms(2, 1, 2, 2), Arms(1, 2, 2, 2), Arms(2, 2, 2, 1),
    Arms(2, 2, 1, 2), Arms(2, 2, 2, 2), S, S, S, S,
    // 2550
    Arms(0, 0, 3, 3), Arms(3, 3, 0, 0), Arms(0, 1, 0, 3), Arms(0, 3, 0, 1), Arms(0, 3, 0, 3),
    Arms(0, 1, 3, 0), Arms(0, 3, 1, 0), Arms(0, 3, 3, 0), Arms(1, 0, 0, 3), Arms(3, 0, 0, 1),
    Arms(3, 0, 0, 3), Arms(1, 0, 3, 0), Arms(3, 0, 1, 0), Arms(3, 0, 3, 0), Arms(1, 1, 0, 3),
    Arms(3, 3, 0, 1),
    // 2560
    Arms(3, 3, 0, 3), Arms(1, 1, 3, 0), Arms(3, 3, 1, 0), Arms(3, 3, 3, 0), Arms(0, 1, 3, 3),
    Arms(0, 3, 1, 1), Arms(0, 3, 3, 3), Arms(1, 0, 3, 3), Arms(3, 0, 1, 1), Arms(3, 0, 3, 3),
    Arms(1, 1, 3, 3), Arms(3, 3, 1, 1), Arms(3, 3, 3, 3), S, S, S,
    // 2570
    S, S, S, S, Arms(0, 0, 1, 0), Arms(1, 0, 0, 0), Arms(0, 0, 0, 1), Arms(0, 1, 0, 0),
    Arms(0, 0, 2, 0), Arms(2, 0, 0, 0), Arms(0, 0, 0, 2), Arms(0, 2, 0, 0), Arms(0, 0, 1, 2),
    Arms(1, 2, 0, 0), Arms(0, 0, 2, 1), Arms(2, 1, 0, 0)};

struct Cell {
  double tx, ty;
  std::vector<BoxPolygon>* out;

  // A rectangle; edges on the cell's border pass it by kOverlap.
  void rect(double x0, double y0, double x1, double y1, bool overlap = true) const {
    if (overlap) {
      if (x0 <= 0) x0 = -kOverlap;
      if (y0 <= 0) y0 = -kOverlap;
      if (x1 >= 1) x1 = 1 + kOverlap;
      if (y1 >= 1) y1 = 1 + kOverlap;
    }
    out->push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  }
};

double HalfWidth(uint8_t style, double t) {
  return style == kLight ? t / 2 : style == kHeavy ? t : style == kDouble ? t * 1.5 : 0;
}

// One arm along an axis: `along` runs from the cell's centre to its edge at
// `edge` (0 or 1); the perpendicular arms are `side_a` (the lower coordinate
// side) and `side_b`, the arm on the other side of the centre `opposite`. `t`
// is the light thickness across the arm, `tp` along it (the perpendicular
// lines' thickness). Calls put(from, to, centre, thickness) for each line.
template <typename Put>
void Arm(uint8_t style, uint8_t opposite, uint8_t side_a, uint8_t side_b, double edge, double t,
         double tp, Put put) {
  if (style == kNone) return;
  const double dir = edge > 0.5 ? 1 : -1;  // towards the edge
  // Where a line starts, given how far past the centre (against dir) it reaches.
  auto from = [&](double past) { return 0.5 - dir * past; };
  if (style != kDouble) {
    const double w = style == kHeavy ? 2 * t : t;  // across the arm
    double past;
    const bool a2 = side_a == kDouble, b2 = side_b == kDouble;
    if (opposite != kNone && (a2 || b2)) {
      past = 0;  // crossing a double line: the two arms meet at the centre
    } else if (a2 && b2) {
      past = -(tp - tp / 2);  // a tee under a double line: up to its near line
    } else if (a2 || b2) {
      past = tp + tp / 2;  // a corner of a double line: up to its far line
    } else {
      past = std::max(HalfWidth(side_a, tp), HalfWidth(side_b, tp));
    }
    put(from(past), edge, 0.5, w);
    return;
  }
  // A double arm: two light lines at 0.5 -+ t; each line's start depends on the
  // perpendicular arm on its own side (s) and the one on the other side (o).
  for (int k = 0; k < 2; ++k) {
    const uint8_t s = k == 0 ? side_a : side_b, o = k == 0 ? side_b : side_a;
    const double centre = 0.5 + (k == 0 ? -t : t);
    double past;
    if (s == kDouble) {
      past = -(tp - tp / 2);  // an inner corner: up to the near line of that side
    } else if (o == kDouble) {
      past = tp + tp / 2;  // an outer corner: up to the far line
    } else if (opposite == kDouble) {
      past = 0;
    } else {
      past = std::max(HalfWidth(s, tp), HalfWidth(o, tp));
    }
    put(from(past), edge, centre, t);
  }
}

void Lines(const Cell& cell, uint8_t arms) {
  const uint8_t u = arms & 3, d = arms >> 2 & 3, l = arms >> 4 & 3, r = arms >> 6 & 3;
  auto vertical = [&](double a, double b, double x, double w) {
    cell.rect(x - w / 2, std::min(a, b), x + w / 2, std::max(a, b));
  };
  auto horizontal = [&](double a, double b, double y, double h) {
    cell.rect(std::min(a, b), y - h / 2, std::max(a, b), y + h / 2);
  };
  Arm(u, d, l, r, 0, cell.tx, cell.ty, vertical);
  Arm(d, u, l, r, 1, cell.tx, cell.ty, vertical);
  Arm(l, r, u, d, 0, cell.ty, cell.tx, horizontal);
  Arm(r, l, u, d, 1, cell.ty, cell.tx, horizontal);
}

void Dashes(const Cell& cell, int n, bool vertical, bool heavy) {
  const double step = 1.0 / n, len = step * 0.6;
  for (int i = 0; i < n; ++i) {
    const double a = i * step + (step - len) / 2;
    if (vertical) {
      const double w = heavy ? 2 * cell.tx : cell.tx;
      cell.rect(0.5 - w / 2, a, 0.5 + w / 2, a + len, false);
    } else {
      const double h = heavy ? 2 * cell.ty : cell.ty;
      cell.rect(a, 0.5 - h / 2, a + len, 0.5 + h / 2, false);
    }
  }
}

// A quarter of an ellipse around the corner (cx, cy), from angle a0 to a1; its
// ends pass the cell's edges as lines do.
void Arc(const Cell& cell, double cx, double cy, double a0, double a1) {
  constexpr int kSteps = 12;
  auto point = [&](double a, double rx, double ry) {
    return BoxPoint{cx + rx * std::cos(a), cy + ry * std::sin(a)};
  };
  // An end lies on a horizontal edge where the sine is 0, else on a vertical one.
  auto beyond = [&](double a, BoxPoint q) {
    if (std::fabs(std::sin(a)) < 1e-9)
      return BoxPoint{q.x, q.y + (cy > 0.5 ? kOverlap : -kOverlap)};
    return BoxPoint{q.x + (cx > 0.5 ? kOverlap : -kOverlap), q.y};
  };
  BoxPolygon p;
  for (int pass = 0; pass < 2; ++pass) {
    const double rx = 0.5 + (pass == 0 ? cell.tx : -cell.tx) / 2;
    const double ry = 0.5 + (pass == 0 ? cell.ty : -cell.ty) / 2;
    const double from = pass == 0 ? a0 : a1, to = pass == 0 ? a1 : a0;
    p.push_back(beyond(from, point(from, rx, ry)));
    for (int i = 0; i <= kSteps; ++i) p.push_back(point(from + (to - from) * i / kSteps, rx, ry));
    p.push_back(beyond(to, point(to, rx, ry)));
  }
  cell.out->push_back(p);
}

void Diagonal(const Cell& cell, bool rising) {
  const double a = cell.tx * 0.75;
  if (rising) {
    cell.out->push_back(
        {{1 - a, -kOverlap}, {1 + a, -kOverlap}, {a, 1 + kOverlap}, {-a, 1 + kOverlap}});
  } else {
    cell.out->push_back(
        {{-a, -kOverlap}, {a, -kOverlap}, {1 + a, 1 + kOverlap}, {1 - a, 1 + kOverlap}});
  }
}

// Light, medium and dark shade: a pattern of small squares covering a quarter,
// a half or three quarters of the cell.
void Shade(const Cell& cell, int level) {
  constexpr int kCols = 4, kRows = 8;
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kCols; ++i) {
      const bool quarter = (i + 2 * j) % 4 == 0;
      const bool on = level == 1 ? quarter : level == 2 ? (i + j) % 2 == 0 : !quarter;
      if (on)
        cell.rect(double(i) / kCols, double(j) / kRows, double(i + 1) / kCols,
                  double(j + 1) / kRows, false);
    }
  }
}

void Block(const Cell& cell, char32_t c) {
  if (c == 0x2580) return cell.rect(0, 0, 1, 0.5);
  if (c >= 0x2581 && c <= 0x2588) return cell.rect(0, 1 - (c - 0x2580) / 8.0, 1, 1);
  if (c >= 0x2589 && c <= 0x258F) return cell.rect(0, 0, (0x2590 - c) / 8.0, 1);
  if (c == 0x2590) return cell.rect(0.5, 0, 1, 1);
  if (c >= 0x2591 && c <= 0x2593) return Shade(cell, int(c - 0x2590));
  if (c == 0x2594) return cell.rect(0, 0, 1, 1 / 8.0);
  if (c == 0x2595) return cell.rect(7 / 8.0, 0, 1, 1);
  // Quadrants 2596-259F: upper left 1, upper right 2, lower left 4, lower right 8.
  static constexpr uint8_t kQuadrants[10] = {4,         8,         1, 1 | 4 | 8, 1 | 8,
                                             1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4,     2 | 4 | 8};
  const uint8_t q = kQuadrants[c - 0x2596];
  if (q & 1) cell.rect(0, 0, 0.5, 0.5);
  if (q & 2) cell.rect(0.5, 0, 1, 0.5);
  if (q & 4) cell.rect(0, 0.5, 0.5, 1);
  if (q & 8) cell.rect(0.5, 0.5, 1, 1);
}

}  // namespace

std::vector<BoxPolygon> box_glyph(char32_t c, double tx, double ty) {
  std::vector<BoxPolygon> out;
  if (!is_box_char(c)) return out;
  const Cell cell{tx, ty, &out};
  if (c >= 0x2580) {
    Block(cell, c);
    return out;
  }
  const uint8_t arms = kArms[c - kFirstBoxChar];
  if (arms != kSpecial) {
    Lines(cell, arms);
    return out;
  }
  constexpr double kPi = 3.14159265358979323846;
  switch (c) {
    case 0x2504:
    case 0x2505:
    case 0x2506:
    case 0x2507:  // triple dash
      Dashes(cell, 3, c >= 0x2506, c & 1);
      break;
    case 0x2508:
    case 0x2509:
    case 0x250A:
    case 0x250B:  // quadruple dash
      Dashes(cell, 4, c >= 0x250A, c & 1);
      break;
    case 0x254C:
    case 0x254D:
    case 0x254E:
    case 0x254F:  // double dash
      Dashes(cell, 2, c >= 0x254E, c & 1);
      break;
    case 0x256D:
      Arc(cell, 1, 1, kPi, 1.5 * kPi);
      break;  // down and right
    case 0x256E:
      Arc(cell, 0, 1, 1.5 * kPi, 2 * kPi);
      break;  // down and left
    case 0x256F:
      Arc(cell, 0, 0, 0, 0.5 * kPi);
      break;  // up and left
    case 0x2570:
      Arc(cell, 1, 0, 0.5 * kPi, kPi);
      break;  // up and right
    case 0x2571:
      Diagonal(cell, true);
      break;
    case 0x2572:
      Diagonal(cell, false);
      break;
    case 0x2573:
      Diagonal(cell, true);
      Diagonal(cell, false);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace pc
