// The PDF printer's drawing half (pdf_module.h), built as the module
// quillmate-pdf.so: cairo's PDF surface draws the sheets, fontconfig finds the
// fonts and FreeType reads their glyph indices and metrics.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/box_glyphs.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/pdf_module.h"
#include "platform/sheet.h"
#include "platform/text_reading.h"

namespace pc {
namespace {

constexpr char kDefaultFont[] = "DejaVu Sans Mono";
constexpr int kMaxFonts = 16;     // the main font and its fallbacks
constexpr int kMaxSpaceGap = 16;  // blank cells in a row drawn as spaces
constexpr uint16_t kLinesWhenUnknown = 66, kColumnsWhenUnknown = 81;  // a page of 80 columns
constexpr char32_t kReplacement = 0xFFFD;

// ---------------------------------------------------------------------------
// Fonts.

FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

struct Face {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;  // owns ft
  double advance = 0.6;                // of the main font's cell, em
  double ascent = 0.8, descent = 0.2;
};

cairo_user_data_key_t kFaceKey;

bool OpenFace(const char* file, int index, Face* face) {
  if (FreeType() == nullptr || FT_New_Face(FreeType(), file, index, &face->ft) != 0) return false;
  face->cairo = cairo_ft_font_face_create_for_ft_face(face->ft, 0);
  // FreeType's face lives as long as cairo's, which may outlast ours.
  cairo_font_face_set_user_data(face->cairo, &kFaceKey, face->ft,
                                [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  const double em = face->ft->units_per_EM > 0 ? face->ft->units_per_EM : 1000;
  face->ascent = face->ft->ascender / em;
  face->descent = -face->ft->descender / em;
  FT_UInt zero = FT_Get_Char_Index(face->ft, '0');
  if (zero != 0 && FT_Load_Glyph(face->ft, zero, FT_LOAD_NO_SCALE) == 0) {
    face->advance = face->ft->glyph->metrics.horiAdvance / em;
  } else if (face->ft->max_advance_width > 0) {
    face->advance = face->ft->max_advance_width / em;
  }
  if (face->advance <= 0) face->advance = 0.6;
  return true;
}

// What a character is drawn with.
struct Glyph {
  uint32_t index = 0;
  uint8_t font = 0;
  bool looked_up = false;
  bool plain = false;  // the main font's, one cell at its own advance
  float advance = 0;   // em
  float centre = 0;    // of its ink, em from its origin
};

// The box-drawing font: one glyph a character, drawn over its cell, its origin
// on the text's baseline and its size the text's, so that text extraction
// reads box lines and text as one line. A face is made for each cell size,
// which is its user data.
struct BoxCell {
  double cw, lh, em, baseline;  // points
};
cairo_user_data_key_t kCellKey;

const BoxCell& CellOf(cairo_scaled_font_t* font) {
  static const BoxCell kNone{1, 1, 1, 0.8};
  const auto* cell = static_cast<const BoxCell*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kCellKey));
  return cell != nullptr ? *cell : kNone;
}

cairo_status_t InitBoxFont(cairo_scaled_font_t* font, cairo_t*, cairo_font_extents_t* e) {
  const BoxCell& c = CellOf(font);
  e->ascent = c.baseline / c.em;
  e->descent = (c.lh - c.baseline) / c.em;
  e->height = c.lh / c.em;
  e->max_x_advance = c.cw / c.em;
  e->max_y_advance = 0;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t RenderBoxGlyph(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                              cairo_text_extents_t* extents) {
  const BoxCell& c = CellOf(font);
  // A light line: about a twelfth of the cell, never thinner than 0.4 pt.
  const double t = std::max(0.4, std::min(c.cw, c.lh) * 0.09);
  cairo_translate(cr, 0, -c.baseline / c.em);
  cairo_scale(cr, c.cw / c.em, c.lh / c.em);  // the cell is the unit square
  for (const BoxPolygon& p : box_glyph(char32_t(glyph), t / c.cw, t / c.lh)) {
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  extents->x_advance = c.cw / c.em;
  extents->y_advance = 0;
  return CAIRO_STATUS_SUCCESS;
}

// The sheet and where its cells are.
struct Geometry {
  Sheet sheet{};
  double left = 0, top = 0;  // the first cell's top left corner, points
  double cw = 0, lh = 0;     // a cell's width and a line's height
  int cols = 0, rows = 0;    // cells that fit
  double em_x = 0, em_y = 0, baseline = 0;
  bool operator==(const Geometry& o) const {
    return sheet.width == o.sheet.width && sheet.height == o.sheet.height && cw == o.cw &&
           lh == o.lh;
  }
};

// The glyphs of one font at one size on the sheet, drawn with one call.
struct Run {
  int slot = 0;     // of the face
  double em_x = 0;  // its width: a glyph's advance fills its cells
  cairo_scaled_font_t* scaled = nullptr;
  std::vector<cairo_glyph_t> glyphs;
  std::string utf8;
  std::vector<cairo_text_cluster_t> clusters;
  bool with_text = false;  // the glyphs carry their characters (see Show)
  void add(uint32_t index, double x, double y, char32_t c) {
    glyphs.push_back({index, x, y});
    if (!with_text) return;
    const size_t before = utf8.size();
    if (c < 0x80) {
      utf8.push_back(char(c));
    } else {
      append_utf8(&utf8, c);
    }
    clusters.push_back({int(utf8.size() - before), 1});
  }
  void clear() {
    glyphs.clear();
    utf8.clear();
    clusters.clear();
  }
};

// A run whose glyphs carry their characters.
Run TextRun() {
  Run r;
  r.with_text = true;
  return r;
}

struct Renderer {
  Sheet sheet{};
  QuilPdfWrite out = nullptr;  // where the PDF's bytes go
  void* out_closure = nullptr;

  // Fonts: faces[0] the main one.
  FcPattern* pattern = nullptr;  // the main font's request, for the fallback order
  FcFontSet* fallbacks = nullptr;
  bool fallbacks_sorted = false;
  std::vector<Face> faces;
  std::vector<std::string> face_files;  // "file:index" of each face
  cairo_font_face_t* box_face = nullptr;
  cairo_scaled_font_t* box_scaled = nullptr;
  std::vector<Glyph> bmp;  // the Basic Multilingual Plane, looked up once each
  std::unordered_map<char32_t, Glyph> astral;
  uint32_t space_index = 0;

  // The document.
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::string title;
  uint16_t page_lines = 0, columns = 0;
  Geometry geo, fonts_geo;
  bool sheet_open = false, ejected = false;
  long sheets = 0;
  std::vector<Run> runs;  // runs[0]: the main font at the sheet's width
  Run boxes = TextRun();

  // Where the stream prints: a cell, and the end of the last glyph drawn in
  // this row (-1: none) for the blanks between words.
  int row = 0, col = 0, drawn_to = -1;
  bool utf8 = false;
  char held[4] = {};
  size_t held_len = 0;

  ~Renderer() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
    DropScaledFonts();
    for (Face& f : faces) {
      if (f.cairo != nullptr) cairo_font_face_destroy(f.cairo);
    }
    if (box_face != nullptr) cairo_font_face_destroy(box_face);
    if (fallbacks != nullptr) FcFontSetDestroy(fallbacks);
    if (pattern != nullptr) FcPatternDestroy(pattern);
  }

  bool LoadMainFont(std::string* reason) {
    const char* chosen = getenv("QUILPDFFONT");
    const bool own = chosen != nullptr && *chosen != '\0';
    const char* name = own ? chosen : kDefaultFont;
    auto not_found = [&] {
      *reason = std::string("no font \"") + name + "\" (" +
                (own ? "QUILPDFFONT" : "install fonts-dejavu-core, or name a font in QUILPDFFONT") +
                ")";
      return false;
    };
    if (!FcInit()) return not_found();
    pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr) return not_found();
    FcChar8* family = nullptr;
    std::string wanted;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
      wanted = reinterpret_cast<const char*>(family);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match == nullptr) return not_found();
    // fontconfig answers any name with its nearest font: the family must be the one asked for.
    bool same = wanted.empty();
    for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch;
         ++i) {
      same = FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0;
    }
    FcChar8* file = nullptr;
    int index = 0;
    Face face;
    const bool ok = same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                    (FcPatternGetInteger(match, FC_INDEX, 0, &index), true) &&
                    OpenFace(reinterpret_cast<const char*>(file), index, &face);
    if (ok)
      face_files.push_back(std::string(reinterpret_cast<const char*>(file)) + ":" +
                           std::to_string(index));
    FcPatternDestroy(match);
    if (!ok) return not_found();
    faces.push_back(face);
    space_index = FT_Get_Char_Index(face.ft, ' ');
    bmp.resize(0x10000);
    return true;
  }

