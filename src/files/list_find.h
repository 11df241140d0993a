// Finding a name in the file list (the / key).
#pragma once

// Asks for a text on the status line and moves the cursor to the next entry
// whose name, as shown or as the host spells it, holds it (smart case), going
// round from the list's start; another page is shown as PgDn shows one, after
// asking when the page has marks. A miss beeps and nothing moves.
void FindInList();
