// UTF-16 / UTF-8 conversion for texts crossing the VST3 interfaces.
#include "host/strings.h"

namespace vsthost {

// Writes one code point as 1 to 4 bytes. For example, U+20AC becomes E2 82 AC. Callers pass only
// values up to U+10FFFF.
static void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf16ToUtf8(const Steinberg::char16* text, size_t maxUnits) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
        // The cast reads each unit as an unsigned 16-bit value.
        char32_t u = static_cast<char16_t>(text[i]);
        // A high surrogate is paired only when its low half still lies within maxUnits. For
        // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < maxUnits) {
            char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // Any surrogate that did not pair above is replaced with U+FFFD.
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

// Decodes one UTF-8 sequence at `i`, advancing it; malformed input yields U+FFFD and one byte.
static char32_t nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    // The lead byte decides the number of continuation bytes: 0xxxxxxx takes 0, 110xxxxx takes 1,
    // 1110xxxx takes 2 and 11110xxx takes 3. Anything else, such as a stray continuation byte,
    // gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    i += extra + 1;
    // The whole sequence has already been skipped, so an overlong form such as C0 80 (value 0,
    // below 0x80) consumes both of its bytes.
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

void utf8ToUtf16(const std::string& text, Steinberg::char16* out, size_t capacity) {
    if (!out || capacity == 0) return;
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = nextCodePoint(text, i);
        if (c >= 0x10000) {
            // Leaves room for the terminator, and stops instead of splitting a pair. With capacity
            // 4, two BMP characters fill n = 2, and a following pair stops the loop because 2 + 2
            // >= 4.
            if (n + 2 >= capacity) break;
            out[n++] = static_cast<Steinberg::char16>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<Steinberg::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            if (n + 1 >= capacity) break;
            out[n++] = static_cast<Steinberg::char16>(c);
        }
    }
    // Always in bounds, since n < capacity is kept throughout.
    out[n] = 0;
}

}  // namespace vsthost
