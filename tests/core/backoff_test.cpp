/*
 * Checks Backoff. Next returns a wait that starts at the first wait and doubles on each call up to
 * the longest, and Reset starts the doubling over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "timebase/backoff.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Backoff, DoublesFromTheFirstWaitUpToTheLongest)
{
    struct Case {
        seconds first, longest;
        std::vector<long> waits;  // seconds, in order
    };
    // Starting at 5 s with 12 s the longest gives 5, then 10, then 20 cut to 12, and 12 after
    // that.
    for (const Case& c : {Case{seconds{1}, seconds{300}, {1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300}},
                          Case{seconds{1}, seconds{10}, {1, 2, 4, 8, 10, 10}}, Case{seconds{1}, seconds{1}, {1, 1, 1}},
                          Case{seconds{1}, seconds{0}, {1, 1}},  // a ceiling below the first wait is the first wait
                          Case{seconds{5}, seconds{12}, {5, 10, 12, 12}}}) {
        Backoff backoff(c.first, c.longest);
        std::vector<long> waits;
        for (std::size_t i = 0; i < c.waits.size(); ++i)
            waits.push_back(static_cast<long>(std::chrono::duration_cast<seconds>(backoff.Next()).count()));
        EXPECT_EQ(waits, c.waits) << c.first.count() << " up to " << c.longest.count();
    }
}

TEST(Backoff, ASuccessStartsAfresh)
{
    // Milliseconds work as seconds do: three calls give 1000, 2000 and 4000 ms.
    Backoff backoff(milliseconds{1000}, milliseconds{300000});
    backoff.Next();
    backoff.Next();
    EXPECT_EQ(backoff.Next(), milliseconds{4000});
    backoff.Reset();
    EXPECT_EQ(backoff.Next(), milliseconds{1000});
    EXPECT_EQ(backoff.Next(), milliseconds{2000});
}

}  // namespace
}  // namespace orva::test
