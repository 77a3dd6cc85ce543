/*
 * Recognises, probes, reads and writes PCX images; sniffing needs the first four bytes.
 */
#pragma once

#include "codecs/codec.h"

bool SniffPcx(const uint8_t* head, size_t size);
bool DecodePcx(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodePcx(CxFile& out, const CxImage& image);
bool ProbePcx(CxFile& in, ImageHeader& header);
