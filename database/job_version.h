#pragma once
// Which job-file version a job needs: a scan of the element tables for the features that older
// versions cannot hold, and the policy that picks the lowest version holding the job's data,
// asking the user, feature by feature, whether data that an allowed older version cannot hold
// may be lost.

struct REGION;

enum JOB_FEATURE : unsigned {
    JOB_HAS_POLYGONS = 0x20,
    JOB_HAS_TEXT_BLOCKS = 0x100,
    JOB_HAS_ROUTING_PATHS = 0x200,
    JOB_HAS_SCRATCH = 0x400,
};

struct JOB_FEATURES {
    unsigned flags = 0;
    // The first group found with each feature (null when none), for the layer in the messages.
    const REGION* polygon = nullptr;
    const REGION* text_block = nullptr;
    const REGION* routing_path = nullptr;
    const REGION* scratch = nullptr;
};

// Walks tables 0 and 1 (every layer, sublayer and group, into blocks).
JOB_FEATURES scan_job_features();

// True when an aperture of the D-code table is rotated, which only version 14 keeps. Bullets are
// left out, as the version choice has always done: a rotated bullet alone does not ask for
// version 14 (a plain "any entry with a rotation" would count it).
bool any_dcode_rotated();

// Layers whose data or descriptor a job file keeps: data in any table, or a descriptor that is
// not in its default state.
bool job_layer_is_considered(int layer);

// The lowest version (1..14) that holds the job, capped by `highest`; -1 when the user declined
// a loss. Questions go through the Yes/No prompt ending in ".\nContinue?".
int choose_job_version(int highest);
