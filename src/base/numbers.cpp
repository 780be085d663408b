#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/errors.h"

namespace orbiline {

namespace {

// Walks a text while skipping the characters that never count: blanks, tabs and line feeds.
class NumberCursor {
  public:
    explicit NumberCursor(std::string_view text) : text_(text) { skip(); }
    bool done() const { return at_ >= text_.size(); }
    char peek() const { return done() ? '\0' : text_[at_]; }
    char upper() const {
        const char c = peek();
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    void next() {
        ++at_;
        skip();
    }
    bool take(char wanted) {
        if (upper() != wanted) return false;
        next();
        return true;
    }

  private:
    void skip() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n'))
            ++at_;
    }
    std::string_view text_;
    std::size_t at_ = 0;
};

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// "&H..." hexadecimal, "&O..." or "&..." octal; the cursor stands after the '&'.
double radix_number(NumberCursor& in) {
    int radix = 8;
    if (in.take('H'))
        radix = 16;
    else
        in.take('O');
    double value = 0;
    for (int d; (d = digit_value(in.upper())) < radix; in.next()) value = value * radix + d;
    return value;
}

// Decimal digits gathered into a fixed buffer as "digits e exponent" for std::from_chars.
class DecimalDigits {
  public:
    void add_digit(char c, bool after_point) {
        if (count_ == 0 && c == '0') {  // leading zeros carry no digits, only place
            if (after_point) --shift_;
            return;
        }
        if (count_ < kMaxDigits) {
            if (count_ < kExactDigits) mantissa_ = mantissa_ * 10 + static_cast<unsigned>(c - '0');
            digits_[count_++] = c;
            if (after_point) --shift_;
        } else if (!after_point) {
            ++shift_;  // digits beyond what a double can tell apart only scale the value
        }
    }
    double value(bool negative, long exponent) const {
        if (count_ == 0) return 0;
        const long total = std::clamp(exponent + shift_, -100000L, 100000L);
        const double v = count_ <= kExactDigits && total >= -22 && total <= 22
                             ? exact_value(total)
                             : parsed_value(total);
        return negative ? -v : v;
    }

  private:
    static constexpr int kMaxDigits = 40;
    // Up to 15 digits form an integer that a double holds exactly; scaled by a power of ten that
    // it also holds exactly (up to 10^22), one multiplication or division rounds correctly.
    static constexpr int kExactDigits = 15;

    double exact_value(long total) const {
        static constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double m = static_cast<double>(mantissa_);
        return total >= 0 ? m * kPowers[total] : m / kPowers[-total];
    }
    double parsed_value(long total) const {
        char buffer[kMaxDigits + 32];
        std::copy(digits_, digits_ + count_, buffer);
        const auto tail = std::to_chars(buffer + count_ + 1, buffer + sizeof buffer, total);
        buffer[count_] = 'e';
        double v = 0;
        const auto parsed = std::from_chars(buffer, tail.ptr, v);
        if (parsed.ec == std::errc::result_out_of_range)
            v = total > 0 ? std::numeric_limits<double>::max() : 0.0;
        return v;
    }

