// The sort list's one instance and its storage, allocated once as zeroed pages.
#include "render/sort_list.h"

#include "render/render_state.h"

SortList sortList;

void SortListInit() {
  sortList.entries = MakeZeroedArray<SortEntry>(MAX_TRIANGLES);
  sortList.scratch = MakeZeroedArray<SortEntry>(MAX_TRIANGLES);
  sortList.count = 0;
}

void SortListReset() { sortList = SortList{}; }
