#include "windows1251.h"

namespace edge {

namespace {

// Decodes the UTF-8 sequence at text[i], advancing i; malformed bytes decode to '?'.
char32_t next_code_point(std::string_view text, std::size_t& i)
{
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return U'?';
    char32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return U'?';
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

char cp1251_byte(char32_t cp)
{
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0x410 && cp <= 0x44F) return static_cast<char>(0xC0 + (cp - 0x410));  // А..я
    if (cp == 0x401) return static_cast<char>(0xA8);                                // Ё
    if (cp == 0x451) return static_cast<char>(0xB8);                                // ё
    return '?';
}

}  // namespace

std::string to_cp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) out += cp1251_byte(next_code_point(utf8, i));
    return out;
}

}  // namespace edge
