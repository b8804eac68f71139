#pragma once
// Where an ODB++ job lies in a folder tree: the ODB++ import finds its job in an unpacked
// archive by it, and the folder and archive imports tell a job from a folder of no Gerber or
// NC files by it.

#include <filesystem>

// The folder of the ODB++ job inside an unpacked tree: the folder itself when it holds
// "matrix/matrix", else the single subfolder below it that does (searched two levels deep);
// empty when there is none. Symbolic links are not followed.
std::filesystem::path find_odb_job_root(const std::filesystem::path& folder);
