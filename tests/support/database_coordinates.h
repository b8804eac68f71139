#pragma once
// Every coordinate of the job's pads, traces and arc ends over both element tables, layers
// ascending, in list order: for comparing a job before and after a conversion.

#include <cstdint>
#include <vector>

std::vector<int64_t> job_coordinates();
