#pragma once
// Reading the settings file when the program starts: APP_SETTINGS::persist(1) (the file, then the
// load hooks that the owners of the live values registered), bracketed by what the load owes the
// rest of the program. The grid spacing starts at 10 times the database resolution read from the
// file (1 mil in either unit system); a spacing the file keeps replaces it. The current coordinate
// transform is the same after the load as before it, whatever a load hook installed.
// User-interface thread only; a file that cannot be read leaves every default in force.

void load_settings_at_start(const char* name);
