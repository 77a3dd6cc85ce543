/*
 * Answers false to decoding and encoding alike, without touching the stream.
 */
#include "cx_image_gif.h"

bool CxImageGIF::Decode(CxFile&) { return false; }
bool CxImageGIF::Encode(CxFile&, CxImage* const*, int, bool) { return false; }
