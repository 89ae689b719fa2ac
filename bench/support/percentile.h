#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

// The nearest-rank percentile of sorted, non-empty values: fraction 0.99 is the value below
// which 99 % of them lie. Every benchmark quotes its p50, p95 and p99 this one way.
inline double Percentile(const std::vector<double>& sorted, double fraction)
{
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace bench
