#pragma once
// A series reduced while it is read, so that a table of any length is held in the same
// bounded memory.

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <vector>

namespace plot {

// The points kept of a series, in the order of their indices, and the counts that the
// picture's notes need of all of them.
struct Reduced {
    std::uint64_t count = 0;           // points in the series
    std::uint64_t non_finite = 0;      // of them nan or an infinity
    std::vector<std::uint64_t> index;  // the indices of the points kept
    std::vector<double> values;        // their values
    std::uint64_t bucket = 1;          // the width of the buckets they were kept of
};

// The grouping of points, in the order of their indices, into buckets of 2^shift
// consecutive indices: of each run of finite values within a bucket its first, last,
// lowest and highest point are kept, and the first point of each run of non-finite
// values. Where a bucket holds more than two such breaks, the runs between its first and
// its last break are kept as one, so that a bucket keeps at most 14 points.
class BucketGrouping {
public:
    struct Point {
        std::uint64_t index;
        double value;
    };

    explicit BucketGrouping(unsigned shift) : shift_(shift) {}

    // Hands the points to keep to emit(Point), in order, once each.
    template <class Emit>
    void add(Point p, Emit&& emit);
    // The common case, a finite point after a finite one in the same bucket, taken in
    // place; false for any other point, to be handed to add.
    bool extend(Point p)
    {
        if (!run_.open || (p.index >> shift_) != bucket_ || !std::isfinite(p.value)) return false;
        run_.last = p;
        if (p.value < run_.low.value) run_.low = p;
        if (p.value > run_.high.value) run_.high = p;
        return true;
    }
    // Ends the open bucket.
    template <class Emit>
    void close(Emit&& emit);
    // Buckets of 2^shift indices from the next point on; the bucket must be closed.
    void widen(unsigned shift) { shift_ = shift; }

private:
    // The first, last, lowest and highest of some finite points.
    struct Group {
        bool open = false;
        Point first{}, last{}, low{}, high{};
        void add(Point p)
        {
            if (!open) {
                open = true;
                first = last = low = high = p;
                return;
            }
            last = p;
            if (p.value < low.value) low = p;
            if (p.value > high.value) high = p;
        }
        void join(const Group& later)
        {
            if (!later.open) return;
            if (!open) {
                *this = later;
                return;
            }
            last = later.last;
            if (later.low.value < low.value) low = later.low;
            if (later.high.value > high.value) high = later.high;
        }
        template <class Emit>
        void close(Emit&& emit)
        {
            if (!open) return;
            open = false;
            // first <= low, high <= last by index; low and high in either order.
            const Point& a = low.index <= high.index ? low : high;
            const Point& b = low.index <= high.index ? high : low;
            emit(first);
            if (a.index != first.index) emit(a);
            if (b.index != a.index) emit(b);
            if (last.index != b.index) emit(last);
        }
    };

    unsigned shift_;
    std::uint64_t bucket_ = 0;
    bool in_bucket_ = false;
    bool in_break_ = false;  // the point before was not finite
    int breaks_ = 0;         // in this bucket, up to 2
    Group run_;              // the run of finite values going on
    Group middle_;           // the runs between the bucket's first and latest break
    Point latest_break_{};   // when breaks_ is 2
};

// Reduces a series point by point with buckets of 2^k indices, k growing from 0 (every
// point kept, but of a run of non-finite values only its first) by one whenever more
// than `room` points are kept. So a series of up to `room` points is kept whole, and a
// longer one keeps room/16 buckets or more. A pixel
// column that spans whole buckets has among the kept points the same first, last, lowest
// and highest point as among all (m4.h); where a column's edge cuts a bucket, an extreme
// lies across the edge by less than one bucket.
class Reducer {
public:
    static constexpr std::size_t default_room = std::size_t(1) << 17;

    // A room below 32 is taken as 32 (a bucket may keep 14 points).
    explicit Reducer(std::size_t room = default_room) : room_(room < 32 ? 32 : room) {}

    void add(double v);
    // The points kept; the reducer starts again from none.
    Reduced take();

    std::uint64_t count() const { return kept_.count; }
    // The width of the buckets, in indices.
    std::uint64_t bucket() const { return std::uint64_t(1) << shift_; }

private:
    void keep(BucketGrouping::Point p);
    void coarsen();

    std::size_t room_;
    unsigned shift_ = 0;
    BucketGrouping open_{0};
    Reduced kept_;
};

template <class Emit>
void BucketGrouping::add(Point p, Emit&& emit)
{
    const std::uint64_t bucket = p.index >> shift_;
    if (in_bucket_ && bucket != bucket_) close(emit);
    in_bucket_ = true;
    bucket_ = bucket;
    if (std::isfinite(p.value)) {
        in_break_ = false;
        run_.add(p);
        return;
    }
    if (in_break_) return;
    in_break_ = true;
    if (breaks_ == 0) {
        run_.close(emit);
        emit(p);
        breaks_ = 1;
        return;
    }
    middle_.join(run_);
    run_.open = false;
    latest_break_ = p;
    breaks_ = 2;
}

template <class Emit>
void BucketGrouping::close(Emit&& emit)
{
    if (breaks_ == 2) {
        middle_.close(emit);
        emit(latest_break_);
    }
    run_.close(emit);
    breaks_ = 0;
    in_bucket_ = false;
}

}  // namespace plot
