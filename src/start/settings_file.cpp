// Placeholder definitions until this module is written.
#include "start/settings_file.h"

char settings_path[79]{};
void build_settings_path() {}
void load_settings() {}
void save_settings() {}
void show_settings_path_message() {}
