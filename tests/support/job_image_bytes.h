#pragma once
// The whole job as the job file writes it (version 14, every layer): tests compare these bytes
// before and after an operation and its Undo.

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/job_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> job_image_bytes() {
    std::vector<uint8_t> image;
    EXPECT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));
    return image;
}

// The set of layer 1 alone.
inline LAYER_CHOOSER_BASE layer_one_set() {
    LAYER_CHOOSER_BASE set;
    set.set(1, true);
    return set;
}
