#pragma once

#include "codecs/codec.h"

bool SniffJpeg(const uint8_t* head, size_t size);
bool DecodeJpeg(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodeJpeg(CxFile& out, const CxImage& image);
bool EncodeJpegRows(CxFile& out, ImageRows& rows);
bool ProbeJpeg(CxFile& in, ImageHeader& header);
