#pragma once
// Which job-file version a job needs: a scan of the element tables for the features that older
// versions cannot hold, and the policy that picks the lowest version holding the job's data,
// asking the user, feature by feature, whether data that an allowed older version cannot hold
// may be lost.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

class LAYER_CHOOSER_BASE;
struct APERTURE;
struct REGION;

enum JOB_FEATURE : unsigned {
    JOB_HAS_POLYGONS = 0x20,
    JOB_HAS_TEXT_BLOCKS = 0x100,
    JOB_HAS_ROUTING_PATHS = 0x200,
    JOB_HAS_SCRATCH = 0x400,
    JOB_HAS_SR_BLOCKS = 0x800,
};

struct JOB_FEATURES {
    unsigned flags = 0;
    // The first group found with each feature (null when none), for the layer in the messages.
    const REGION* polygon = nullptr;
    const REGION* text_block = nullptr;
    const REGION* routing_path = nullptr;
    const REGION* scratch = nullptr;
    const REGION* sr_block = nullptr;
};

// Walks tables 0 and 1 (every layer, sublayer and group, into blocks); with `layers` only the
// layers it holds.
JOB_FEATURES scan_job_features(const LAYER_CHOOSER_BASE* layers = nullptr);

// True when an aperture of the D-code table is rotated, which only version 14 keeps. Bullets are
// left out, as the version choice has always done: a rotated bullet alone does not ask for
// version 14 (a plain "any entry with a rotation" would count it).
bool any_dcode_rotated();

// A custom aperture with a polygon-set primitive, which versions before 7 cannot hold.
bool aperture_has_polygon_primitive(const APERTURE& a);

// Layers whose data or descriptor a job file keeps: data in any table, or a descriptor that is
// not in its default state.
bool job_layer_is_considered(int layer);

// Something of the job that files below a version cannot hold, and what such a file makes of it.
struct JOB_VERSION_NEED {
    int version = 0;     // the lowest version that holds it
    CString finding;     // "Layer 3 contains polygons"
    CString consequence; // "polygons will not be saved"
    const char* hint = nullptr;
    // The question of the version choice: the finding, the version, the consequence and the
    // hint, without the closing ".\nContinue?".
    CString question() const;
};

// Everything of the job (the chosen layers, written with these save options) that needs a
// version above 4, or above 2 or 3 for nets and step-and-repeat blocks; the highest version
// first, in the order the version choice asks about them.
std::vector<JOB_VERSION_NEED> job_version_needs(uint8_t options, const LAYER_CHOOSER_BASE& layers);
// The needs that a file of `version` cannot hold; empty when it holds the whole job.
std::vector<JOB_VERSION_NEED> job_version_losses(int version, uint8_t options,
                                                 const LAYER_CHOOSER_BASE& layers);

// An item of the chosen layers carries a net.
bool job_has_nets(const LAYER_CHOOSER_BASE& layers);

// The lowest version (1..14) that holds the job, capped by `highest`; -1 when the user declined
// a loss. Questions go through the Yes/No prompt ending in ".\nContinue?". Without options and
// layers: the whole job with nets and step-and-repeat blocks.
int choose_job_version(int highest);
int choose_job_version(int highest, uint8_t options, const LAYER_CHOOSER_BASE& layers);

// Before a save at a version the caller named (not chosen): when that version cannot hold
// everything, the losses are named. In a window the user is asked (Yes: save at the lowest
// version that holds everything, No: save at the named version with the losses, Cancel);
// quietly (scripts, batch runs) the save goes on at the named version and error 176 names the
// losses on the status line and in the last error. Returns the version to write, or -1 when the
// user cancelled.
int confirm_job_version(int version, uint8_t options, const LAYER_CHOOSER_BASE& layers);
