// Reads PNG files with libpng: the size from the header alone, or the pixels straight into memory the caller owns.
#include "render/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace eng {
namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors through longjmp; the message is kept for the caller.
struct ErrorSink {
    char message[256] = "";
};

void onError(png_structp png, png_const_charp msg) {
    if (auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png))) std::snprintf(sink->message, sizeof sink->message, "%s", msg);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// One read from the signature to the end of the header, with what it takes to go on decoding.
class Reader {
public:
    ~Reader() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }

    bool open(const std::string& path, std::string& error) {
        file_.reset(std::fopen(path.c_str(), "rb"));
        if (!file_) {
            error = "cannot open it";
            return false;
        }
        png_byte sig[8];
        if (std::fread(sig, 1, 8, file_.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
            error = "not a PNG file";
            return false;
        }
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink_, onError, onWarning);
        if (!png_) {
            error = "out of memory";
            return false;
        }
        info_ = png_create_info_struct(png_);
        if (!info_) {
            error = "out of memory";
            return false;
        }
        // Refused by libpng itself before it allocates anything for the rows.
        png_set_user_limits(png_, kMaxImageSide, kMaxImageSide);
        return true;
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    ErrorSink sink_;
    File file_;
};

bool sizeAllowed(png_uint_32 w, png_uint_32 h, std::string& error) {
    if (w == 0 || h == 0 || w > png_uint_32(kMaxImageSide) || h > png_uint_32(kMaxImageSide) ||
        int64_t(w) * int64_t(h) > kMaxImagePixels) {
        error = "its header claims " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than allowed";
        return false;
    }
    return true;
}

} // namespace

bool isPngFile(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    png_byte sig[8];
    return f && std::fread(sig, 1, 8, f.get()) == 8 && png_sig_cmp(sig, 0, 8) == 0;
}

bool readPngSize(const std::string& path, int& width, int& height, std::string& error) {
    Reader r;
    if (!r.open(path, error)) return false;
    if (setjmp(png_jmpbuf(r.png_))) {
        error = r.sink_.message[0] ? r.sink_.message : "damaged header";
        return false;
    }
    png_init_io(r.png_, r.file_.get());
    png_set_sig_bytes(r.png_, 8);
    png_read_info(r.png_, r.info_);
    const png_uint_32 w = png_get_image_width(r.png_, r.info_), h = png_get_image_height(r.png_, r.info_);
    if (!sizeAllowed(w, h, error)) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool decodePng(const std::string& path, int width, int height, uint8_t* dst, int pitch, PixelOrder order,
               std::string& error) {
    Reader r;
    if (!r.open(path, error)) return false;
    // Made before the jump point: nothing may be constructed between setjmp and longjmp.
    std::vector<png_bytep> rows(size_t(height > 0 ? height : 0));
    if (setjmp(png_jmpbuf(r.png_))) {
        error = r.sink_.message[0] ? r.sink_.message : "damaged image data";
        return false;
    }
    png_init_io(r.png_, r.file_.get());
    png_set_sig_bytes(r.png_, 8);
    png_read_info(r.png_, r.info_);
    const png_uint_32 w = png_get_image_width(r.png_, r.info_), h = png_get_image_height(r.png_, r.info_);
    if (!sizeAllowed(w, h, error)) return false;
    if (int(w) != width || int(h) != height || pitch < width * 4) {
        error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + ", not the size expected";
        return false;
    }
    // Whatever is stored becomes 8-bit RGBA (or BGRA).
    const int type = png_get_color_type(r.png_, r.info_);
    if (png_get_bit_depth(r.png_, r.info_) == 16) png_set_strip_16(r.png_);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png_);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png_, r.info_) < 8) png_set_expand_gray_1_2_4_to_8(r.png_);
    if (png_get_valid(r.png_, r.info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png_);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png_);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png_, r.info_, PNG_INFO_tRNS))
        png_set_filler(r.png_, 0xff, PNG_FILLER_AFTER);
    if (order == PixelOrder::Bgra) png_set_bgr(r.png_);
    png_set_interlace_handling(r.png_);
    png_read_update_info(r.png_, r.info_);
    if (png_get_rowbytes(r.png_, r.info_) != png_size_t(width) * 4) {
        error = "an unexpected pixel layout";
        return false;
    }
    for (int y = 0; y < height; ++y) rows[size_t(y)] = dst + size_t(y) * size_t(pitch);
    png_read_image(r.png_, rows.data());
    png_read_end(r.png_, nullptr);
    return true;
}

} // namespace eng
