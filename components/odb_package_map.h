#pragma once
// The package file beside an ODB++ component file: its packages merged into the job's store
// (g_packages, by name) and the file's package numbers mapped to the job's package indexes, so
// that the component records, which name packages by their number in that file, find them.
// User-interface thread only.

#include <cstdint>
#include <map>

namespace KRV {

// Reads the ODB++ EDA package text at `path` whole, then merges it: the file's n-th package
// (from 0) becomes `package_map[n]`, the index of the job's package of its name (added when
// the job had none). Returns the number of packages new to the job. A file that cannot be read
// throws std::runtime_error with the reader's reason; the store and the map are then unchanged.
int import_odb_package_map(const char* path, std::map<int, uint32_t>& package_map);

} // namespace KRV
