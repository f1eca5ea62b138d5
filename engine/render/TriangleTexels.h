// The texels SDL's software triangle filler puts down for one textured triangle, row by row, in its own integer arithmetic.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace eng {

// One triangle of a textured draw as SDL 2's software triangle filler puts it down when it does
// not blend: corners on whole pixels (the caller truncates them as the filler does), pixel centres
// tested against the edges with its top-left rule, the texel taken by its integer barycentric
// interpolation. Corners come in half pixels (`d`) and texels (`s`); the arithmetic is exact, so
// the same triangle moved by whole pixels gives the same texels at the moved pixels. The texel of
// each pixel is found by stepping quotients along a row (Walk) rather than dividing at every pixel.
class TriangleTexels {
public:
    TriangleTexels(const int64_t d[3][2], const int64_t s[3][2]);

    bool empty() const { return area_ == 0 || right <= left || bottom <= top; }
    // The pixels the filler visits: columns [left, right), rows [top, bottom) (its bounding box
    // leaves the far column and row out).
    int64_t left = 0, right = 0, top = 0, bottom = 0;

    // Where a walk along a row is: the texel of its pixel, as whole quotients and their
    // remainders (in [0, area)).
    struct Walk {
        int64_t x, y, rx, ry;
    };
    // The walk at pixel (x, y), which must be inside the triangle.
    Walk walk(int64_t x, int64_t y) const {
        const int64_t px = x * 2 + 1, py = y * 2 + 1;
        const int64_t w0 = weightAt(0, px, py), w1 = weightAt(1, px, py);
        const int64_t sxN = w0 * s20x_ + w1 * s21x_ + s_[2][0] * area_;
        const int64_t syN = w0 * s20y_ + w1 * s21y_ + s_[2][1] * area_;
        Walk wk;
        wk.x = floorDiv(sxN, area_);
        wk.rx = sxN - wk.x * area_;
        wk.y = floorDiv(syN, area_);
        wk.ry = syN - wk.y * area_;
        return wk;
    }
    // The walk `count` pixels further along its row.
    Walk advanced(const Walk& wk, int64_t count) const {
        const int64_t nx = wk.rx + count * rxStep_, ny = wk.ry + count * ryStep_;
        const int64_t cx = floorDiv(nx, area_), cy = floorDiv(ny, area_);
        return Walk{wk.x + count * qxStep_ + cx, wk.y + count * qyStep_ + cy, nx - cx * area_, ny - cy * area_};
    }

    // Copies the texels of `count` (at most kMostGathered) pixels along a row from walk `wk` out
    // of an image of 32-bit texels (rows `rowWords` apart) into `out`. The walk must stay
    // inside the image.
    static constexpr int kMostGathered = 4096;
    void gather(const Walk& wk, int count, const uint32_t* image, ptrdiff_t rowWords, uint32_t* out) const {
        if (!fixed_) {
            Walk at = wk;
            for (int i = 0; i < count; ++i) {
                out[i] = image[ptrdiff_t(at.y) * rowWords + ptrdiff_t(at.x)];
                at.x += qxStep_;
                at.rx += rxStep_;
                if (at.rx >= area_) {
                    at.rx -= area_;
                    ++at.x;
                }
                at.y += qyStep_;
                at.ry += ryStep_;
                if (at.ry >= area_) {
                    at.ry -= area_;
                    ++at.y;
                }
            }
            return;
        }
        // In fixed point (see fixed_): one add a coordinate a pixel, no carry to decide.
        int64_t fx = wk.x * (int64_t(1) << kFraction) + wk.rx * reciprocal_;
        int64_t fy = wk.y * (int64_t(1) << kFraction) + wk.ry * reciprocal_;
        for (int i = 0; i < count; ++i) {
            out[i] = image[(fy >> kFraction) * rowWords + (fx >> kFraction)];
            fx += fixedStepX_;
            fy += fixedStepY_;
        }
    }

    // The triangle's rows from `y` on, cut to columns [lo, hi): each row's run and the walk at
    // its first pixel, stepped from the row before without a division (a run's ends and its first
    // texel move by whole quotients and remainders from row to row, as the walk does along a row).
    class Rows {
    public:
        Rows(const TriangleTexels& t, int64_t lo, int64_t hi, int64_t y);
        // The current row's run [first, last] (false when it has none) and the walk at first.
        bool run(int64_t& first, int64_t& last) const {
            first = first_;
            last = last_;
            return !closed_ && first <= last;
        }
        const Walk& walk() const { return walk_; }
        void next();

    private:
        struct Quotient { // floor(n / d) of a numerator n that changes by dn a row
            int64_t q = 0, r = 0, dq = 0, dr = 0, d = 1;
            void start(int64_t n, int64_t dn, int64_t den) {
                d = den;
                q = floorDiv(n, d);
                r = n - q * d;
                dq = floorDiv(dn, d);
                dr = dn - dq * d;
            }
            void next() {
                q += dq;
                r += dr;
                if (r >= d) {
                    r -= d;
                    ++q;
                }
            }
        };
        void settle();

        const TriangleTexels& t_;
        int64_t lo_, hi_, y_;
        Quotient bound_[3];               // each edge's first (step > 0) or last (step < 0) column, less lo
        int64_t flatNeed_[3] = {0, 0, 0}; // an edge along x: its need, the row is out while above 0
        int64_t first_ = 0, last_ = -1;
        bool closed_ = false;
        Walk walk_{0, 0, 0, 0};
        int64_t rowQx_ = 0, rowRx_ = 0, rowQy_ = 0, rowRy_ = 0; // a row's step of the walk at one column
        // The walk's step for a row whose first column moves by `moved`, for the last few moves
        // met (along an edge it takes one or two values).
        struct Step {
            int64_t moved = 0, qx = 0, rx = 0, qy = 0, ry = 0;
            bool known = false;
        };
        Step steps_[4];
    };

    // Floor division (the filler's quotients are of numbers that are not negative inside a
    // triangle, where it is the same as C's; stepping across a row passes through others).
    static int64_t floorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

private:
    // Barycentric weight k (doubled, in half pixels) at the point (px, py) in half pixels.
    int64_t weightAt(int k, int64_t px, int64_t py) const {
        const int64_t* a = d_[(k + 1) % 3];
        const int64_t* b = d_[(k + 2) % 3];
        return ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])) * sign_;
    }

    int64_t d_[3][2], s_[3][2];
    int64_t area_ = 0, sign_ = 1;
    int64_t stepX_[3] = {0, 0, 0}, stepY_[3] = {0, 0, 0}, bias_[3] = {0, 0, 0};
    int64_t s20x_ = 0, s21x_ = 0, s20y_ = 0, s21y_ = 0;
    int64_t qxStep_ = 0, rxStep_ = 0, qyStep_ = 0, ryStep_ = 0;
    // The walk in fixed point with kFraction fraction bits, each coordinate q + r / area taken
    // as q * 2^kFraction + r * reciprocal_ (reciprocal_ = 2^kFraction / area rounded up), each
    // step rounded up. After i steps that is above the exact value by less than area + i
    // units; while that stays below 2^kFraction / area units (a small enough triangle, a run of
    // at most kMostGathered), the value is above the exact quotient by less than 1 / area, and
    // the exact fraction is a multiple of 1 / area below 1: the whole part is the exact one.
    static constexpr int kFraction = 48;
    bool fixed_ = false;
    int64_t reciprocal_ = 0, fixedStepX_ = 0, fixedStepY_ = 0;
};

} // namespace eng
