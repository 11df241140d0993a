// The fixed texts of the help screens, in code page 437.
#include "help/help_texts.h"

namespace {

// Holds the help wording as constant tables that the drawing code walks row by row. Each line
// carries its absolute screen row, so gaps between row numbers become blank lines. The key screens
// point at their line tables and give the count separately, while the main help screen has a table
// of its own with labels, leaders and explanations. Text must fit the windows, whose sizes are
// fixed in the drawing code.
const HelpLine kAltLines[] = {
    {12, "[Alt-A]    This Alt-Key Screen"},
    {13, "[Alt-B]    Toggle Ibm/User defined Box Graphics"},
    {14, "[Alt-C]    Change Colors "},
    {15, "[Alt-D]    Delete File under cursor"},
    {16, "[Alt-F]    Toggle Cursor Flash \x0F"},
    {17, "[Alt-I]    Toggle on/off Information Display."},
    {18, "[Alt-M]    Toggle auto Mark advance  \x11"},
    {19, "[Alt-P]    Preview # of pages printed in each P_mode"},
    {20, "[Alt-R]    Rename file under cursor"},
    {21, "[Alt-S]    Toggle Sound   \x0E"},
};

const HelpLine kCtrlLines[] = {
    {12, "[Ctrl-A]   This Ctrl-Key Screen"},
    {13, "[Ctrl-B]   Toggle Mouse Left/Right buttons"},
    {15, "[Ctrl-F]   Toggle Filter on/off for removing"},
    {16, "           characters < 32  Except Tabs Lf CR.   \x15"},
    {18, "[Ctrl-P]   Print file from page n to page n"},
    {19, "[Ctrl-R]   Refresh screen"},
    {20, "[Ctrl-S]   Set Mouse Scroll Speed (view)"},
    {21, "[Ctrl-N]   Toggle Print line numbers"},
    {22, "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None"},
};

// Rows 11 to 22 lie inside the frame, so this table already reaches the last usable row.
const HelpLine kMouseLines[] = {
    {12, "[Ctrl-B]   Reverse Left/Right mouse buttons"},
    {13, "[Ctrl-S]   Set Mouse Scroll Speed (view)"},
    {15, "In File display move the mouse pointer to the selected file."},
    {16, "Pressing the LEFT button will select the file. Pressing the "},
    {17, "LEFT button again will View it. If it's a Dir you can go to"},
    {18, "that path. The RIGHT button will Mark the files."},
    {19, "Choose options on the bottom or top menu bar by pointing the"},
    {20, "mouse and clicking the left button. Inside a menu the LEFT button"},
    {21, "selects and the RIGHT Escapes."},
    {22, "If you reverse the buttons then reverse Left/Right above."},
};

}  // namespace

// The count is written by hand and must equal the number of table entries: a larger one reads past
// the array, a smaller one drops the last lines.
const KeyScreenText kAltKeyScreen = {"ALT-KEYS", "", kAltLines, 10};
const KeyScreenText kCtrlKeyScreen = {"CTRL-KEYS", "", kCtrlLines, 9};
// \377 is a blank in code page 437. In octal it ends after three digits, whereas a hex escape
// would take the F and 10 that follow as further digits.
const KeyScreenText kMouseScreen = {"MOUSE-KEYS", "\377F10=This\377screen\377", kMouseLines, 10};

// Four lines from row 1 fill rows 1 to 4, right above the key list at row 5. The first line's 58
// characters run from column 2 to 59, the last column before the highlighted strip.
const char kHelpIntro[] =
    "Use the cursor keys to move to the file you want to print.\r"
    "[Home] = top-left       [End] = bottom-right\r"
    "The space bar will mark or unmark the files.\r"
    "Copy/Move to SUB means \\SUB, from the root: \\TMP\\SUB, D:\\";

// Label length, leader count and one arrow add up to 10, which joins the label at column 2 to the
// explanation at column 12: "[ H]" is 4 + 5 + 1, "[Page Dn]" 9 + 0 + 1.
const HelpKeyRow kHelpKeyRows[19] = {
    {5, "[ H]", 5, " Help menu"},
    {6, "[ S]", 5, " Settings"},
    {7, "[Ctrl-A]", 1, " Shows Ctrl-keys functions"},
    {8, "[Alt-A]", 2, " Shows Alt-keys  functions"},
    {9, "[TAB]", 4, " Mark All Toggle"},
    {10, "[Page Dn]", 0, " Display more Files if any."},
    {11, "[ 0]", 5, " Put you in Print\xFAMode0  normal"},
    {12, "[ 1]", 5, " Put you in Print\xFAMode1"},
    {13, "[ 2]", 5, " Print\xFAMode2  skips extra blank lines past 1"},
    {14, "[ 3]", 5, " Print\xFAMode3  skips most blank lines"},
    {15, "[Alt-B]", 2, " Toggle Ibm/User defined Box Graphics"},
    {16, "[Alt-C]", 2, " Change Colors"},
    {17, "[Alt-D]", 2, " Delete File under cursor"},
    {18, "[Alt-F]", 2, " Toggle Cursor Blink"},
    {19, "[Alt-I]", 2, " Toggle on/off the Information Display."},
    {20, "[Alt-P]", 2, " Preview # of pages printed for each P_mode"},
    {21, "[Alt-R]", 2, " Rename"},
    {22, "[Alt-S]", 2, " Toggle Sound"},
    {23, "[Esc]", 4, " Quit."},
};
