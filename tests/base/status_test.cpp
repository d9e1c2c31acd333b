/*
 * Exercises Status, a success-or-failure value that carries a reason and an optional subject, and
 * Result<T>, which holds either a T or such a failure. Describe builds the user message by joining
 * the subject, an optional consequence and the reason with ": ". About adds a subject afterwards,
 * but only to a failure.
 */
#include "base/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace orva {
namespace {

TEST(Status, DefaultIsOkAndAFailureIsNot)
{
    EXPECT_TRUE(Status().ok());
    const Status failure = Status::Failure("not a regular file", "/tmp/x");
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(failure.reason(), "not a regular file");
    EXPECT_EQ(failure.subject(), "/tmp/x");
    // An empty reason must not make a failure pass for ok.
    EXPECT_FALSE(Status::Failure("").ok());
}

// About leaves an ok status untouched, so a caller may name the subject on every return path
// without turning success into failure.
TEST(Status, AboutNamesTheSubjectOfAFailureOnly)
{
    EXPECT_EQ(Status::Failure("is a directory").About("out.csv").subject(), "out.csv");
    EXPECT_EQ(Status().About("out.csv").subject(), "");
    EXPECT_TRUE(Status().About("out.csv").ok());
}

// The subject, then what the failure meant (when said), then why.
TEST(Status, UserMessageIsTheSubjectThenWhatTheFailureMeantThenTheReason)
{
    const struct {
        Status status;
        std::optional<std::string> consequence;  // nothing: none said
        std::string message;
    } cases[] = {
        {Status::Failure("No such file or directory", "in.kss"), std::nullopt, "in.kss: No such file or directory"},
        {Status::Failure("write error"), std::nullopt, "write error"},
        {Status(), std::nullopt, ""},
        {Status::Failure("is a directory", "out.csv"), "could not be written",
         "out.csv: could not be written: is a directory"},
        {Status::Failure("write error"), "standard output could not be written",
         "standard output could not be written: write error"},
    };
    // Each row picks the one- or two-argument Describe. An ok status describes as the empty
    // string, even with a consequence absent.
    for (const auto& c : cases)
        EXPECT_EQ(c.consequence ? Describe(c.status, *c.consequence) : Describe(c.status), c.message) << c.message;
}

TEST(Result, HoldsTheValueOrTheFailure)
{
    Result<std::string> value(std::string("bytes"));
    ASSERT_TRUE(value.ok());
    EXPECT_TRUE(value.status().ok());
    EXPECT_EQ(*value, "bytes");
    EXPECT_EQ(value->size(), 5u);

    const Result<std::string> failure(Status::Failure("file too large", "big.kss"));
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(Describe(failure.status()), "big.kss: file too large");
}

TEST(Result, HandsOverAValueThatCannotBeCopied)
{
    Result<std::unique_ptr<int>> result(std::make_unique<int>(7));
    ASSERT_TRUE(result.ok());
    // value() on the moved-from Result hands the unique_ptr over by move; a copy of a unique_ptr
    // would not compile.
    const std::unique_ptr<int> taken = std::move(result).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace orva
