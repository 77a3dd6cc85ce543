#pragma once

namespace ui {

// Shows the wait cursor over the whole application for the life of the
// object; objects may nest. UI thread only.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
