#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One argument of FormatText: an integer, a floating-point number or a text.
class TextArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    template <std::integral T>
    TextArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Signed;
            i_ = static_cast<long long>(v);
        } else {
            kind_ = Kind::Unsigned;
            u_ = static_cast<unsigned long long>(v);
        }
    }
    template <std::floating_point T>
    TextArg(T v) : kind_(Kind::Real), d_(static_cast<double>(v)) {}
    TextArg(const char* s) : kind_(Kind::Text), s_(s ? s : "") {}
    TextArg(std::string s) : kind_(Kind::Text), s_(std::move(s)) {}
    TextArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
    TextArg(const QString& s) : kind_(Kind::Text), s_(s.toStdString()) {}

    Kind kind() const { return kind_; }
    long long AsSigned() const { return kind_ == Kind::Unsigned ? static_cast<long long>(u_) : i_; }
    unsigned long long AsUnsigned() const { return kind_ == Kind::Signed ? static_cast<unsigned long long>(i_) : u_; }
    double AsReal() const {
        return kind_ == Kind::Real ? d_ : kind_ == Kind::Signed ? static_cast<double>(i_) : static_cast<double>(u_);
    }
    const std::string& AsText() const { return s_; }

private:
    Kind kind_ = Kind::Signed;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    std::string s_;
};

// printf-style formatting that cannot be misled by its format: each
// conversion (%d %i %u %x %X %o %c with flags, width, precision and the
// length letters h hh l ll I64; %s %S; %f %e %g; %%) must meet an argument of
// its kind (texts for %s, integers for the integer ones, numbers for the
// floating ones), and the counts must agree. Integers without ll or I64 are
// taken as 32-bit, as the texts were written for. On any mismatch `ok` is
// set false and the format comes back as it stands.
std::string FormatText(std::string_view format, std::initializer_list<TextArg> args, bool* ok = nullptr);
std::string FormatText(std::string_view format, const std::vector<TextArg>& args, bool* ok = nullptr);

}  // namespace platform
