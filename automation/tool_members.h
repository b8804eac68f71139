#pragma once
// The automation members of the NC tool table: ToolShape (the diameter in the display unit and
// the hole-type word, "<diameter>, <type>"), ToolCount (the holes and routing paths of a tool)
// and the renumberings ToolNumbersTranscodeAscending and ToolNumbersTranscode. A tool number
// outside 1..255 is error 157 and answers "?" or -1; an order outside 0..3 is error 136 and -1.
// User-interface thread only.

void install_tool_automation_members();
