#include "table_writer.h"

#include "parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <vector>

#if TABULATE_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace edge {

void throw_line_too_long() { throw std::length_error("table line longer than its room"); }

void put_logged(const Block& block, std::ostream& log, std::ostream& shown)
{
    put(log, block.written.view());
    if (log) log.flush();
    put(shown, block.shown.view());
    shown.flush();
}

namespace {

void compose_block(const ComposeBlock& compose, int count, int b, Block& block)
{
    block.shown.clear();
    block.written.clear();
    compose(b * BlockText::lines, std::min(count, (b + 1) * BlockText::lines), block);
}

// This thread composes each block, then writes it.
void compose_and_write(int count, const ComposeBlock& compose, const WriteBlock& write)
{
    Block block;
    for (int b = 0; b * BlockText::lines < count; ++b) {
        compose_block(compose, count, b, block);
        write(block);
    }
}

#if TABULATE_THREADS

// Threads that compose the blocks ahead, each into the first free one of a ring of
// slots; the calling thread writes them in order and frees their slots, and while the
// block it is to write is not ready, composes the next one itself (where the threads
// have fewer cores than they are, it would otherwise only wait).
class Composers {
public:
    Composers(int count, const ComposeBlock& compose, int workers)
        : count_(count), blocks_((count + BlockText::lines - 1) / BlockText::lines), compose_(compose),
          slots_(static_cast<std::size_t>(workers) + 2)
    {
        try {
            for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {  // fewer threads, or none
        }
    }
    Composers(const Composers&) = delete;
    Composers& operator=(const Composers&) = delete;
    ~Composers()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        slot_free_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    bool running() const { return !threads_.empty(); }

    void write_all(const WriteBlock& write)
    {
        for (int b = 0; b < blocks_; ++b) {
            Slot& slot = slot_of(b);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                while (!slot.ready && !failure_) {
                    if (free_slot())
                        compose_next(lock);
                    else
                        slot_ready_.wait(lock);
                }
                if (failure_) std::rethrow_exception(failure_);
            }
            write(slot.block);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                slot.ready = false;
                ++written_;
            }
            slot_free_.notify_one();
        }
    }

private:
    // A cache line of its own: a composer updates its block's ends for every line, and
    // a slot that shared its line with the next would stall the thread composing that.
    struct alignas(64) Slot {
        Block block;
        bool ready = false;
    };

    Slot& slot_of(int b) { return slots_[static_cast<std::size_t>(b) % slots_.size()]; }

    // Whether the next block to compose has a slot: once the block a ring before it is
    // written. With the mutex held.
    bool free_slot() const { return next_ < blocks_ && next_ < written_ + static_cast<int>(slots_.size()); }

    // Composes the next block into its slot, the mutex unlocked meanwhile; a failure is
    // kept for the writer, and ends the composing.
    void compose_next(std::unique_lock<std::mutex>& lock)
    {
        const int b = next_++;
        Slot& slot = slot_of(b);
        lock.unlock();
        try {
            compose_block(compose_, count_, b, slot.block);
        } catch (...) {
            lock.lock();
            if (!failure_) failure_ = std::current_exception();
            slot_ready_.notify_one();
            slot_free_.notify_all();
            return;
        }
        lock.lock();
        slot.ready = true;
        slot_ready_.notify_one();
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            slot_free_.wait(lock, [&] { return stop_ || failure_ || next_ >= blocks_ || free_slot(); });
            if (stop_ || failure_ || next_ >= blocks_) return;
            compose_next(lock);
        }
    }

    const int count_;
    const int blocks_;
    const ComposeBlock& compose_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    // Waking only the thread that can go on: the writer when a block is composed, one
    // composer when a slot is freed (all at a failure and at the end).
    std::condition_variable slot_ready_, slot_free_;
    int next_ = 0;                     // the next block to compose
    int written_ = 0;                  // the blocks written
    bool stop_ = false;
    std::exception_ptr failure_;
};

#endif

}  // namespace

void write_in_blocks(int count, const ComposeBlock& compose, const WriteBlock& write, int workers)
{
    const int blocks = (count + BlockText::lines - 1) / BlockText::lines;
#if TABULATE_THREADS
    if (workers > 0 && blocks > 1) {
        Composers composers(count, compose, std::min(workers, blocks - 1));
        if (composers.running()) {
            composers.write_all(write);
            return;
        }
    }
#else
    (void)workers;
    (void)blocks;
#endif
    compose_and_write(count, compose, write);
}

void write_in_blocks(int count, const ComposeBlock& compose, const WriteBlock& write)
{
    write_in_blocks(count, compose, write, spare_threads());
}

}  // namespace edge
