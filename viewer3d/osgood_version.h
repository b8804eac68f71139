#pragma once
// The viewer's version. The main program reads it from the executable file without running it
// (`file_version`): the bytes of k_osgood_version_info, "KRV-VERSION-INFO" and a line end
// followed by "Key=Value" lines, stand in for a version resource.

inline constexpr const char k_osgood_version[] = "4.0.0";
inline constexpr const char k_osgood_name[] = "Osgood";

// Kept in the executable (referenced from main).
extern const char k_osgood_version_info[];
