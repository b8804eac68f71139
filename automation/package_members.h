#pragma once
// The automation members of the package store: ImportPackages (386, false when the file could
// not be read), ExportPackagesKorvath (387), ExportPackagesODB (388), CreatePackageFromCAMData
// (385), CreateCAMDataForPackage (391) and SelectPin (394), each run under run_guarded and
// answering false when anything was thrown. Paths are taken against CurrentDirectory. Joined by
// install_core_automation_members; user-interface thread only.

void install_package_automation_members();
