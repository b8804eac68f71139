#pragma once
// The labels of placed components (designator, first and last pin) drawn with the stroke-text
// engine: font "ODB Standard" when its font file is there, else "Roman (Hershey)", centred in
// the box they label; turned and mirrored with the component only while the settings byte
// labels_follow_placement is set (Show Text Horizontally unchecked).

// Makes this the label maker of every component (KRV::g_component_label_maker).
void install_component_label_maker();