    std::uint64_t mantissa_ = 0;
    char digits_[kMaxDigits];  // the first count_ are set
    int count_ = 0;
    long shift_ = 0;
};

long exponent_part(NumberCursor& in) {
    if (in.upper() != 'E' && in.upper() != 'D') return 0;
    in.next();
    const bool negative = in.peek() == '-';
    if (in.peek() == '-' || in.peek() == '+') in.next();
    long exponent = 0;
    for (; in.peek() >= '0' && in.peek() <= '9'; in.next())
        exponent = std::min(exponent * 10 + (in.peek() - '0'), 1000000L);
    return negative ? -exponent : exponent;
}

double decimal_number(NumberCursor& in) {
    const bool negative = in.peek() == '-';
    if (in.peek() == '-' || in.peek() == '+') in.next();
    DecimalDigits digits;
    bool after_point = false, any_digit = false;
    for (;; in.next()) {
        const char c = in.peek();
        if (c >= '0' && c <= '9') {
            digits.add_digit(c, after_point);
            any_digit = true;
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return 0;
    return digits.value(negative, exponent_part(in));
}

// A number split into its significant digits (no trailing zeros) and the place of the point:
// value = 0.d1d2d3... x 10^point.
struct DigitForm {
    bool negative = false;
    char digits[24] = {};
    int count = 0;
    int point = 0;
};

// Rounds the exact decimal expansion in `text` ("d.ddd...e+XX", as printf writes it) to `keep`
// significant digits, half up on the first dropped digit.
DigitForm digit_form(const char* text, int keep) {
    DigitForm form;
    const char* p = text;
    if (*p == '-') {
        form.negative = true;
        ++p;
    }
    int taken = 0;
    char next = '0';
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p == '.') continue;
        if (taken < keep)
            form.digits[taken++] = *p;
        else if (taken++ == keep)
            next = *p;
    }
    form.point = *p == 'e' ? std::atoi(p + 1) + 1 : 0;
    form.count = std::min(taken, keep);
    if (next >= '5') {
        int i = form.count - 1;
        while (i >= 0 && form.digits[i] == '9') form.digits[i--] = '0';
        if (i >= 0) {
            ++form.digits[i];
        } else {
            form.digits[0] = '1';
            ++form.point;
        }
    }
    while (form.count > 0 && form.digits[form.count - 1] == '0') --form.count;
    return form;
}

void append_fixed(std::string& out, const DigitForm& f) {
    if (f.point <= 0) {
        out += '.';
        out.append(static_cast<std::size_t>(-f.point), '0');
        out.append(f.digits, static_cast<std::size_t>(f.count));
        return;
    }
    for (int i = 0; i < std::max(f.point, f.count); ++i) {
        if (i == f.point) out += '.';
        out += i < f.count ? f.digits[i] : '0';
    }
}

void append_exponent(std::string& out, const DigitForm& f, char letter) {
    out += f.digits[0];
    if (f.count > 1) {
        out += '.';
        out.append(f.digits + 1, static_cast<std::size_t>(f.count - 1));
    }
    const int e = f.point - 1;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%c%02d", letter, e < 0 ? '-' : '+', std::abs(e));
    out += buffer;
}

// The plain text: a blank or minus sign, then the digits with a point where one is needed;
// values too large or too small to show in `width` digits take an exponent.
std::string plain_text(const DigitForm& f, int width, char exponent_letter) {
    if (f.count == 0) return " 0";
    std::string out(1, f.negative ? '-' : ' ');
    const bool fits = f.point <= width && f.count - std::min(f.point, 0) <= width;
    if (fits)
        append_fixed(out, f);
    else
        append_exponent(out, f, exponent_letter);
    return out;
}

// Infinities and NaN never come from the program's own arithmetic; they get a short word.
std::string non_finite_text(double value) {
    if (std::isnan(value)) return " NaN";
    return value < 0 ? "-Inf" : " Inf";
}

}  // namespace

// Most receiver fields are blanks and a few digits: those are read in one pass here; any other
// text takes the general reading, which gives the same value for these.
// The whole syntax, for what the plain digits read inline are not.
double numeric_value_in_full(std::string_view text) {
    NumberCursor in(text);
    const double value = in.take('&') ? radix_number(in) : decimal_number(in);
    return value == 0 ? 0.0 : value;
}

double whole_part(double value) {
    return std::floor(value);
}

std::int16_t to_int16(double value) {
    const double r = round_half_even(value);
    if (!(r >= -32768.0 && r <= 32767.0)) throw ChannelError(6);
    return static_cast<std::int16_t>(r);
}

std::string plain_number_text(float value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(value));
    return plain_text(digit_form(buffer, 7), 7, 'E');
}

std::string plain_number_text(double value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    // Every double has an exact decimal expansion of at most 767 significant digits.
    char buffer[800];
    std::snprintf(buffer, sizeof buffer, "%.767e", value);
    return plain_text(digit_form(buffer, 16), 16, 'D');
}

}  // namespace orbiline
