/*
 * Checks a reference-counted pointer by watching when the object it holds is destroyed. The object
 * adds one to a counter owned by the test, so a missing delete and a double delete both show up as
 * a wrong number next to the expected use count.
 */
#include "CommonClasses/Ferrox/SharedPtr.h"

#include <gtest/gtest.h>

namespace {

// Reports its own destruction through a pointer, so the counter has to be declared before the
// pointers that hold the object and outlive them.
struct Tracked {
    explicit Tracked(int* deathCount, int initial = 0) : deaths(deathCount), value(initial) {}
    ~Tracked() { ++*deaths; }
    int* deaths;
    int value;
};

using MemoryManagement::shared_ptr;

TEST(SharedPtr, LastOwnerDeletesOnce) {
    int deaths = 0;
    {
        shared_ptr<Tracked> first(new Tracked(&deaths, 4));
        EXPECT_EQ(first.use_count(), 1);
        {
            shared_ptr<Tracked> second = first;
            shared_ptr<Tracked> third(second);
            // The second and third pointers are made by the two spellings of copy construction,
            // and both join the same count.
            EXPECT_EQ(first.use_count(), 3);
            EXPECT_EQ(third.get(), first.get());
            EXPECT_EQ(third->value, 4);
            EXPECT_EQ((*second).value, 4);
        }
        EXPECT_EQ(deaths, 0) << "copies made earlier are gone, the first still holds it";
        EXPECT_EQ(first.use_count(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtr, EmptyPointersStayEmpty) {
    shared_ptr<Tracked> empty;
    shared_ptr<Tracked> copy = empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.get(), nullptr);
    // Copying an empty pointer must not start a count: it stays 0, not 1.
    EXPECT_EQ(copy.use_count(), 0);
    shared_ptr<Tracked> fromNull(nullptr);
    EXPECT_FALSE(fromNull);
}

TEST(SharedPtr, AssignmentReleasesWhatWasHeld) {
    int deathsA = 0, deathsB = 0;
    shared_ptr<Tracked> a(new Tracked(&deathsA));
    shared_ptr<Tracked> b(new Tracked(&deathsB));
    a = b;
    EXPECT_EQ(deathsA, 1);
    EXPECT_EQ(b.use_count(), 2);
    EXPECT_TRUE(a == b);
    // Self-assignment must not release the object before taking it again; the count stays at 2.
    a = a;
    EXPECT_EQ(b.use_count(), 2);
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(b.use_count(), 1);
    // Here b is the last owner of its object, as a was reset above, so replacing it destroys that
    // object. The new one reports to deathsA, which stands at 1 and reaches 2 when b is emptied.
    b.reset(new Tracked(&deathsA));
    EXPECT_EQ(deathsB, 1);
    b = shared_ptr<Tracked>();
    EXPECT_EQ(deathsA, 2);
}

TEST(SharedPtr, MakeSharedBuildsTheObject) {
    int deaths = 0;
    {
        // The arguments are passed on to the constructor of the object.
        auto level = MemoryManagement::make_shared<Tracked>(&deaths, 9);
        EXPECT_EQ(level->value, 9);
        EXPECT_EQ(level.use_count(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

}  // namespace
