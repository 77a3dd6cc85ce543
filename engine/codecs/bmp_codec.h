/*
 * Recognises, reads, writes and probes BMP files through functions the codec table points to.
 */
#pragma once

#include "codecs/codec.h"

bool SniffBmp(const uint8_t* head, size_t size);
bool DecodeBmp(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodeBmp(CxFile& out, const CxImage& image);
bool ProbeBmp(CxFile& in, ImageHeader& header);
