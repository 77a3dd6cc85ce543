#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <QString>
#include <QWidget>

#include "colour_ref.h"

// Shows one picture, or plays an animated GIF or WebP, from an off-screen
// canvas of the picture's size; the widget resizes itself to the picture.
//
// A GIF with two or more frames is cut into one stand-alone GIF per frame
// (header, logical screen and global colour table, the frame's blocks, a
// trailer); each is decoded once while loading, and a drawing thread renders
// the frames onto the canvas in turn, with their delays and disposal methods,
// until it is stopped. An animated WebP plays the same way, its frames
// decoded whole by the engine's WebP reader with their durations. Any other
// picture (a one-frame GIF or WebP included) is drawn once at its own size.
//
// Threads: loading, StartDisplay, StopAnimation, ReleasePicture,
// SetCanvasColour and painting happen on the UI thread. The drawing thread
// reads the frames (which do not change while it runs) and draws into the
// canvas; the canvas is guarded by one mutex, held for each render, fill or
// copy. StopAnimation wakes the thread at once and waits for it to end; nothing
// the thread uses is released before.
class CAnimatedPicture : public QWidget {
 public:
  explicit CAnimatedPicture(QWidget* parent = nullptr);
  ~CAnimatedPicture() override;
  CAnimatedPicture(const CAnimatedPicture&) = delete;
  CAnimatedPicture& operator=(const CAnimatedPicture&) = delete;

  // Each load first releases what was loaded before, and fails (false, the
  // control empty) on data it cannot show.
  bool LoadFromFile(const std::string& path);
  // The program's resources (res/pictures.h): id 153, type "GIF" is the
  // error picture.
  bool LoadFromResource(int id, const QString& type);
  // The bytes are copied where needed; the caller keeps them.
  bool LoadFromMemory(const uint8_t* bytes, size_t count);

  // Starts the drawing thread for an animation (false), or draws the single
  // picture once (true when that succeeded). False before a successful load.
  bool StartDisplay();
  void StopAnimation();
  // Stops, frees every picture and the canvas, and resets to the empty state
  // (canvas colour white).
  void ReleasePicture();
  // After a successful load: the colour the canvas is cleared to (between
  // loops and by disposal 2), and the whole canvas filled with it now.
  void SetCanvasColour(ColorRef colour);

  // Frames of the loaded animation (0 for a single picture or none).
  int FrameCount() const;
  bool IsPlaying() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct State;
  bool Prepare();
  void Play();
  bool DrawOnce();

  std::unique_ptr<State> m_state;
};
