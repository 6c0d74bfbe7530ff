#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ComDate.h"

namespace backup {

// One column value as the backup databases hand it over: Null, an integer, a
// floating-point number or a text. Date-times are texts in the databases'
// own form (see DateTimeTexts.h); Time() reads them.
class DbValue {
public:
    DbValue() = default;
    DbValue(std::int64_t v) : v_(v) {}
    DbValue(int v) : v_(static_cast<std::int64_t>(v)) {}
    DbValue(double v) : v_(v) {}
    DbValue(std::string v) : v_(std::move(v)) {}
    DbValue(const char* v) : v_(std::string(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool IsReal() const { return std::holds_alternative<double>(v_); }
    bool IsText() const { return std::holds_alternative<std::string>(v_); }

    // The value as a number: Null and texts that are no number read as 0,
    // reals are cut toward zero.
    std::int64_t Int() const;
    double Real() const;
    // The value as text: Null reads as "", numbers in decimal.
    std::string Text() const;
    // The text itself without a copy; nullptr for any other kind.
    const std::string* TextPtr() const { return std::get_if<std::string>(&v_); }
    // A stored date-time; nullopt for Null or a text of another form.
    std::optional<DATE> Time() const;

    friend bool operator==(const DbValue&, const DbValue&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

using DbRow = std::vector<DbValue>;

// The rows of a query as it was run, with the names of its columns.
struct DbRowSet {
    std::vector<std::string> columns;
    std::vector<DbRow> rows;

    // The index of a column by name; -1 when there is none.
    int Column(std::string_view name) const;
};

}  // namespace backup
