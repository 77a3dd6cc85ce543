#pragma once

// Why one file of a run was not written, as far as the work on its pixels
// tells; the worker turns each into its log lines and one counted error.
enum class FileFailure {
  None,
  SourceLoad,  // the source (its first frame) could not be decoded
  FrameLoad,   // a later frame of an animation could not be decoded
  Transform,   // a rotation or resample failed
  Encode,      // the output could not be encoded
};
