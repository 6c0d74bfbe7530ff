/*
 * Expands a printf-style format by taking each directive apart and rebuilding it, so that snprintf
 * only gets specifiers chosen here, each with a value of the matching C type. FormatText gathers
 * pointers to the arguments for FormatChecked, which walks the format once, consumes one argument
 * per conversion and has Append print each rebuilt directive. A false from any step ends the walk;
 * FormatText then drops the partial output and returns the format itself.
 */
#include "platform/TextFormat.h"

#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Larger widths are taken for mistakes, not layout.
constexpr int kMaxWidth = 512;

// The size an integer is narrowed to before printing. None stands for 32 bits, and a lone l or L
// leaves it at None.
enum class Length { None, Short, Char, Long64 };

template <class T>
bool Append(std::string& out, const std::string& directive, T value) {
    // The first call only measures. The buffer gets one byte more for the terminator, which is not
    // appended to the output.
    int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n < 0) return false;
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), directive.c_str(), value);
    out.append(buf.data(), static_cast<std::size_t>(n));
    return true;
}

bool ReadNumber(std::string_view f, std::size_t& i, int& value) {
    value = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        value = value * 10 + (f[i] - '0');
        // Checked after each digit, so the value stays far from int overflow: 600 passes as 60 and
        // is refused at 600. No digits at all give 0 and true.
        if (value > kMaxWidth) return false;
        ++i;
    }
    return true;
}

bool FormatChecked(std::string_view f, const std::vector<const TextArg*>& args, std::string& out) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out.push_back(f[i]);
            continue;
        }
        if (++i >= f.size()) return false;
        if (f[i] == '%') {
            out.push_back('%');
            continue;
        }
        // Flags are taken before the width, so in %08d the 0 is a flag and the width read is 8.
        std::string directive = "%";
        while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) directive.push_back(f[i++]);
        int width = 0, precision = -1;
        if (!ReadNumber(f, i, width)) return false;
        if (width) directive += std::to_string(width);
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (!ReadNumber(f, i, precision)) return false;
            directive += "." + std::to_string(precision);
        }
        // The length letters are read but kept out of the directive; the conversions below add the
        // length that fits the type they pass.
        Length length = Length::None;
        if (f.substr(i, 3) == "I64" || f.substr(i, 2) == "ll") {
            length = Length::Long64;
            i += f[i] == 'I' ? 3 : 2;
        } else if (f.substr(i, 2) == "hh") {
            length = Length::Char;
            i += 2;
        } else if (i < f.size() && f[i] == 'h') {
            length = Length::Short;
            ++i;
        } else if (i < f.size() && (f[i] == 'l' || f[i] == 'L')) {
            ++i;  // long is 32 bits where these texts come from
        }
        if (i >= f.size() || next >= args.size()) return false;
        const TextArg& arg = *args[next++];
        char conv = f[i];
        bool isInt = arg.kind() != TextArg::Kind::Real && arg.kind() != TextArg::Kind::Text;
        switch (conv) {
        case 'd':
        case 'i': {
            if (!isInt) return false;
            long long v = arg.AsSigned();
            // With plain %d, 4294967295 becomes -1. The narrowed value still sits in a long long,
            // hence the fixed lld below.
            if (length == Length::None) v = static_cast<std::int32_t>(v);
            if (length == Length::Short) v = static_cast<std::int16_t>(v);
            if (length == Length::Char) v = static_cast<std::int8_t>(v);
            if (!Append(out, directive + "lld", v)) return false;
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            if (!isInt) return false;
            unsigned long long v = arg.AsUnsigned();
            // A signed -1 prints as ffffffff with %x and as ff with %hhx; with %llx it keeps all
            // 64 bits.
            if (length == Length::None) v = static_cast<std::uint32_t>(v);
            if (length == Length::Short) v = static_cast<std::uint16_t>(v);
            if (length == Length::Char) v = static_cast<std::uint8_t>(v);
            if (!Append(out, directive + "ll" + conv, v)) return false;
            break;
        }
        case 'c':
            if (!isInt) return false;
            if (!Append(out, directive + "c", static_cast<int>(static_cast<unsigned char>(arg.AsSigned())))) return false;
            break;
        case 's':
        case 'S':
            if (arg.kind() != TextArg::Kind::Text) return false;
            if (!Append(out, directive + "s", arg.AsText().c_str())) return false;
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            // Integers are accepted here as well, since AsReal converts them to double.
            if (arg.kind() == TextArg::Kind::Text) return false;
            if (!Append(out, directive + conv, arg.AsReal())) return false;
            break;
        default:
            return false;
        }
    }
    // Arguments left over count as a mismatch, just as too few do.
    return next == args.size();
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<TextArg> args, bool* ok) {
    return FormatText(format, std::vector<TextArg>(args), ok);
}

std::string FormatText(std::string_view format, const std::vector<TextArg>& args, bool* ok) {
    std::vector<const TextArg*> list;
    for (const TextArg& a : args) list.push_back(&a);
    std::string out;
    bool good = FormatChecked(format, list, out);
    if (ok) *ok = good;
    return good ? out : std::string(format);
}

}  // namespace platform
