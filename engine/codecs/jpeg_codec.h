#pragma once

#include "codecs/codec.h"

bool SniffJpeg(const uint8_t* head, size_t size);
bool DecodeJpeg(CxFile& in, CxImage& image, const DecodeRequest& request);
bool EncodeJpeg(CxFile& out, const CxImage& image);
bool EncodeJpegRows(CxFile& out, ImageRows& rows);
bool ProbeJpeg(CxFile& in, ImageHeader& header);
std::unique_ptr<DecodedRows> DecodeJpegRows(CxFile& in, CxImage& facts,
                                            const DecodeRequest& request);

// The size a width x height JPEG at the quality is expected to take with
// libjpeg's standard Huffman tables (photographs; noise takes more).
uint64_t ExpectedJpegBytes(uint32_t width, uint32_t height, int quality);

// The memory the encoder holds for a width x height colour image at the
// quality: the scan's symbols and the file with its Huffman tables fitted.
// Metadata segments and profiles come on top, once each.
uint64_t JpegEncoderBytes(uint32_t width, uint32_t height, int quality);

// The DCT scale n/8 at which a width x height JPEG decodes for a minimum
// size: the smallest of 1/8, 1/4, 1/2 and 1 whose output still covers it
// (libjpeg-turbo has SIMD code for those four; the others are several times
// slower than decoding at the next larger of them). 8 without a minimum.
uint32_t JpegScaleNumerator(uint32_t width, uint32_t height, uint32_t minWidth, uint32_t minHeight);
