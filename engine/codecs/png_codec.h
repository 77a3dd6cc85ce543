/*
 * Recognises, probes, reads and writes PNG images; DecodePngRows refuses interlaced files and
 * requests for a minimum size, which need DecodePng's whole frame.
 */
#pragma once

#include "codecs/codec.h"

bool SniffPng(const uint8_t* head, size_t size);
bool DecodePng(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodePng(CxFile& out, const CxImage& image);
bool EncodePngRows(CxFile& out, ImageRows& rows);
bool ProbePng(CxFile& in, ImageHeader& header);
std::unique_ptr<DecodedRows> DecodePngRows(CxFile& in, CxImage& facts,
                                           const DecodeRequest& request);
