/*
 * Reads a database value as the kind the caller asks for, whatever kind is stored. Each conversion
 * tests the variant's kinds in turn and falls back to 0, an empty text or nullopt, so a caller
 * that must tell a real 0 from a fallback has to ask for the kind first.
 */
#include "backup/data/DbValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "backup/data/DateTimeTexts.h"

namespace backup {

std::int64_t DbValue::Int() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // Casting a double outside the range of int64 is undefined, so such values, NaN and the
        // infinities read as 0.
        if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return 0;
        return static_cast<std::int64_t>(*d);
    }
    if (auto* s = std::get_if<std::string>(&v_)) {
        std::int64_t out = 0;
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be a number: "12a" and " 12" both give 0.
        if (ec != std::errc() || end != s->data() + s->size()) return 0;
        return out;
    }
    return 0;
}

double DbValue::Real() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* s = std::get_if<std::string>(&v_)) {
        double out = 0;
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        if (ec != std::errc() || end != s->data() + s->size()) return 0;
        return out;
    }
    return 0;
}

std::string DbValue::Text() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v_)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        return buf;
    }
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return {};
}

std::optional<DATE> DbValue::Time() const {
    if (auto* s = std::get_if<std::string>(&v_)) return ParseDbTime(*s);
    return std::nullopt;
}

int DbRowSet::Column(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Case counts, and of two equal names the first wins.
        if (columns[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace backup
