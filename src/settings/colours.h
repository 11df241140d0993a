// The colour screen and the user-defined box character editor.
#pragma once

void ColourScreen();
void EditBoxChars();
