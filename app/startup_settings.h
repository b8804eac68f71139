#pragma once
// The settings-file fields of start-up and idle time that the application shell owns: how often
// the automatic update check runs and whether job files are kept associated with this program.
// Both persist in the settings file with every other option.

#include "foundation/APP_SETTINGS.h"

namespace startup_field {
// 0 Monthly (every 30 days), 1 Weekly (every 7 days), 2 Never.
inline constexpr Setting<uint8_t> update_reminder{4032};
// Setup > Advanced > Register for .bin files: 1 keeps the association repaired at every start.
inline constexpr Setting<uint8_t> register_bin_files{4033};
} // namespace startup_field
