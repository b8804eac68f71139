#pragma once
// The automation members of the global draw-to-flash conversion: ConvertDrawnPads (guided by a
// layer) and ConvertStandaloneDrawnPads. Sizes are in the automation user unit; every argument
// is checked first (error 136, and error 18 for a bad D-code number) and a refused call answers
// -1 without changing anything. The settings are not touched.
// Also the members of the conversion by example: DrawnPads (Single Shape, Autorecord, or a
// subfigure run of the current D code), AddToDrawnPadsLibrary (library texts must be "?",
// "D<n>" or plain shape-file names, else error 136), DrawnPadsFromLibrary, and the setups
// DrawnPadsSetupOldShapes, DrawnPadsSetupOptions and DrawnPadsSetupDCode.

void install_draw_to_flash_members();
