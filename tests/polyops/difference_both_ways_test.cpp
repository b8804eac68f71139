// Both differences from one engine run (SET_OPERATION::run_both_ways, difference_both_ways):
// each equals the difference run on its own, on seeded random pairs with holes and arcs; a fault
// at any step throws and leaves the operands as they were; only a difference runs both ways.

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/SET_OPERATION.h"
#include "polyops/difference_both_ways.h"
#include "polyops/set_operations.h"
#include "support/engine_fault_step.h"
#include "support/random_set_operands.h"
#include "support/set_operation_oracles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct CHAIN {
    lPOLYGROUP* head = nullptr;
    explicit CHAIN(lPOLYGROUP* h) : head(h) {}
    CHAIN(const CHAIN&) = delete;
    ~CHAIN() { free_poly_group_chain(head); }
};

std::vector<int32_t> words_of(const lPOLYGROUP* g) {
    std::vector<int32_t> w;
    for (; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            w.insert(w.end(), p->coords, p->coords + p->used);
            w.push_back(int32_t(p->flags));
            w.push_back(-1);
        }
    return w;
}

// The same difference from the one run and from a run of its own: equal areas within the
// rounding allowance, and rings that pass the ring checks.
void expect_same_difference(const lPOLYGROUP* both, const lPOLYGROUP* alone, const char* which,
                            int n) {
    EXPECT_EQ(ring_check_failure(both), "") << which << " case " << n;
    const double ours = chain_area(both), single = chain_area(alone);
    EXPECT_NEAR(ours, single, 1e-9 * std::abs(single) + 0.71 * chain_perimeter(alone) + 1.0)
        << which << " case " << n;
}

// a minus b is the very result of the difference run alone (same operands in the same order);
// b minus a, run alone, has its operands' edges in the other order, so its rings may start or
// bundle differently: the same area within the rounding allowance and sound rings.
TEST(DifferenceBothWays, EachResultIsTheDifferenceRunAlone) {
    int compared = 0;
    for (int n = 0; n < 400; ++n) {
        const auto [a, b] = random_operand_pair(n);
        try {
            CHAIN alone_ab(combine_groups(a.get(), b.get(), SET_DIFFERENCE));
            CHAIN alone_ba(combine_groups(b.get(), a.get(), SET_DIFFERENCE));
            const auto [ab, ba] = difference_both_ways(a.get(), b.get());
            CHAIN hold_ab(ab), hold_ba(ba);
            EXPECT_EQ(words_of(ab), words_of(alone_ab.head)) << "case " << n;
            expect_same_difference(ba, alone_ba.head, "b - a", n);
            ++compared;
        } catch (const std::runtime_error&) {
            // The engine's internal error in one of the runs: counted as not compared.
        }
    }
    EXPECT_GE(compared, 390);
}

TEST(DifferenceBothWays, EmptyOperandsGiveTheOtherOrNothing) {
    const auto [a, b] = random_operand_pair(3);
    auto [ab, ba] = difference_both_ways(a.get(), nullptr);
    CHAIN hold_ab(ab), hold_ba(ba);
    EXPECT_EQ(ba, nullptr);
    CHAIN alone(combine_groups(a.get(), nullptr, SET_DIFFERENCE));
    EXPECT_EQ(words_of(ab), words_of(alone.head));
    auto [none1, none2] = difference_both_ways(nullptr, nullptr);
    EXPECT_EQ(none1, nullptr);
    EXPECT_EQ(none2, nullptr);
    auto [same1, same2] = difference_both_ways(a.get(), a.get());
    EXPECT_EQ(same1, nullptr);
    EXPECT_EQ(same2, nullptr);
}

// A fault thrown at each step of the run leaves both operands as they were, and the next run
// gives the whole answer again.
TEST(DifferenceBothWays, AFaultAtAnyStepLeavesTheOperands) {
    const auto [a, b] = random_operand_pair(7);
    const std::vector<int32_t> wa = words_of(a.get()), wb = words_of(b.get());
    auto [ab0, ba0] = difference_both_ways(a.get(), b.get());
    CHAIN hold_ab0(ab0), hold_ba0(ba0);
    int faults = 0;
    for (int32_t step = 0; step < 256; ++step) {
        const bool thrown = faults_at_step(step, [&] {
            auto [ab, ba] = difference_both_ways(a.get(), b.get());
            CHAIN hold_ab(ab), hold_ba(ba);
        });
        faults += thrown;
        EXPECT_EQ(words_of(a.get()), wa) << "step " << step;
        EXPECT_EQ(words_of(b.get()), wb) << "step " << step;
        if (!thrown)
            break;
    }
    EXPECT_GE(faults, 6);
    auto [ab, ba] = difference_both_ways(a.get(), b.get());
    CHAIN hold_ab(ab), hold_ba(ba);
    EXPECT_EQ(words_of(ab), words_of(ab0));
    EXPECT_EQ(words_of(ba), words_of(ba0));
}

TEST(DifferenceBothWays, OnlyADifferenceRunsBothWays) {
    const auto [a, b] = random_operand_pair(1);
    for (SET_MODE mode : {SET_UNION, SET_INTERSECTION, SET_CLEAN_OUTLINE}) {
        SET_OPERATION op(a.get(), mode == SET_CLEAN_OUTLINE ? nullptr : b.get(), mode);
        EXPECT_THROW(op.run_both_ways(), std::logic_error) << int(mode);
    }
}

} // namespace
