#pragma once

#include "codecs/codec.h"

bool SniffJpeg(const uint8_t* head, size_t size);
bool DecodeJpeg(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodeJpeg(CxFile& out, const CxImage& image);
bool EncodeJpegRows(CxFile& out, ImageRows& rows);
bool ProbeJpeg(CxFile& in, ImageHeader& header);

// The coefficient buffer the encoder holds for a width x height colour image
// at the quality: fitting the Huffman tables needs every block before the
// first is written.
uint64_t JpegEncoderBytes(uint32_t width, uint32_t height, int quality);
