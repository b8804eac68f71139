#pragma once
// The automation members of the package store: ImportPackages (386), ExportPackagesKorvath
// (387) and ExportPackagesODB (388), each run under run_guarded and answering false when
// anything was thrown. Paths are taken against CurrentDirectory. Joined by
// install_core_automation_members; user-interface thread only.

void install_package_automation_members();
