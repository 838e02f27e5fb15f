// The depth order of one layer of gems: a topological sort, by depth-first search, of
// "lies in front of" between gems whose projections overlap, so that every gem is
// drawn after the gems of its layer that it hides. Links live on the boxes
// (BoxIsometric::BoxesInFront); the sorter writes its result from the last slot
// down, so a box lands before everything in front of it and the list runs from
// back to front. A cycle is cut where the visit marks stop the search.
// Depends on BoxIsometric.
#pragma once

#include <vector>

class BoxIsometric;

class BoxSorter {
public:
    // When a and b overlap on the screen, records which one lies in front: a goes into
    // b's list when b is behind a, else b into a's. Nothing for boxes that do not
    // overlap.
    static void UpdateLinks(BoxIsometric* a, BoxIsometric* b);

    // Sorts boxes into Result(), back to front. The boxes' visit marks are reset first.
    void VisitAll(std::vector<BoxIsometric*>& boxes);
    // One step of the search: visits the unvisited boxes in front of `box`, then writes
    // `box` into the next free slot from the end.
    void Visit(std::vector<BoxIsometric*>& boxes, BoxIsometric* box);

    const std::vector<BoxIsometric*>& Result() const { return result; }
    std::vector<BoxIsometric*>& Result() { return result; }

private:
    int nextIndex = 0;
    std::vector<BoxIsometric*> result;
};
