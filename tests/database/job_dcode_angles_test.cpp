// The D-code angle block of a job file: a version-14 job saved by the program with an angle
// block put in front of its D-code record, listing the D codes out of order. Every D code gets
// its own angle; D codes the block does not name stay unrotated.
// QUILLON_JOB_SEED_DIR collects the image for the job-file fuzzing corpus.
#include "camcommon/DCodeAngle.pb.h"
#include "database/DCODE_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/job_file.h"
#include "database/job_file_format.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class JobDcodeAngles : public UndoTestEnv {
protected:
    static APERTURE rectangle(int32_t x, int32_t y, double rotation) {
        APERTURE a;
        a.reset(k_shape_rectangle);
        a.x = x;
        a.y = y;
        a.rotation = rotation;
        return a;
    }
};

// The image with an angle record (tag 33) inserted just before the D-code record, which
// follows the tool diameters (tag 27, 1024 bytes).
std::vector<uint8_t> with_angle_block(std::vector<uint8_t> image, const std::string& block) {
    for (size_t i = 0; i + 5 + 1024 < image.size(); ++i) {
        if (image[i] != k_tag_tool_diameters || image[i + 1] != 0x00 || image[i + 2] != 0x04 ||
            image[i + 3] != 0x00 || image[i + 4] != 0x00 || image[i + 5 + 1024] != k_tag_dcodes)
            continue;
        std::vector<uint8_t> record{static_cast<uint8_t>(k_tag_dcode_angles)};
        const uint32_t n = static_cast<uint32_t>(block.size());
        for (int b = 0; b < 4; ++b)
            record.push_back(static_cast<uint8_t>(n >> (8 * b)));
        record.insert(record.end(), block.begin(), block.end());
        image.insert(image.begin() + static_cast<long>(i + 5 + 1024), record.begin(), record.end());
        return image;
    }
    ADD_FAILURE() << "no D-code record after the tool diameters";
    return image;
}

TEST_F(JobDcodeAngles, BlockOutOfOrderGivesEveryDcodeItsAngle) {
    ASSERT_TRUE(redefine_dcode(10, rectangle(2000, 1000, 0)));
    ASSERT_TRUE(redefine_dcode(11, rectangle(2000, 1000, 0)));
    ASSERT_TRUE(redefine_dcode(12, rectangle(2000, 1000, 0)));
    ASSERT_TRUE(redefine_dcode(13, rectangle(2000, 1000, 0)));
    pad(0, 1, 1, slot(10), 0, 0);
    std::vector<uint8_t> image;
    ASSERT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));

    KRVProto::DCodeAngles angles;
    for (auto [dcode, angle] : {std::pair{12, 60.0}, {10, 20.0}, {11, 30.0}}) {
        KRVProto::Angle* a = angles.add_angles();
        a->set_dcodenumber(dcode);
        a->set_angle(angle);
    }
    std::string block;
    ASSERT_TRUE(angles.SerializeToString(&block));
    const std::vector<uint8_t> job = with_angle_block(image, block);
    if (const char* seeds = std::getenv("QUILLON_JOB_SEED_DIR")) {
        std::ofstream out(std::filesystem::path(seeds) / "dcode_angles_v14.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(job.data()), static_cast<long>(job.size()));
    }
    ASSERT_TRUE(open_job_image(job, "angles.job"));
    EXPECT_DOUBLE_EQ(find_dcode(10)->aperture.rotation, 20.0);
    EXPECT_DOUBLE_EQ(find_dcode(11)->aperture.rotation, 30.0);
    EXPECT_DOUBLE_EQ(find_dcode(12)->aperture.rotation, 60.0);
    EXPECT_DOUBLE_EQ(find_dcode(13)->aperture.rotation, 0.0); // not in the block
}

TEST_F(JobDcodeAngles, DamagedBlockEndsTheReading) {
    std::vector<uint8_t> image;
    pad(0, 1, 1, slot(10), 0, 0);
    ASSERT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));
    const std::vector<uint8_t> job = with_angle_block(image, std::string("\x0A\x05\x08", 3));
    EXPECT_FALSE(open_job_image(job, "damaged.job"));
}

} // namespace
