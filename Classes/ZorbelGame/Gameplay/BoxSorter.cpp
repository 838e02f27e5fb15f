#include "ZorbelGame/Gameplay/BoxSorter.h"

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"

void BoxSorter::UpdateLinks(BoxIsometric* a, BoxIsometric* b) {
    if (!a->IsProjectionOverlap(*b)) return;
    if (a->IsBehind(*b))
        b->BoxesInFront().push_back(a);
    else
        a->BoxesInFront().push_back(b);
}

void BoxSorter::VisitAll(std::vector<BoxIsometric*>& boxes) {
    result.assign(boxes.size(), nullptr);
    nextIndex = static_cast<int>(boxes.size()) - 1;
    for (BoxIsometric* box : boxes) box->SetVisited(false);
    for (BoxIsometric* box : boxes)
        if (!box->IsVisited()) Visit(boxes, box);
}

void BoxSorter::Visit(std::vector<BoxIsometric*>& boxes, BoxIsometric* box) {
    box->SetVisited(true);
    for (BoxIsometric* inFront : box->BoxesInFront())
        if (!inFront->IsVisited()) Visit(boxes, inFront);
    // Links only ever join boxes of the list being sorted, so the slots suffice; a
    // link to a box outside it would overrun them.
    if (nextIndex < 0) {
        MY_ASSERT(false, "BoxSorter: a box links to a box outside the list being sorted");
        return;
    }
    result[static_cast<size_t>(nextIndex)] = box;
    --nextIndex;
}