  // The first font of the fallback order that has c; its slot in faces, or -1.
  int FallbackFor(char32_t c, uint32_t* index) {
    if (!fallbacks_sorted) {
      fallbacks_sorted = true;
      FcResult result;
      fallbacks = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    }
    if (fallbacks == nullptr) return -1;
    for (int i = 0; i < fallbacks->nfont; ++i) {
      FcCharSet* set = nullptr;
      if (FcPatternGetCharSet(fallbacks->fonts[i], FC_CHARSET, 0, &set) != FcResultMatch ||
          !FcCharSetHasChar(set, c)) {
        continue;
      }
      FcChar8* file = nullptr;
      int fi = 0;
      if (FcPatternGetString(fallbacks->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(fallbacks->fonts[i], FC_INDEX, 0, &fi);
      const std::string key =
          std::string(reinterpret_cast<const char*>(file)) + ":" + std::to_string(fi);
      int slot = int(std::find(face_files.begin(), face_files.end(), key) - face_files.begin());
      if (slot == int(face_files.size())) {
        Face face;
        if (int(faces.size()) == kMaxFonts ||
            !OpenFace(reinterpret_cast<const char*>(file), fi, &face)) {
          continue;
        }
        faces.push_back(face);
        face_files.push_back(key);
      }
      *index = FT_Get_Char_Index(faces[slot].ft, c);
      if (*index != 0) return slot;
    }
    return -1;
  }

  Glyph Lookup(char32_t c) {
    Glyph g;
    g.looked_up = true;
    uint32_t index = FT_Get_Char_Index(faces[0].ft, c);
    int slot = 0;
    if (index == 0) slot = FallbackFor(c, &index);
    if (slot < 0) {
      slot = 0;
      index = FT_Get_Char_Index(faces[0].ft, kReplacement);
    }
    g.index = index;
    g.font = uint8_t(slot);
    FT_Face ft = faces[slot].ft;
    const double em = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE) == 0) {
      g.advance = float(ft->glyph->metrics.horiAdvance / em);
      g.centre = float((ft->glyph->metrics.horiBearingX + ft->glyph->metrics.width / 2.0) / em);
    }
    g.plain = slot == 0 && char_cells(c) == 1 && std::fabs(g.advance - faces[0].advance) < 1e-6;
    return g;
  }

