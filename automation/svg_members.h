#pragma once
// The automation member SaveToSVG (path, layer by layer, on a white background): print_to_svg on
// the path taken relative to CurrentDirectory. User-interface thread only.

void install_svg_automation_members();
