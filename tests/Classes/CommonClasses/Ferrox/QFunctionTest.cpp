/*
 * Checks a wrapper that owns a callable: calling it when empty, passing arguments and results,
 * copying, and replacing what it holds. Lifetimes are observed from outside through a captured
 * std::shared_ptr, whose use count rises with each living copy of the callable and falls when one
 * is destroyed.
 */
#include "CommonClasses/Ferrox/QFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(QFunction, EmptyCallsDoNothing) {
    QFunction<void()> empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty);
    empty();  // must not throw or crash

    // With nothing to call, a wrapper that returns bool answers false.
    QFunction<bool()> noAnswer;
    EXPECT_FALSE(noAnswer());
    QFunction<bool(const std::string&)> noHandler;
    EXPECT_FALSE(noHandler("level1.lvl"));
}

TEST(QFunction, CallsWithArgumentsAndResults) {
    int got = 0;
    QFunction<void(int)> store = [&got](int value) { got = value; };
    store(7);
    EXPECT_EQ(got, 7);

    QFunction<bool(const std::string&)> endsInLvl = [](const std::string& name) {
        // The length test comes first because size() - 4 would wrap around for a shorter name. It
        // also turns down a bare ".lvl"; for "a.lvl" the last four characters start at index 1.
        return name.size() > 4 && name.substr(name.size() - 4) == ".lvl";
    };
    EXPECT_TRUE(endsInLvl("a.lvl"));
    EXPECT_FALSE(endsInLvl("a.txt"));

    float seen = 0;
    QFunction<void(float)> tick = [&seen](float dt) { seen += dt; };
    tick(0.5f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(seen, 0.75f);
}

TEST(QFunction, CopiesAreIndependent) {
    auto calls = std::make_shared<int>(0);
    QFunction<void()> source = [calls] { ++*calls; };
    // One count for the local pointer and one for the callable inside the wrapper; temporaries
    // made on the way must be gone by now.
    EXPECT_EQ(calls.use_count(), 2);

    QFunction<void()> copy = source;
    EXPECT_EQ(calls.use_count(), 3) << "the copy holds its own copy of the callable";
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(calls.use_count(), 2);
    source();
    EXPECT_EQ(*calls, 1) << "clearing the copy leaves the source's callable";

    {
        // Destroying this copy at the end of the block must not harm the source. The count goes
        // from 1 to 2 here and to 3 with the source's next call.
        QFunction<void()> scoped = source;
        scoped();
    }
    source();
    EXPECT_EQ(*calls, 3);

    // A stateful callable: each copy counts on its own.
    int base = 0;
    QFunction<int()> counter = [base]() mutable { return ++base; };
    EXPECT_EQ(counter(), 1);
    // Copied when the counter stands at 1, so the copy goes on with 2 and 3 while the original,
    // unaware of those calls, answers 2.
    QFunction<int()> other = counter;
    EXPECT_EQ(other(), 2);
    EXPECT_EQ(other(), 3);
    EXPECT_EQ(counter(), 2);
}

TEST(QFunction, AssignmentReplacesAndReleasesTheOldCallable) {
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    QFunction<void()> f = [first] { ++*first; };
    f = [second] { ++*second; };
    // Back to the local pointer alone: the old callable was destroyed by the assignment, not
    // merely put aside.
    EXPECT_EQ(first.use_count(), 1);
    f();
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 1);
    f = f;  // self-assignment keeps the callable
    f();
    EXPECT_EQ(*second, 2);
    // Assigning an empty wrapper has the effect of clearing: the callable goes and its capture is
    // released.
    f = QFunction<void()>();
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(second.use_count(), 1);
}

}  // namespace
