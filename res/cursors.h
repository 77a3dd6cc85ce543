#pragma once

#include <QCursor>

namespace res {

// The cursor for a cursor id (res::cursor): the toolkit's standard shape that
// shows the same thing. The standard arrow for an unknown id.
QCursor LoadCursor(int id);

}  // namespace res
