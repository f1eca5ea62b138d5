// Reads PNG files with libpng: the size from the header alone, or the pixels straight into memory the caller owns.
#include "render/PngImage.h"

#include <libdeflate.h>
#include <png.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Two decoding paths share the signature test and the size limits in the header. The libpng path
// builds a Reader, which owns the file and the libpng structs, sets a jump point, and only then
// parses, since libpng errors come back through that jump. The in-place path walks the chunks
// itself, inflates the joined image data into the destination and unfilters it there from the top
// row down. decodePngFastest picks between them, using the flag readPngSize gave for the file.
// Failures come back as false with a short text in `error`, except from isPngFile, which only
// answers yes or no.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors through longjmp; the message is kept for the caller.
struct ErrorSink {
    // Longer messages are cut to 255 characters. Left empty, it makes the callers fall back to a
    // text of their own.
    char message[256] = "";
};

void onError(png_structp png, png_const_charp msg) {
    if (auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png)))
        std::snprintf(sink->message, sizeof sink->message, "%s", msg);
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on; without a handler libpng would print them to stderr.
void onWarning(png_structp, png_const_charp) {}

// One read from the signature to the end of the header, with what it takes to go on decoding.
class Reader {
public:
    // Runs on every return of the callers, also after a jump, so they need no cleanup of their
    // own. A null png_ means open stopped before creating it. The file closes afterwards, when the
    // members are destroyed.
    ~Reader() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }

    bool open(const std::string& path, std::string& error) {
        file_.reset(std::fopen(path.c_str(), "rb"));
        if (!file_) {
            error = "cannot open it";
            return false;
        }
        // These eight bytes are now consumed, so a caller must tell libpng with
        // png_set_sig_bytes(8) before reading on.
        png_byte sig[8];
        if (std::fread(sig, 1, 8, file_.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
            error = "not a PNG file";
            return false;
        }
        // libpng keeps the address of sink_, so the Reader has to stay where it is while png_
        // lives.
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

// Passing this makes the later casts to int lossless. 16384 x 16384 is exactly 2^28 and still
// passes. The product is taken in 64 bits so that it cannot wrap.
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

bool readPngSize(const std::string& path, int& width, int& height, std::string& error, bool* inPlace) {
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
    if (inPlace)
        *inPlace = png_get_bit_depth(r.png_, r.info_) == 8 &&
                   png_get_color_type(r.png_, r.info_) == PNG_COLOR_TYPE_RGBA &&
                   png_get_interlace_type(r.png_, r.info_) == PNG_INTERLACE_NONE;
    return true;
}

namespace {

// PNG stores its numbers high byte first: 00 00 01 02 gives 258. Widening before the shift keeps a
// first byte of 128 or more out of an int's sign bit.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// memcpy because the rows start at arbitrary addresses, where a direct 64-bit load could be
// misaligned.
bool zero16(const uint8_t* p) {
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return (a | b) == 0;
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

#if defined(__SSE2__)
// The Paeth filter undone a pixel at a time, its four bytes side by side in 16-bit lanes. With
// a the pixel to the left, b the one above and c the one above-left, the predictor picks the
// one nearest to a + b - c: the distances are |b - c|, |a - c| and |a + b - 2c|, ties going to
// a, then b. Each pixel needs the one before it, so the row is a chain; what makes it fast is
// one short chain of vector steps a pixel instead of one a byte. Same in-place rules as
// unfilterRow; `prev` is not null.
void unpaethRow(const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    auto load = [&](const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), zero);
    };
    auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = zero, c = zero;
    for (size_t i = 0; i < n;) {
        // Clear runs, as in the plain loop: four clear pixels under clear ones after a clear
        // pixel stay clear.
        if (i >= 4 && i + 16 <= n && zero16(in + i) && zero16(prev + i) && zero16(prev + i - 4) &&
            _mm_movemask_epi8(_mm_cmpeq_epi16(a, zero)) == 0xffff) {
            std::memset(out + i, 0, 16);
            i += 16;
            c = zero;
            continue;
        }
        const __m128i b = load(prev + i);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i takeA = _mm_cmpeq_epi16(pa, least);
        const __m128i takeB = _mm_andnot_si128(takeA, _mm_cmpeq_epi16(pb, least));
        const __m128i takeC = _mm_andnot_si128(_mm_or_si128(takeA, takeB), _mm_set1_epi16(-1));
        const __m128i pred =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(takeA, a), _mm_and_si128(takeB, b)), _mm_and_si128(takeC, c));
        a = _mm_and_si128(_mm_add_epi16(load(in + i), pred), low);
        const uint32_t px = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        std::memcpy(out + i, &px, 4);
        c = b;
        i += 4;
    }
}
#endif

// Undoes one row's filter: `in` is the filtered row, `out` the row it becomes (which may lie up
// to a row's length before `in` in the same memory: each byte is read before any write reaches
// it), `prev` the row above as it was unfiltered, or null for the first row.
bool unfilterRow(int filter, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    switch (filter) {
    case 0: std::memmove(out, in, n); return true;
    case 1:
        for (size_t i = 0; i < 4 && i < n; ++i) out[i] = in[i];
        for (size_t i = 4; i < n; ++i) out[i] = uint8_t(in[i] + out[i - 4]);
        return true;
    case 2:
        if (!prev) {
            std::memmove(out, in, n);
            return true;
        }
        for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < n; ++i) {
            const int a = i >= 4 ? out[i - 4] : 0, b = prev ? prev[i] : 0;
            out[i] = uint8_t(in[i] + ((a + b) >> 1));
        }
        return true;
    case 4:
#if defined(__SSE2__)
        if (prev) {
            unpaethRow(in, out, prev, n);
            return true;
        }
#endif
        for (size_t i = 0; i < n;) {
            // Sheets are half empty: four clear pixels under a clear row and after a clear pixel
            // stay clear, whatever the filter, so runs of them are skipped sixteen bytes at a time.
            if (i >= 4 && i + 16 <= n && zero16(in + i) && (!prev || (zero16(prev + i) && zero16(prev + i - 4))) &&
                (out[i - 4] | out[i - 3] | out[i - 2] | out[i - 1]) == 0) {
                std::memset(out + i, 0, 16);
                i += 16;
                continue;
            }
            const int a = i >= 4 ? out[i - 4] : 0, b = prev ? prev[i] : 0, c = prev && i >= 4 ? prev[i - 4] : 0;
            out[i] = uint8_t(in[i] + paeth(a, b, c));
            ++i;
        }
        return true;
    default: return false;
    }
}

