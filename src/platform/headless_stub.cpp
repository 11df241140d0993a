#include "platform/headless.h"
namespace pc::headless { void install(const Config&, int) {} }
