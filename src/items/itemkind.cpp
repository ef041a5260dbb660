/*
 * Stops the build if Daily or Yearly changes its number.
 */
#include "item.h"

static_assert(Daily == 0 && Yearly == 3, "the kind is the icon index of the day list");
