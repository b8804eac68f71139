#pragma once
// The job report: a plain-text summary of the loaded job appended to the report file (File >
// Report > Generate, the automation method GenerateReportFile): the coordinate formats, one line
// per layer with data (element counts and size), and the D-code report (every D code in use with
// its counts and shape details, the same ordered by size, the layers of each D code, the D codes
// of each layer, and the tool table when drill tools are in use). Reads the job; writes only the
// D-code entries' usage flags (cleared, 0x20 on the D codes listed with a regular shape).
// User-interface thread only.

#include "platform/CString.h"

#include <vector>

class REPORT_FILE;
struct DIX_DESC;

// "Job: %s\nUnits = %s\n" with the job's path and the display unit, then the format lines
// (Gerber Import and Export unless drill_only; Drill Import and Export always).
void write_job_header(REPORT_FILE& report, const char* job_path, bool drill_only);
// Appends the job report to g_report_file (errors 133 and 130 when it cannot); the status line
// shows the outcome. False when the report could not be opened.
bool generate_job_report(const char* job_path);
// The D-code report into an open report; false when an undefined aperture was listed.
bool write_dcode_report(REPORT_FILE& report);
// The D-code entries whose usage flags meet the mask (0: any entry), ordered by their larger
// rotated extent, then by number.
std::vector<DIX_DESC*> dcodes_sorted_by_size(uint32_t mask);
int dcode_max_size(const DIX_DESC& entry);
// One line of the layer table for a single layer.
void write_layer_line(REPORT_FILE& report, int layer);
// The bucket count of the D-code layer map for `count` D codes.
int next_hash_size(int count);
