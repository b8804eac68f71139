#pragma once
// The automation members of the DFM checks: DFM_WidthViolations (315), DFM_SpacingViolations
// (316), DFM_FindMinimumSpacing (313), DFM_FindMinimumWidth (314), DFM_Drill (368) and
// RestoreParametersFromFile (408). Each check member clears the last error code and the result
// count, checks its arguments (error 136, then nothing runs), runs the check over the layer list
// ("All" or numbers and ranges), writes the scripted result file when a path is given and leaves
// the number of markers found as LastItemCount. Joined by install_core_automation_members;
// user-interface thread only.

class CScriptServer;

void install_dfm_automation_members();

// The members as plain functions (the transport calls them through their handlers).
void dfm_width_violations(CScriptServer& server, const char* layers, long flags, double feature,
                          double sliver, long method, const char* report);
void dfm_spacing_violations(CScriptServer& server, const char* layers, long flags, double spacing,
                            double open_trap, double closed_trap, double swell, double ratio,
                            const char* report);
void dfm_find_minimum(CScriptServer& server, const char* layers, long flags, int mode,
                      const char* report);
void dfm_drill(CScriptServer& server, const char* layers, long options, long rules,
               const double sizes[6], const char* report);