void swapRedBlue(uint8_t* row, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) std::swap(row[i * 4], row[i * 4 + 2]);
}

} // namespace

bool decodePngInPlace(const std::string& path, int width, int height, uint8_t* dst, size_t capacity, PixelOrder order,
                      std::string& error) {
    if (width <= 0 || height <= 0 || capacity < pngInPlaceBytes(width, height)) {
        error = "no room to decode it in place";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open it";
        return false;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    // The chunks: a plain 8-bit RGBA header of the size expected, then the image data.
    std::string data;
    bool header = false, end = false;
    for (size_t pos = 8; pos + 12 <= file.size() && !end;) {
        const uint32_t n = be32(bytes + pos);
        if (n > file.size() - pos - 12) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        const uint8_t* type = bytes + pos + 4;
        const uint8_t* body = bytes + pos + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (n != 13 || be32(body) != uint32_t(width) || be32(body + 4) != uint32_t(height) || body[8] != 8 ||
                body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0) {
                error = "not the plain 8-bit RGBA image of the size expected";
                return false;
            }
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!header) break;
            data.append(reinterpret_cast<const char*>(body), n);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        }
        pos += 12 + size_t(n);
    }
    if (!header || data.empty()) {
        error = "no image data";
        return false;
    }
    const size_t filtered = pngInPlaceBytes(width, height);
    libdeflate_decompressor* z = libdeflate_alloc_decompressor();
    if (!z) {
        error = "out of memory";
        return false;
    }
    size_t got = 0;
    const libdeflate_result res = libdeflate_zlib_decompress(z, data.data(), data.size(), dst, filtered, &got);
    libdeflate_free_decompressor(z);
    if (res != LIBDEFLATE_SUCCESS || got != filtered) {
        error = "damaged image data";
        return false;
    }
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = dst + size_t(y) * (rowBytes + 1);
        uint8_t* out = dst + size_t(y) * rowBytes;
        const uint8_t* prev = y > 0 ? out - rowBytes : nullptr;
        if (!unfilterRow(row[0], row + 1, out, prev, rowBytes)) {
            error = "an unknown row filter";
            return false;
        }
        // The row above has served as this one's reference: its colours can be put in order.
        if (order == PixelOrder::Bgra && prev) swapRedBlue(out - rowBytes, size_t(width));
    }
    if (order == PixelOrder::Bgra) swapRedBlue(dst + size_t(height - 1) * rowBytes, size_t(width));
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
    // libpng writes `width` pixels into each of `height` rows, so a different size or a shorter
    // pitch would run over the destination.
    if (int(w) != width || int(h) != height || pitch < width * 4) {
        error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + ", not the size expected";
        return false;
    }
    // Whatever is stored becomes 8-bit RGBA (or BGRA).
    const int type = png_get_color_type(r.png_, r.info_);
    // The transformations are only registered here; they take effect as rows are read. 16-bit
    // samples lose their low byte.
    if (png_get_bit_depth(r.png_, r.info_) == 16) png_set_strip_16(r.png_);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png_);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png_, r.info_) < 8) png_set_expand_gray_1_2_4_to_8(r.png_);
    if (png_get_valid(r.png_, r.info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png_);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png_);
    // Images with neither an alpha channel nor a tRNS chunk get an opaque fourth byte, so RGB
    // grows from 3 to 4 bytes a pixel.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png_, r.info_, PNG_INFO_tRNS))
        png_set_filler(r.png_, 0xff, PNG_FILLER_AFTER);
    if (order == PixelOrder::Bgra) png_set_bgr(r.png_);
    png_set_interlace_handling(r.png_);
    // Must follow the requests above: it makes png_get_rowbytes report the converted row, which
    // the next check relies on before anything is written.
    png_read_update_info(r.png_, r.info_);
    if (png_get_rowbytes(r.png_, r.info_) != png_size_t(width) * 4) {
        error = "an unexpected pixel layout";
        return false;
    }
    for (int y = 0; y < height; ++y) rows[size_t(y)] = dst + size_t(y) * size_t(pitch);
    png_read_image(r.png_, rows.data());
    // Reads the chunks after the pixels, so an error there still returns false although `dst` is
    // already filled.
    png_read_end(r.png_, nullptr);
    return true;
}

// A failed in-place decode is not retried with decodePng. At 256 x 256 the in-place way needs
// 262400 bytes, 256 more than the pixels, so a buffer of exactly the pixels' size goes to
// decodePng.
bool decodePngFastest(const std::string& path, int width, int height, uint8_t* dst, int pitch, size_t capacity,
                      PixelOrder order, bool inPlace, std::string& error) {
    if (inPlace && pitch == width * 4 && capacity >= pngInPlaceBytes(width, height))
        return decodePngInPlace(path, width, height, dst, capacity, order, error);
    return decodePng(path, width, height, dst, pitch, order, error);
}

} // namespace eng
