// The text file viewer: the View pull-down and paging through one file in a
// sliding window.
#pragma once

void view_menu();
void view_file(const char* name);
