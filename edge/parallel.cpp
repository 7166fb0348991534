#include "parallel.h"

#include <algorithm>
#include <exception>
#include <vector>

#if TABULATE_THREADS
#include <system_error>
#include <thread>

#include "platform.h"
#endif

namespace edge {

#if TABULATE_THREADS

// One thread for each processor this process may use beside the calling one's, up to
// three, which compose a table's lines as fast as the system writes them: more would
// only take memory and processors that others may want.
int spare_threads()
{
    return std::min(platform::usable_processors() - 1, 3);
}

void in_parallel(int count, const core::RangeBody& body)
{
    // Fewer points than this cost less than starting a thread.
    constexpr int shortest = 1 << 15;
    const int threads = std::min(spare_threads(), count / shortest);
    if (threads <= 0) {
        core::in_one_range(count, body);
        return;
    }
    const auto bound = [&](int k) { return static_cast<int>(static_cast<long long>(count) * k / (threads + 1)); };
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads) + 1);
    const auto run = [&](int k) {
        try {
            body(bound(k), bound(k + 1));
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> started;
    int k = 1;
    try {
        for (; k <= threads; ++k) started.emplace_back(run, k);
    } catch (const std::system_error&) {  // the ranges of threads not started run here
    }
    run(0);
    for (int rest = k; rest <= threads; ++rest) run(rest);
    for (std::thread& t : started) t.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}

#else

int spare_threads() { return 0; }

void in_parallel(int count, const core::RangeBody& body) { core::in_one_range(count, body); }

#endif

}  // namespace edge
