#include "commands/row_drag.h"

namespace plinthor::commands {

void RowDrag::Press(qsizetype rowUnderPress, qsizetype selected) {
    active_ = true;
    dragged_ = rowUnderPress >= 0 ? selected : -1;
}

std::optional<qsizetype> RowDrag::Move(gui::ListModel& list, qsizetype under) {
    if (!active_ || under < 0 || under >= list.Count() || dragged_ < 0 || dragged_ >= list.Count()) return {};
    // Rows with equal texts never change places: dragging a path over a
    // duplicate of itself does nothing.
    if (list.Text(dragged_) == list.Text(under)) return {};
    list.SwapRows(dragged_, under);
    dragged_ = under;
    return under;
}

void RowDrag::Release() {
    active_ = false;
    dragged_ = -1;
}

}  // namespace plinthor::commands
