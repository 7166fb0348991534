#include "reduction.h"

namespace plot {

void Reducer::keep(BucketGrouping::Point p)
{
    kept_.index.push_back(p.index);
    kept_.values.push_back(p.value);
}

void Reducer::add(double v)
{
    const BucketGrouping::Point p{kept_.count++, v};
    if (open_.extend(p)) return;
    if (!std::isfinite(v)) ++kept_.non_finite;
    open_.add(p, [this](BucketGrouping::Point q) { keep(q); });
    if (kept_.index.size() > room_) coarsen();
}

// Regroups the points kept into buckets twice as wide, in place (a group hands on no more
// points than were read into it, so the writing never overtakes the reading), until at
// most half the room is used. The open group is closed first: the next point starts a
// new one, which keeps at most a few points more.
void Reducer::coarsen()
{
    open_.close([this](BucketGrouping::Point q) { keep(q); });
    do {
        if (shift_ < 63) ++shift_;
        BucketGrouping coarser(shift_);
        std::size_t out = 0;
        const auto emit = [&](BucketGrouping::Point q) {
            kept_.index[out] = q.index;
            kept_.values[out] = q.value;
            ++out;
        };
        for (std::size_t k = 0; k < kept_.index.size(); ++k) coarser.add({kept_.index[k], kept_.values[k]}, emit);
        coarser.close(emit);
        kept_.index.resize(out);
        kept_.values.resize(out);
    } while (kept_.index.size() > room_ / 2 && shift_ < 63);
    open_.widen(shift_);
}

Reduced Reducer::take()
{
    open_.close([this](BucketGrouping::Point q) { keep(q); });
    kept_.bucket = bucket();
    Reduced r = std::move(kept_);
    kept_ = Reduced{};
    shift_ = 0;
    open_ = BucketGrouping(0);
    return r;
}

}  // namespace plot
