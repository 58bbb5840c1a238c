/*
 * Checks that marks for a sit-and-go desk and a tournament event with the same number stay apart,
 * and that a key never set reads as false.
 */
#include "cache/MatchResultMarks.h"

#include <gtest/gtest.h>

namespace {

using rarov::MatchResultMarks;

TEST(MatchResultMarksTest, ASitAndGoDeskAndATournamentEventWithTheSameNumberAreTwoMarks) {
    MatchResultMarks marks;
    EXPECT_FALSE(marks.getMatchResultAlreadyShow(MatchResultMarks::sngKey(5)));

    marks.setMatchResultAlreadyShow(MatchResultMarks::sngKey(5), true);
    EXPECT_TRUE(marks.getMatchResultAlreadyShow(MatchResultMarks::sngKey(5)));
    EXPECT_FALSE(marks.getMatchResultAlreadyShow(MatchResultMarks::mttKey(5)));
    EXPECT_FALSE(marks.getMatchResultAlreadyShow(MatchResultMarks::sngKey(6)));

    marks.setMatchResultAlreadyShow(MatchResultMarks::mttKey(5), true);
    // Clearing one kind while the other is set shows that the reset reaches a single key.
    marks.setMatchResultAlreadyShow(MatchResultMarks::sngKey(5), false);
    EXPECT_FALSE(marks.getMatchResultAlreadyShow(MatchResultMarks::sngKey(5)));
    EXPECT_TRUE(marks.getMatchResultAlreadyShow(MatchResultMarks::mttKey(5)));
}

}  // namespace
