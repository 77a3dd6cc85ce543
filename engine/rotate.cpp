/*
 * Each turn here returns false and leaves the image as it is.
 */
#include "cx_image.h"

bool CxImage::RotateLeft() { return false; }
bool CxImage::RotateRight() { return false; }
bool CxImage::Rotate180() { return false; }
bool CxImage::Mirror() { return false; }
bool CxImage::Flip() { return false; }
