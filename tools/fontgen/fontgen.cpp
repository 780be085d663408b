// fontgen FONT.psf[.gz] OUT.cpp: reads an 8x8 PSF console font (version 1 or 2, gzip-compressed
// or not) and writes a C++ source with the glyphs of the printable ASCII characters, looked up
// through the font's Unicode table when it has one.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Font {
    std::vector<std::uint8_t> glyphs;  // count * height bytes, one byte per row
    unsigned count = 0;
    unsigned height = 0;
    std::map<unsigned, unsigned> glyph_of;  // code point -> glyph index
};

unsigned le32(const std::vector<std::uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | unsigned(d[at + 3]) << 24;
}

bool read_psf1(const std::vector<std::uint8_t>& d, Font& f) {
    if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return false;
    const unsigned mode = d[2];
    f.height = d[3];
    f.count = (mode & 1) ? 512 : 256;
    const size_t start = 4, size = size_t(f.count) * f.height;
    if (d.size() < start + size) return false;
    f.glyphs.assign(d.begin() + start, d.begin() + start + size);
    if (mode & 2) {
        size_t at = start + size;
        for (unsigned g = 0; g < f.count && at + 1 < d.size(); ++g) {
            for (; at + 1 < d.size(); at += 2) {
                const unsigned u = d[at] | d[at + 1] << 8;
                if (u == 0xFFFF) {
                    at += 2;
                    break;
                }
                if (u != 0xFFFE && !f.glyph_of.count(u)) f.glyph_of[u] = g;
            }
        }
    }
    return true;
}

bool read_psf2(const std::vector<std::uint8_t>& d, Font& f) {
    if (d.size() < 32 || le32(d, 0) != 0x864ab572) return false;
    const unsigned header = le32(d, 8), flags = le32(d, 12);
    f.count = le32(d, 16);
    const unsigned bytes = le32(d, 20);
    f.height = le32(d, 24);
    if (le32(d, 28) != 8 || bytes != f.height) return false;
    const size_t size = size_t(f.count) * bytes;
    if (d.size() < header + size) return false;
    f.glyphs.assign(d.begin() + header, d.begin() + header + size);
    if (flags & 1) {
        size_t at = header + size;
        for (unsigned g = 0; g < f.count && at < d.size(); ++g) {
            while (at < d.size() && d[at] != 0xFF) {
                unsigned c = d[at], u = 0, extra = 0;
                if (c < 0x80)
                    u = c;
                else if ((c & 0xE0) == 0xC0) {
                    u = c & 0x1F;
                    extra = 1;
                } else if ((c & 0xF0) == 0xE0) {
                    u = c & 0x0F;
                    extra = 2;
                } else if (c == 0xFE) {
                    ++at;
                    continue;
                } else {
                    u = c & 0x07;
                    extra = 3;
                }
                for (unsigned i = 0; i < extra && at + 1 + i < d.size(); ++i)
                    u = u << 6 | (d[at + 1 + i] & 0x3F);
                at += 1 + extra;
                if (!f.glyph_of.count(u)) f.glyph_of[u] = g;
            }
            ++at;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fontgen FONT.psf.gz OUT.cpp\n";
        return 2;
    }
    const std::string command = std::string("gzip -dcf '") + argv[1] + "'";
    FILE* in = popen(command.c_str(), "r");
    if (!in) return 1;
    std::vector<std::uint8_t> data;
    for (int c; (c = std::fgetc(in)) != EOF;) data.push_back(static_cast<std::uint8_t>(c));
    pclose(in);
    if (!std::freopen(argv[2], "w", stdout)) {
        std::cerr << "fontgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    Font f;
    if (!read_psf1(data, f) && !read_psf2(data, f)) {
        std::cerr << "fontgen: not an 8-pixel-wide PSF font\n";
        return 1;
    }
    if (f.height != 8) {
        std::cerr << "fontgen: the font is " << f.height << " pixels high, not 8\n";
        return 1;
    }
    std::printf("// Generated at build time from the console font; do not edit.\n");
    // The font's header declares the table, so that the two cannot disagree.
    std::printf("#include \"canvas/font.h\"\nnamespace orbiline {\n");
    std::printf("const std::uint8_t kFont8x8[128][8] = {\n");
    for (unsigned c = 0; c < 128; ++c) {
        std::printf("  {");
        const bool printable = c >= 32 && c < 127;
        unsigned g = c;
        if (printable && !f.glyph_of.empty()) g = f.glyph_of.count(c) ? f.glyph_of[c] : 0;
        for (unsigned r = 0; r < 8; ++r)
            std::printf("0x%02x%s", printable && g < f.count ? f.glyphs[g * 8 + r] : 0,
                        r < 7 ? "," : "");
        std::printf("},\n");
    }
    std::printf("};\n}  // namespace orbiline\n");
    return 0;
}
