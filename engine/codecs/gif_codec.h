/*
 * Declares the functions through which GIF data is recognised, probed, decoded and encoded.
 */
#pragma once

#include "codecs/codec.h"

bool SniffGif(const uint8_t* head, size_t size);
bool DecodeGif(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodeGif(CxFile& out, const CxImage& image);
bool ProbeGif(CxFile& in, ImageHeader& header);
