/*
 * Maps a cursor id to one of Qt's built-in shapes through a single switch.
 */
#include "cursors.h"

#include "resource_ids.h"

namespace res {

QCursor LoadCursor(int id) {
  switch (id) {
    case cursor::kDragCopy: return QCursor(Qt::DragCopyCursor);
    case cursor::kHand: return QCursor(Qt::PointingHandCursor);
    case cursor::kOpenHand: return QCursor(Qt::OpenHandCursor);
    case cursor::kClosedHand: return QCursor(Qt::ClosedHandCursor);
    // The names cross over in these two cases: Ver takes Qt's SplitH shape and Hor takes SplitV.
    case cursor::kSplitVer: return QCursor(Qt::SplitHCursor);  // arrows left and right
    case cursor::kSplitHor: return QCursor(Qt::SplitVCursor);  // arrows up and down
    case cursor::kForbidden: return QCursor(Qt::ForbiddenCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

}  // namespace res
