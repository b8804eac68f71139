#pragma once
// The job's plotter resolution (`g_job_setup.plotter_resolution`, saved with the job): one byte
// for the Setup menu, the MDA writer and the MDA reader alike. It holds the character '1' plus
// the index of the menu item (0 Don't Care, 1 1000 dpi, 2 2000 dpi, 3 4000 dpi, 4 8000 dpi,
// 5 2500 dpi, 6 5000 dpi, 7 10000 dpi, 8 20000 dpi), or 0 when the job never chose one. Jobs
// saved by earlier versions after reading an MDA file may hold the bare index (2, 3 or 4): it is
// read as that index. Plain functions of the value; no state.

#include <cstdint>

// The menu index of a stored value (0 Don't Care for 0 and anything unknown).
int plotter_resolution_index_of(uint8_t stored);
// The stored value of a menu index 0..8.
uint8_t plotter_resolution_byte(int index);
// The MDA "ADRS" word of a stored value: eighth steps for 8000 dpi, quarter steps for 4000 dpi,
// half steps for any other resolution; null when the job does not care.
const char* mda_addressing_word(uint8_t stored);
// The stored value an MDA "ADRS" value asks for by its first letter ('E' eighth: 8000 dpi, 'Q'
// quarter: 4000 dpi, 'H' half: 2000 dpi, any case); 0 for any other letter.
uint8_t plotter_resolution_from_mda(char first);
