// The partner's request block swept over blocks one slip away from a good one
// (tests/support/ReaderMutations.h): each count and each number of the block
// made impossible, the block cut before and inside each field. The block must
// be refused, or read as exactly the request the good block holds.

#include "viewer/PartnerHandOff.h"

#include "tests/support/ReaderMutations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

void PutInt(std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, sizeof v); }
void PutDouble(std::string& b, size_t at, double v) { std::memcpy(&b[at], &v, sizeof v); }
void PutPath(std::string& b, size_t at, const std::string& path) { std::memcpy(&b[at], path.data(), path.size()); }

} // namespace

// A block of the fixed part only, with a base and a point file as the partner
// hands them over.
TEST(PartnerBlockMutations, CountsAndNumbers)
{
    std::string good(PARTNER_BLOCK_BYTES, '\0');
    PutInt(good, PB_VERSION, PARTNER_BLOCK_VERSION);
    PutInt(good, PB_READ_MAIN, 1);
    PutDouble(good, PB_WIDTH, 10.5);
    PutDouble(good, PB_TOLERANCE, 0.001);
    PutDouble(good, PB_PITCH, 5.0);
    PutDouble(good, PB_VOLUME_ZERO, 0.05);
    PutPath(good, PB_BASE, "/w/site");
    PutPath(good, PB_MAIN_INPUT, "/w/points.RND");
    const std::vector<BinaryField> fields = {
        {PB_FURTHER_COUNT, BinaryField::COUNT}, {PB_WIDTH, BinaryField::REAL},       {PB_TOLERANCE, BinaryField::REAL},
        {PB_PITCH, BinaryField::REAL},          {PB_VOLUME_ZERO, BinaryField::REAL},
    };
    const Reader read = [](const std::string& bytes) {
        stPartnerRequest r;
        const char* reason = nullptr;
        if (!ReadPartnerBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &r, &reason))
            return Refused(0);
        return Whole({static_cast<double>(r.version), static_cast<double>(r.readMain),
                      static_cast<double>(r.further.size()), r.width, r.tolerance, r.pitch, r.volumeZero,
                      static_cast<double>(r.base.size()), static_cast<double>(r.mainInput.size())});
    };
    EXPECT_EQ(BinarySweep({"partner block", good, fields, read}), "");
}