  const Glyph& GlyphFor(char32_t c) {
    if (c < 0x10000) {
      Glyph& g = bmp[c];
      if (!g.looked_up) g = Lookup(c);
      return g;
    }
    auto it = astral.find(c);
    if (it == astral.end()) it = astral.emplace(c, Lookup(c)).first;
    return it->second;
  }

  Geometry MakeGeometry() const {
    Geometry g;
    g.sheet = sheet;
    const SheetLayout l = text_sheet_layout(sheet, page_lines != 0 ? page_lines : kLinesWhenUnknown,
                                            columns != 0 ? columns : kColumnsWhenUnknown);
    g.left = l.left;
    g.top = l.top;
    g.lh = 72 / l.lpi;
    g.cw = 72 / l.cpi;
    g.rows = std::max(1, int((sheet.height - l.top - l.bottom) / g.lh + 1e-9));
    g.cols = std::max(1, int((sheet.width - l.left - l.right) / g.cw + 1e-9));
    const Face& main = faces[0];
    g.em_x = g.cw / main.advance;
    // As tall as wide, unless the lines are closer than that.
    g.em_y = std::min(g.em_x, g.lh * 0.95);
    g.baseline = g.lh / 2 + (main.ascent - main.descent) / 2 * g.em_y;
    return g;
  }

