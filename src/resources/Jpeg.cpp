// JPEG decoding with libjpeg. libjpeg reports fatal errors through a callback that must not
// return, so decoding runs behind setjmp in a function that holds no C++ objects of its own.
#include "resources/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// A progressive file of a few hundred bytes can hold thousands of scans, each a pass over the
// whole image; real encoders write about ten.
constexpr int MaxScans = 256;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Traces stay quiet; a warning means damaged data (a premature end, a bad marker), and a damaged
// picture is refused rather than shown half grey.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0)
        OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, JMSG_LENGTH_MAX, "more than %d scans", MaxScans);
        longjmp(err->jump, 1);
    }
}

// Everything between setjmp and longjmp lives in plain C structures; `out` is only assigned
// between libjpeg calls.
bool Decode(const unsigned char* data, size_t size, QImage* out, char* message, unsigned* refused) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = OnProgress;
    if (setjmp(err.jump)) {
        std::memcpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);

    // The check runs on the header, before a progressive file's whole-image buffer exists.
    if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "image of %ux%u pixels is too large", cinfo.image_width,
                      cinfo.image_height);
        refused[0] = cinfo.image_width;
        refused[1] = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool gray = cinfo.num_components == 1;
    cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    *out = QImage(int(cinfo.output_width), int(cinfo.output_height),
                  gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (out->isNull()) {
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // CMYK scanlines are decoded into a row of their own and turned into RGB.
    unsigned char* cmykRow = nullptr;
    if (cmyk) {
        cmykRow = static_cast<unsigned char*>((*cinfo.mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, size_t(cinfo.output_width) * 4));
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* line = out->scanLine(int(cinfo.output_scanline));
        JSAMPROW row = cmyk ? cmykRow : line;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes inverted CMYK, which is what libjpeg hands back.
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                const unsigned k = cmykRow[4 * x + 3];
                line[3 * x + 0] = static_cast<unsigned char>(cmykRow[4 * x + 0] * k / 255);
                line[3 * x + 1] = static_cast<unsigned char>(cmykRow[4 * x + 1] * k / 255);
                line[3 * x + 2] = static_cast<unsigned char>(cmykRow[4 * x + 2] * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

QImage DecodeJpeg(const unsigned char* data, size_t size, std::string* error, QSize* refused) {
    QImage image;
    char message[JMSG_LENGTH_MAX] = {};
    unsigned refusedSize[2] = {0, 0};
    if (!Decode(data, size, &image, message, refusedSize)) {
        if (error)
            *error = message;
        if (refused && refusedSize[0] > 0)
            *refused = QSize(int(refusedSize[0]), int(refusedSize[1])); // at most 65500 a side
        return QImage();
    }
    return image;
}
