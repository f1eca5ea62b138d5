// The texels SDL's software triangle filler puts down for one textured triangle, row by row, in its own integer arithmetic.
#include "render/TriangleTexels.h"

namespace eng {

TriangleTexels::TriangleTexels(const int64_t d[3][2], const int64_t s[3][2]) {
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 2; ++k) {
            d_[c][k] = d[c][k];
            s_[c][k] = s[c][k];
        }
    auto cross = [](const int64_t* a, const int64_t* b, int64_t cx, int64_t cy) {
        return (b[0] - a[0]) * (cy - a[1]) - (b[1] - a[1]) * (cx - a[0]);
    };
    int64_t area = cross(d_[0], d_[1], d_[2][0], d_[2][1]);
    if (area == 0) return;
    const bool clockwise = area > 0;
    area_ = area < 0 ? -area : area;
    sign_ = clockwise ? 1 : -1;
    auto topLeft = [clockwise](const int64_t* a, const int64_t* b) {
        if (clockwise) return (a[1] == b[1] && a[0] < b[0]) || b[1] < a[1];
        return (a[1] == b[1] && b[0] < a[0]) || a[1] < b[1];
    };
    // The texel rectangle's far sides are not sampled: corners on them move in by one.
    for (int k = 0; k < 2; ++k) {
        const int64_t lo = std::min({s_[0][k], s_[1][k], s_[2][k]}), hi = std::max({s_[0][k], s_[1][k], s_[2][k]});
        if (hi > lo)
            for (int c = 0; c < 3; ++c)
                if (s_[c][k] == hi) --s_[c][k];
    }
    const int64_t minX = std::min({d_[0][0], d_[1][0], d_[2][0]}), maxX = std::max({d_[0][0], d_[1][0], d_[2][0]});
    const int64_t minY = std::min({d_[0][1], d_[1][1], d_[2][1]}), maxY = std::max({d_[0][1], d_[1][1], d_[2][1]});
    left = minX >> 1;
    top = minY >> 1;
    right = left + ((maxX - minX) >> 1);
    bottom = top + ((maxY - minY) >> 1);
    // Per pixel step along x of each weight (in half pixels, doubled).
    stepX_[0] = (d_[1][1] - d_[2][1]) * 2 * sign_;
    stepX_[1] = (d_[2][1] - d_[0][1]) * 2 * sign_;
    stepX_[2] = (d_[0][1] - d_[1][1]) * 2 * sign_;
    // And along y.
    stepY_[0] = (d_[2][0] - d_[1][0]) * 2 * sign_;
    stepY_[1] = (d_[0][0] - d_[2][0]) * 2 * sign_;
    stepY_[2] = (d_[1][0] - d_[0][0]) * 2 * sign_;
    bias_[0] = topLeft(d_[1], d_[2]) ? 0 : -1;
    bias_[1] = topLeft(d_[2], d_[0]) ? 0 : -1;
    bias_[2] = topLeft(d_[0], d_[1]) ? 0 : -1;
    s20x_ = s_[0][0] - s_[2][0];
    s21x_ = s_[1][0] - s_[2][0];
    s20y_ = s_[0][1] - s_[2][1];
    s21y_ = s_[1][1] - s_[2][1];
    // The texel numerators' step along a row, as whole quotients and remainders.
    const int64_t nx = stepX_[0] * s20x_ + stepX_[1] * s21x_, ny = stepX_[0] * s20y_ + stepX_[1] * s21y_;
    qxStep_ = floorDiv(nx, area_);
    rxStep_ = nx - qxStep_ * area_;
    qyStep_ = floorDiv(ny, area_);
    ryStep_ = ny - qyStep_ * area_;
    // Fixed point where it is exact: area + kMostGathered < 2^kFraction / area, and texel
    // coordinates well inside the integer part.
    const int64_t most = std::max({s_[0][0], s_[1][0], s_[2][0], s_[0][1], s_[1][1], s_[2][1]});
    const int64_t least = std::min({s_[0][0], s_[1][0], s_[2][0], s_[0][1], s_[1][1], s_[2][1]});
    if (area_ < (int64_t(1) << 22) && least >= 0 && most < (int64_t(1) << 14)) {
        const int64_t one = int64_t(1) << kFraction;
        reciprocal_ = (one + area_ - 1) / area_;
        // ceil(r * 2^kFraction / area) for r < area < 2^22, in two steps of 24 bits.
        auto upFraction = [this](int64_t r) {
            const int64_t a = r << 24, q = a / area_, rest = a - q * area_;
            return (q << 24) + ((rest << 24) + area_ - 1) / area_;
        };
        fixedStepX_ = qxStep_ * one + upFraction(rxStep_);
        fixedStepY_ = qyStep_ * one + upFraction(ryStep_);
        fixed_ = true;
    }
}

