// JPEG decoding with libjpeg, for pictures held in archives.
#pragma once

#include <QImage>
#include <string>

// Decodes a whole JPEG file held in memory. On failure returns a null image and, when `error` is
// given, libjpeg's message.
QImage DecodeJpeg(const unsigned char* data, size_t size, std::string* error = nullptr);
