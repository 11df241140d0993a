#include "platform/terminal.h"
namespace pc::terminal { bool install() { return false; } }
