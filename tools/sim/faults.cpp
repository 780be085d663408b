/*
 * Builds the bytes of one epoch from a generator seeded afresh for each index, so a second can be
 * produced again without replaying those before it. NMEA output returns at once and takes neither
 * junk nor cuts; otherwise optional junk lines come first and the sentence, whole or shortened,
 * follows.
 */
#include "sim/faults.h"

#include <array>

#include "sim/nmea.h"
#include "sim/rng.h"
#include "sim/sentence.h"

namespace orbiline::sim {

namespace {

constexpr std::array<const char*, 5> kChatter{"IPS-3000 READY", "@SKB", "ROM V1.2", "++++", "SONY"};

std::string random_text(Rng& rng, int length, bool binary) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        int c = binary ? rng.between(1, 255) : rng.between(32, 126);
        // Only the binary range can reach these three values; printable text starts at 32.
        if (c == 10 || c == 13 || c == 26) c = '?';  // would end the line or the input
        text += static_cast<char>(c);
    }
    // Keeps random text from opening with the sentence header by chance.
    if (text.size() >= 4 && text.compare(0, 4, "SONY") == 0) text[0] = 's';
    return text;
}

std::string junk_body(Rng& rng) {
    switch (rng.between(0, 6)) {
        case 0:
            return "";
        case 1:
            return kChatter[rng.between(0, kChatter.size() - 1)];
        case 2:
            return "SONY00" + random_text(rng, rng.between(0, 100), false);
        case 3:
            return "sony01" + random_text(rng, rng.between(0, 100), false);
        case 4:
            return "SONY  " + random_text(rng, rng.between(0, 100), false);
        case 5:
            return random_text(rng, rng.between(1, 60), false);
        default:
            return random_text(rng, rng.between(1, 40), true);
    }
}

}  // namespace

std::string junk_line(std::uint64_t seed, std::size_t index, int k) {
    // The factor 8 keeps the pairs apart while k is below 8: index 5 with k 2 gives 42, and index
    // 6 starts at 48.
    Rng rng(mix(seed, 0x4A554E4B, index * 8 + static_cast<std::size_t>(k)));
    return junk_body(rng) + "\r\n";
}

std::string stream_bytes(const StreamSettings& s, const Epoch& e, std::size_t index) {
    if (s.nmea) return nmea_epoch(e, s.nmea_format);
    Rng rng(mix(s.seed, 0x4641554C, index));
    std::string out;
    if (s.noise && rng.one_in(4)) {
        const int lines = rng.between(1, 3);
        for (int k = 0; k < lines; ++k) out += junk_line(s.seed, index, k);
    }
    std::string line = receiver_sentence(e, sentence_number(index), s.mode, s.local_offset_minutes);
    // Cut before CR LF is added, so a short sentence still ends its line. The draw happens only
    // with short_lines on, and the noise draws come before it, so switching noise on changes which
    // sentences are cut.
    if (s.short_lines && rng.one_in(12)) line.resize(rng.between(6, kSentenceLength - 1));
    out += line;
    out += "\r\n";
    return out;
}

}  // namespace orbiline::sim