TriangleTexels::Rows::Rows(const TriangleTexels& t, int64_t lo, int64_t hi, int64_t y)
    : t_(t), lo_(lo), hi_(hi), y_(y) {
    if (t.empty()) {
        closed_ = true;
        return;
    }
    const int64_t px = lo * 2 + 1, py = y * 2 + 1;
    for (int k = 0; k < 3; ++k) {
        const int64_t need = -t.bias_[k] - t.weightAt(k, px, py); // step * (x - lo) >= need
        const int64_t step = t.stepX_[k], needStep = -t.stepY_[k];
        if (step > 0) bound_[k].start(need + step - 1, needStep, step);
        else if (step < 0) bound_[k].start(-need, -needStep, -step);
        else flatNeed_[k] = need;
    }
    // The walk's step from a row to the next at one column: the texel numerators' change.
    const int64_t nx = t.stepY_[0] * t.s20x_ + t.stepY_[1] * t.s21x_;
    const int64_t ny = t.stepY_[0] * t.s20y_ + t.stepY_[1] * t.s21y_;
    rowQx_ = floorDiv(nx, t.area_);
    rowRx_ = nx - rowQx_ * t.area_;
    rowQy_ = floorDiv(ny, t.area_);
    rowRy_ = ny - rowQy_ * t.area_;
    settle();
    walk_ = t.walk(first_, y_);
}

void TriangleTexels::Rows::settle() {
    first_ = lo_;
    last_ = hi_ - 1;
    closed_ = false;
    for (int k = 0; k < 3; ++k) {
        const int64_t step = t_.stepX_[k];
        if (step > 0) first_ = std::max(first_, lo_ + bound_[k].q);
        else if (step < 0) last_ = std::min(last_, lo_ + bound_[k].q);
        else if (flatNeed_[k] > 0) closed_ = true;
    }
}

void TriangleTexels::Rows::next() {
    if (t_.empty()) return;
    const int64_t before = first_;
    ++y_;
    for (int k = 0; k < 3; ++k) {
        if (t_.stepX_[k] != 0) bound_[k].next();
        else flatNeed_[k] -= t_.stepY_[k];
    }
    settle();
    // The walk moves down a row and along it by the change of the first column.
    const int64_t moved = first_ - before;
    Step& step = steps_[moved & 3];
    if (!step.known || step.moved != moved) {
        const int64_t nx = rowQx_ * t_.area_ + rowRx_ + moved * (t_.qxStep_ * t_.area_ + t_.rxStep_);
        const int64_t ny = rowQy_ * t_.area_ + rowRy_ + moved * (t_.qyStep_ * t_.area_ + t_.ryStep_);
        step.qx = floorDiv(nx, t_.area_);
        step.rx = nx - step.qx * t_.area_;
        step.qy = floorDiv(ny, t_.area_);
        step.ry = ny - step.qy * t_.area_;
        step.moved = moved;
        step.known = true;
    }
    const int64_t area = t_.area_;
    walk_.x += step.qx;
    walk_.rx += step.rx;
    if (walk_.rx >= area) {
        walk_.rx -= area;
        ++walk_.x;
    }
    walk_.y += step.qy;
    walk_.ry += step.ry;
    if (walk_.ry >= area) {
        walk_.ry -= area;
        ++walk_.y;
    }
}

} // namespace eng
