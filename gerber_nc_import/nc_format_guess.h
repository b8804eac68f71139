#pragma once
// Recognising the number format of an Excellon drill or rout program that does not state it:
// which zeros its coordinates omit, its units and its integer and decimal digits, told from the
// program text itself. The reader (NCImport.h) asks for it before an Excellon program whose
// options' format is not kept and which does not say which zeros it omits, applies it, and lets
// the file's own statements take effect where they stand, as always.
//
// The evidence: a coordinate written with a leading "0" keeps its leading zeros, one ending in
// "0" keeps its trailing zeros, both in coordinates of one length mean all digits are written;
// decimal points make the format irrelevant. Units come from the file's statements, else from
// its tool sizes (inch sizes lie below 0.15, millimetre sizes above 0.3). Digits follow the usual
// formats (inch 2.4, millimetres 3.3) unless the coordinates are longer, or would place the holes
// beyond any board. Whatever the evidence cannot settle is named in `doubt`.
//
// Pure functions of their arguments; any thread.

#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "platform/CString.h"

#include <string>

struct NcFormatGuess {
    // What the file states itself, anywhere in the program (statements, format comments).
    bool units_stated = false;
    bool zeros_stated = false;
    bool digits_stated = false;

    // The format: the file's stated parts, the recognised rest.
    bool metric = false;
    int zero_mode = 0; // 0 trailing zeros omitted, 1 leading omitted, 2 all digits, 3 decimal point
    int integer_digits = 2;
    int decimal_digits = 4;

    int coordinates = 0; // coordinate fields looked at (X and Y of the program body)
    // Empty when the evidence settles the format; else what it could not tell, as a clause
    // ("its units cannot be told from its tool sizes"), several joined by " and ".
    CString doubt;
    bool certain() const { return doubt.IsEmpty(); }
};

// Looks at the whole text (any bytes). `fallback` gives what nothing in the file decides: its
// units and zero handling when the evidence is missing or even.
NcFormatGuess guess_nc_number_format(const std::string& text, const NC_IMPORT_OPTIONS& fallback);

// Puts the guess into `options` for a file that does not say which zeros it omits: the zero
// handling, the units (the first the file states, from the start of the file, so that tool sizes
// written before the statement are read in them too) and the digits when the file states none.
void apply_nc_format_guess(const NcFormatGuess& guess, NC_IMPORT_OPTIONS& options);

// "inch 2.4, leading zeros omitted", "mm 3.3, all digits written", "inch, decimal point".
CString describe_nc_format_guess(const NcFormatGuess& guess);
