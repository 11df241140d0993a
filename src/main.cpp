// quillmate: the terminal front end, then the program's own start-up.
#include "platform/terminal.h"
#include "start/main_loop.h"

int main() {
  if (!pc::terminal::install()) return 1;
  startup();
}
