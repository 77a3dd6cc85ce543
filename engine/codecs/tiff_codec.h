/*
 * Declares the TIFF codec's entry points: signature test, header probe, and decoding and encoding
 * of whole images or row by row.
 */
#pragma once

#include "codecs/codec.h"

bool SniffTiff(const uint8_t* head, size_t size);
bool DecodeTiff(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodeTiff(CxFile& out, const CxImage& image);
bool EncodeTiffRows(CxFile& out, ImageRows& rows);
bool ProbeTiff(CxFile& in, ImageHeader& header);
std::unique_ptr<DecodedRows> DecodeTiffRows(CxFile& in, CxImage& facts,
                                            const DecodeRequest& request);
