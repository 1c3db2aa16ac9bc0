// The reset of all seven parts.
#include "parts/parts.h"

#include "parts/part_common.h"

void PartsReset() {
  Part1Reset();
  Part2Reset();
  Part3Reset();
  Part4Reset();
  Part5Reset();
  Part6Reset();
  Part7Reset();
  PartRandomReset();
}
