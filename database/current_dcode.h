#pragma once
// Giving the current D code (g_active_dcode) an aperture, as readers and the aperture commands
// do when a file or the user defines the D code that is being drawn with.

#include "database/APERTURE.h"

struct DIX_DESC;

// Gives an entry its aperture (DIX_DESC::set_aperture, which leaves an equal aperture as it is)
// and notes the use: the view is to be redrawn when elements use the D code. The one way an
// aperture chosen outside an import reaches the table.
void store_dcode_aperture(DIX_DESC& entry, const APERTURE& aperture);

// Finds or creates the entry of the current D-code number; the aperture is normalised (equal-sided
// rectangle -> square, equal-sided obround -> circle) and checked, with errors reported (39 or
// 69). Outside import the aperture is stored in that entry. During an import the importer's
// queue for the current D code is drawn first and then, unless the aperture is undefined, the
// D code is the one find_or_make_dcode gives in match_mode from the current number on (error 94
// when there is none); the current D code keeps its number and takes that slot. False on any
// failure, with the current D code unchanged.
bool set_current_dcode_aperture(const APERTURE& aperture, bool during_import, int match_mode);

// How a file being imported defines its D codes: with auto_transcode (the import option), a
// D code whose number the job uses with another aperture is mapped to another D code; without
// it, such a definition asks first. Apertures are the same within tolerance_percent.
struct IMPORT_DCODE_DEFINITION {
    bool auto_transcode = true;
    double tolerance_percent = 0.05;
};

// The definition of the current D-code number (the file's number) by a file being imported,
// normalised and checked as above, after the importer's queue was drawn. The job's D code of
// that number is kept when its aperture is the same; it takes the aperture when it is new,
// undefined, or used by no element and no other D code of the file. Otherwise, with
// auto_transcode, the file's number is mapped to the first D code (in number order) with the
// same aperture, else to a new D code at the first free number from 100 (error 7 when the table
// is full); without it, redefine_dcode asks warning 12 "D%d is used and will be changed", whose
// No refuses the definition and keeps the job's aperture. The chosen slot becomes
// g_active_dcode.slot and the file's number is assigned to it in g_dcode_transcoder (which
// reports a changed number). False on any failure or refusal, with the current D code unchanged.
bool set_current_dcode_aperture(const APERTURE& aperture, const IMPORT_DCODE_DEFINITION& import);