  cairo_scaled_font_t* Scaled(cairo_font_face_t* face, double x, double y) const {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_matrix_t identity, m;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init_scale(&m, x, y);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &m, &identity, options);
    cairo_font_options_destroy(options);
    return font;
  }

  void DropScaledFonts() {
    for (Run& r : runs) {
      if (r.scaled != nullptr) cairo_scaled_font_destroy(r.scaled);
    }
    runs.clear();
    if (box_scaled != nullptr) cairo_scaled_font_destroy(box_scaled);
    box_scaled = nullptr;
  }

  // The run of face `slot` at width em_x on this sheet.
  Run& RunFor(int slot, double em_x) {
    for (Run& r : runs) {
      if (r.slot == slot && std::fabs(r.em_x - em_x) < 1e-6) return r;
    }
    runs.emplace_back();
    runs.back().slot = slot;
    runs.back().em_x = em_x;
    return runs.back();
  }

  static cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int n) {
    const Renderer* r = static_cast<Renderer*>(closure);
    return r->out(r->out_closure, data, n) != 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }

  void BeginSheet() {
    geo = MakeGeometry();
    if (!(geo == fonts_geo) || runs.empty()) {
      DropScaledFonts();  // the runs are empty between sheets
      RunFor(0, geo.em_x);
      if (box_face != nullptr) cairo_font_face_destroy(box_face);
      box_face = cairo_user_font_face_create();
      cairo_user_font_face_set_init_func(box_face, InitBoxFont);
      cairo_user_font_face_set_render_glyph_func(box_face, RenderBoxGlyph);
      cairo_font_face_set_user_data(box_face, &kCellKey,
                                    new BoxCell{geo.cw, geo.lh, geo.em_y, geo.baseline},
                                    [](void* p) { delete static_cast<BoxCell*>(p); });
      box_scaled = Scaled(box_face, geo.em_y, geo.em_y);
      fonts_geo = geo;
    }
    if (surface == nullptr) {
      surface =
          cairo_pdf_surface_create_for_stream(WriteOut, this, geo.sheet.width, geo.sheet.height);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Quillmate");
      if (!title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
      cr = cairo_create(surface);
    } else {
      cairo_pdf_surface_set_size(surface, geo.sheet.width, geo.sheet.height);
    }
    sheet_open = true;
    ejected = false;
    row = col = 0;
    drawn_to = -1;
  }

  void EndSheet() {
    if (!sheet_open) return;
    for (Run& r : runs) {
      if (r.glyphs.empty()) continue;
      if (r.scaled == nullptr) r.scaled = Scaled(faces[r.slot].cairo, r.em_x, geo.em_y);
      Show(r, r.scaled);
    }
    Show(boxes, box_scaled);
    cairo_show_page(cr);
    sheet_open = false;
    ++sheets;
  }

  // A font's glyphs go without their text: cairo maps them back to characters
  // through the font's own character map, and the page is drawn faster. The
  // box shapes have no character map, so they carry their text.
  void Show(Run& run, cairo_scaled_font_t* font) {
    if (run.glyphs.empty()) return;
    cairo_set_scaled_font(cr, font);
    if (!run.with_text) {
      cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
      run.clear();
      return;
    }
    cairo_show_text_glyphs(cr, run.utf8.data(), int(run.utf8.size()), run.glyphs.data(),
                           int(run.glyphs.size()), run.clusters.data(), int(run.clusters.size()),
                           cairo_text_cluster_flags_t(0));
    run.clear();
  }

  // The glyph of c in its cells from `at`; c is printable.
  void Draw(char32_t c, int at, int cells) {
    const double x = geo.left + at * geo.cw;
    const double top = geo.top + row * geo.lh;
    if (is_box_char(c)) {
      boxes.add(c, x, top + geo.baseline, c);
      return;
    }
    const Glyph& g = GlyphFor(c);
    if (g.plain) {
      runs[0].add(g.index, x, top + geo.baseline, c);
      return;
    }
    if (cells == 0) {
      // A combining mark over the cell before: a mark of a cell's width (as in
      // monospace fonts) drawn as its own glyph there, else its ink centred on it.
      const bool cell_wide = std::fabs(g.advance * geo.em_x - geo.cw) < geo.cw / 4;
      const double at = cell_wide ? x : x + geo.cw / 2 - g.centre * geo.em_x;
      RunFor(g.font, geo.em_x).add(g.index, at, top + geo.baseline, c);
      return;
    }
    // As wide as its cells, so the text reads without gaps (within reason).
    const double span = cells * geo.cw;
    double em_x = g.advance > 0 ? span / g.advance : geo.em_x;
    em_x = std::clamp(em_x, geo.em_y * 0.4, geo.em_y * 1.6);
    RunFor(g.font, em_x).add(g.index, x + (span - g.advance * em_x) / 2, top + geo.baseline, c);
  }

  void Put(char32_t c) {
    if (!sheet_open) {
      const bool prints = c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA1);
      // After the job's last form feed only what prints begins a sheet: line
      // ends and blanks stay off it.
      if (ejected && !prints) return;
      BeginSheet();
    }
    switch (c) {
      case '\r':
        col = 0;
        return;
      case '\n':
        ++row;
        drawn_to = -1;
        return;
      case '\b':
        if (col > 0) --col;
        return;
      case '\t':
        col = (col / 8 + 1) * 8;
        return;
      case '\f':
        EndSheet();
        ejected = true;
        return;
      case ' ':
      case 0xA0:
        ++col;
        return;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return;  // prints nothing
    const int cells = c < 0x300 ? 1 : char_cells(c);  // nothing below U+0300 is wide or combining
    if (cells == 0) {
      if (col > 0) Draw(c, col - 1, 0);
      return;
    }
    if (col + cells > geo.cols) {  // past the sheet's edge: the next row
      ++row;
      col = 0;
      drawn_to = -1;
    }
    if (row >= geo.rows) {  // past the sheet's foot: the next sheet
      EndSheet();
      BeginSheet();
    }
    // The blanks between words of a row are drawn, so the text keeps its spaces.
    if (drawn_to >= 0 && col > drawn_to && col - drawn_to <= kMaxSpaceGap) {
      for (int k = drawn_to; k < col; ++k) {
        runs[0].add(space_index, geo.left + k * geo.cw, geo.top + row * geo.lh + geo.baseline, ' ');
      }
    }
    Draw(c, col, cells);
    col += cells;
    drawn_to = col;
  }

  // The stream's text: code page 437 bytes, or UTF-8 while a UTF-8 file prints.
  bool Write(const unsigned char* p, size_t n) {
    if (!utf8) {
      for (size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        Put(b < 0x80 ? char32_t(b) : kCp437ToUnicode[b]);
      }
    } else {
      for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (held_len == 0) {
          ++i;
          if (b < 0x80) {
            Put(b);
          } else if (utf8_sequence_length(b) == 0) {
            Put(kReplacement);
          } else {
            held[held_len++] = char(b);
          }
          continue;
        }
        if ((b & 0xC0) != 0x80) {  // cut short: what was held prints as U+FFFD a byte
          for (size_t k = 0; k < held_len; ++k) Put(kReplacement);
          held_len = 0;
          continue;
        }
        held[held_len++] = char(b);
        ++i;
        if (held_len == utf8_sequence_length(uint8_t(held[0]))) {
          char32_t c;
          if (utf8_decode(held, held_len, &c) == held_len) {
            Put(c);
          } else {
            for (size_t k = 0; k < held_len; ++k) Put(kReplacement);
          }
          held_len = 0;
        }
      }
    }
    return surface == nullptr || cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  }

  void SetUtf8(bool on) {
    if (utf8 == on) return;
    for (size_t k = 0; k < held_len; ++k) Put(kReplacement);
    held_len = 0;
    utf8 = on;
  }

  void CopyBegins(uint16_t lines, uint16_t cols, const char* copy_title) {
    EndSheet();
    page_lines = lines;
    columns = cols;
    if (title.empty()) title = copy_title;
    BeginSheet();
  }

  void SheetEnd(bool next_page) {
    if (sheet_open) {
      EndSheet();
    } else if (next_page && !ejected) {
      BeginSheet();  // the page that ends here printed nothing: a blank sheet
      EndSheet();
    }
    if (next_page) {
      BeginSheet();
    } else {
      ejected = true;
    }
  }

  int Finish(bool keep_empty, std::string* reason) {
    EndSheet();
    if (sheets == 0) {
      if (!keep_empty) return 0;
      BeginSheet();  // a PDF holds one sheet at least
      EndSheet();
    }
    cairo_destroy(cr);
    cr = nullptr;
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
      *reason = cairo_status_to_string(status);
      return -1;
    }
    return 1;
  }
};

