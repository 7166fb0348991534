// memcmp for the plotting worker's module: the C library's compares byte by byte where
// either pointer is not on a 4-byte boundary, which is nearly always so for the lines of
// a table compared with the run recomputed, or with the fixed texts of their layout.
// WebAssembly loads 8 bytes from any address at the cost of one: the bytes are compared
// 8 at a time, and the first that differs is found in the word that holds it.
// Built without the compiler's own knowledge of memcmp, so that it does not call itself.

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int memcmp(const void* left, const void* right, std::size_t n)
{
    const unsigned char* l = static_cast<const unsigned char*>(left);
    const unsigned char* r = static_cast<const unsigned char*>(right);
    for (; n >= 8; n -= 8, l += 8, r += 8) {
        std::uint64_t a, b;
        __builtin_memcpy(&a, l, 8);
        __builtin_memcpy(&b, r, 8);
        if (a != b) break;
    }
    for (; n && *l == *r; --n, ++l, ++r) {}
    return n ? *l - *r : 0;
}
