// RowDrag: reordering FileList by dragging a row with the mouse. The dragged
// row's text travels one exchange at a time: each time the pointer is over
// another row with a different text, the two rows swap places and the row
// under the pointer becomes the dragged one.
//
// A press that lands on a row picks that row; a press anywhere else, and
// every release, forget it, so a drag started on the empty part of the list
// moves nothing.
#pragma once

#include <optional>

#include "gui/list_model.h"

namespace plinthor::commands {

class RowDrag {
public:
    // A mouse press: `rowUnderPress` is the row under the pointer (-1: none)
    // and `selected` the list's selected row after the press.
    void Press(qsizetype rowUnderPress, qsizetype selected);

    // A mouse move over row `under` (-1: none). When the dragged row moved,
    // the row it moved to (to select it and keep it in view).
    std::optional<qsizetype> Move(gui::ListModel& list, qsizetype under);

    void Release();

    bool Active() const { return active_; }
    qsizetype DraggedRow() const { return dragged_; }

private:
    bool active_ = false;
    qsizetype dragged_ = -1;
};

}  // namespace plinthor::commands