void CopyReason(const std::string& text, char* out, size_t size) {
  if (size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

Renderer* Doc(void* doc) { return static_cast<Renderer*>(doc); }

const QuilPdfModule kModule = {
    sizeof(QuilPdfModule),
    [](double width, double height, QuilPdfWrite out, void* closure) -> void* {
      auto* r = new Renderer;
      r->sheet = Sheet{width, height};
      r->out = out;
      r->out_closure = closure;
      return r;
    },
    [](void* doc, char* reason, size_t size) -> int {
      std::string why;
      if (Doc(doc)->LoadMainFont(&why)) return 1;
      CopyReason(why, reason, size);
      return 0;
    },
    [](void* doc, uint16_t page_lines, uint16_t columns, const char* title) {
      Doc(doc)->CopyBegins(page_lines, columns, title);
    },
    [](void* doc, const char* data, size_t n) -> int {
      return Doc(doc)->Write(reinterpret_cast<const unsigned char*>(data), n) ? 1 : 0;
    },
    [](void* doc, int utf8) { Doc(doc)->SetUtf8(utf8 != 0); },
    [](void* doc, int next_page) { Doc(doc)->SheetEnd(next_page != 0); },
    [](void* doc, int keep_empty, char* reason, size_t size) -> int {
      std::string why;
      const int done = Doc(doc)->Finish(keep_empty != 0, &why);
      if (done < 0) CopyReason(why, reason, size);
      return done;
    },
    [](void* doc) { delete Doc(doc); },
};

}  // namespace
}  // namespace pc

extern "C" __attribute__((visibility("default"))) const QuilPdfModule* quil_pdf_module(void) {
  return &pc::kModule;
}
