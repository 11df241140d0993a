// Attributes to terminal styles, and code page 437 to ASCII and line drawing.
#include "platform/cell_look.h"

namespace pc::look {

Style style_of(uint8_t attr, Palette palette) {
  Style s;
  s.blink = (attr & 0x80) != 0;
  switch (palette) {
    case Palette::kColour16:
      s.fg = attr & 0x0F;
      s.bg = (attr >> 4) & 7;
      break;
    case Palette::kColour8:
      s.fg = attr & 7;
      s.bg = (attr >> 4) & 7;
      s.bold = (attr & 0x08) != 0;
      break;
    case Palette::kMono:
      // The MDA knows black on black (not shown), black on white (reverse), and
      // white on black with underline (foreground 1) and intensity (bit 3).
      if ((attr & 0x77) == 0) {
        s.blank = true;
        s.blink = false;
      } else if ((attr & 0x77) == 0x70) {
        s.reverse = true;
      } else {
        s.underline = (attr & 7) == 1;
        s.bold = (attr & 0x08) != 0;
      }
      break;
  }
  return s;
}

namespace {

// Each byte's nearest ASCII character, or its VT100 line-drawing letter
// (q horizontal, x vertical, l k m j corners, t u v w tees, n cross, a shade,
// 0 block, ` diamond, ~ bullet, f degree, g plus-minus, y z less/greater-equal,
// { pi, } pound, + , - . arrows).
constexpr Fallback P(char c) { return {c, false}; }  // plain
constexpr Fallback L(char c) { return {c, true}; }   // line drawing

// clang-format off
constexpr Fallback kFallback[256] = {
    P(' '), P('o'), P('o'), P('*'), L('`'), P('*'), P('*'), L('~'),  // 00h
    P('#'), P('o'), P('#'), P('o'), P('+'), P('*'), P('*'), P('*'),  // 08h
    P('>'), P('<'), P('|'), P('!'), P('P'), P('S'), P('_'), P('|'),  // 10h
    L('-'), L('.'), L('+'), L(','), P('L'), P('-'), P('^'), P('v'),  // 18h
    P(' '), P('!'), P('"'), P('#'), P('$'), P('%'), P('&'), P('\''),  // 20h
    P('('), P(')'), P('*'), P('+'), P(','), P('-'), P('.'), P('/'),  // 28h
    P('0'), P('1'), P('2'), P('3'), P('4'), P('5'), P('6'), P('7'),  // 30h
    P('8'), P('9'), P(':'), P(';'), P('<'), P('='), P('>'), P('?'),  // 38h
    P('@'), P('A'), P('B'), P('C'), P('D'), P('E'), P('F'), P('G'),  // 40h
    P('H'), P('I'), P('J'), P('K'), P('L'), P('M'), P('N'), P('O'),  // 48h
    P('P'), P('Q'), P('R'), P('S'), P('T'), P('U'), P('V'), P('W'),  // 50h
    P('X'), P('Y'), P('Z'), P('['), P('\\'), P(']'), P('^'), P('_'),  // 58h
    P('`'), P('a'), P('b'), P('c'), P('d'), P('e'), P('f'), P('g'),  // 60h
    P('h'), P('i'), P('j'), P('k'), P('l'), P('m'), P('n'), P('o'),  // 68h
    P('p'), P('q'), P('r'), P('s'), P('t'), P('u'), P('v'), P('w'),  // 70h
    P('x'), P('y'), P('z'), P('{'), P('|'), P('}'), P('~'), P('^'),  // 78h
    P('C'), P('u'), P('e'), P('a'), P('a'), P('a'), P('a'), P('c'),  // 80h
    P('e'), P('e'), P('e'), P('i'), P('i'), P('i'), P('A'), P('A'),  // 88h
    P('E'), P('a'), P('A'), P('o'), P('o'), P('o'), P('u'), P('u'),  // 90h
    P('y'), P('O'), P('U'), P('c'), L('}'), P('Y'), P('P'), P('f'),  // 98h
    P('a'), P('i'), P('o'), P('u'), P('n'), P('N'), P('a'), P('o'),  // A0h
    P('?'), P('-'), P('-'), P('%'), P('%'), P('!'), P('<'), P('>'),  // A8h
    L('a'), L('a'), L('a'), L('x'), L('u'), L('u'), L('u'), L('k'),  // B0h
    L('k'), L('u'), L('x'), L('k'), L('j'), L('j'), L('j'), L('k'),  // B8h
    L('m'), L('v'), L('w'), L('t'), L('q'), L('n'), L('t'), L('t'),  // C0h
    L('m'), L('l'), L('v'), L('w'), L('t'), L('q'), L('n'), L('v'),  // C8h
    L('v'), L('w'), L('w'), L('m'), L('m'), L('l'), L('l'), L('n'),  // D0h
    L('n'), L('j'), L('l'), L('0'), L('0'), L('0'), L('0'), L('0'),  // D8h
    P('a'), P('B'), P('G'), L('{'), P('S'), P('s'), P('u'), P('t'),  // E0h
    P('F'), P('O'), P('O'), P('d'), P('8'), P('f'), P('e'), P('n'),  // E8h
    P('='), L('g'), L('z'), L('y'), P('('), P(')'), P('/'), P('~'),  // F0h
    L('f'), L('~'), P('.'), P('v'), P('n'), P('2'), P('#'), P(' '),  // F8h
};
// clang-format on

}  // namespace

Fallback fallback_of(uint8_t ch) { return kFallback[ch]; }

}  // namespace pc::look
