/*
 * Creates cells through createView; they start without an index.
 */
#include "engine/ui/Cell.h"

namespace eng {

Cell* Cell::create() {
    return createView<Cell>();
}

}  // namespace eng
