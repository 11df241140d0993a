// The settings file: where it lives (QUILDATA), loading it over the defaults,
// and writing the record back at exit.
#pragma once
#include "state/program_state.h"
#include "state/settings_record.h"

void build_settings_path();
void load_settings();
void save_settings();
void show_settings_path_message();
