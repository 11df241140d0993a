// The floor of a file lister's start, for the start benchmarks: the work no
// program can skip before its first screen of a directory. It reads the names
// of the current directory, sorts them by byte order, and draws one full
// ncurses screen of them (80 x 25 on a coloured background, the first 114
// names in six columns of nineteen, cut to 12 characters), then waits for a
// key. It looks at no file and reads no settings. The bench builds it with the
// same ncurses and runtime linking as quillmate, so the two differ in their
// work only. Row 24 ends with "names on screen" once the screen is drawn.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <dirent.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

int main() {
  setlocale(LC_ALL, "");
  std::vector<char> bytes;
  std::vector<size_t> at;
  DIR* d = opendir(".");
  if (d == nullptr) return 1;
  while (dirent* e = readdir(d)) {
    const size_t n = std::strlen(e->d_name);
    at.push_back(bytes.size());
    bytes.insert(bytes.end(), e->d_name, e->d_name + n + 1);
  }
  closedir(d);
  std::vector<std::string_view> names;
  names.reserve(at.size());
  for (size_t a : at) names.emplace_back(bytes.data() + a);
  std::sort(names.begin(), names.end());

  initscr();
  raw();
  noecho();
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    bkgd(COLOR_PAIR(1));
  }
  erase();
  const size_t shown = std::min<size_t>(names.size(), 114);
  for (size_t k = 0; k < shown; ++k) {
    const std::string_view n = names[k];
    mvaddnstr(int(5 + k % 19), int(1 + 13 * (k / 19)), n.data(),
              int(std::min<size_t>(n.size(), 12)));
  }
  char status[64];
  std::snprintf(status, sizeof status, "%zu of %zu names on screen", shown, names.size());
  mvaddstr(24, 0, status);
  refresh();
  getch();
  endwin();
  return 0;
}
