// Fuzz target: any bytes as a JPEG picture member. Decoding either gives a picture or an error.
#include "resources/Jpeg.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace {

// Pictures within the decoder's bound but above this many pixels are not decoded: a header of a
// few bytes can state millions of pixels, each one an inner-loop pass through an instrumented
// libjpeg, while small pictures reach the same code. Pictures beyond the bound still go through,
// as their refusal is cheap.
constexpr long long FuzzMaxPixels = 1 << 16;

struct HeaderError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void OnHeaderError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<HeaderError*>(cinfo->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// Whether the header states a picture the decoder would take and that is too large to fuzz.
bool LargeAllowedPicture(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    HeaderError err;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnHeaderError;
    err.pub.emit_message = Quiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const long long w = cinfo.image_width, h = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return PictureSizeAllowed(w, h) && w * h > FuzzMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (LargeAllowedPicture(data, size))
        return 0;
    std::string error;
    const QImage image = DecodeJpeg(data, size, &error);
    if (image.isNull() == error.empty())
        std::abort(); // a failure always says why, a success never does
    return 0;
}
