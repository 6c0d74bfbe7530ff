#pragma once

#include "backup/data/BackupStatements.h"

// Inside the data module only: the text and values of a statement.
namespace backup::detail {

struct StatementAccess {
    template <typename S>
    static S Make(std::string sql, std::vector<DbValue> values) {
        S s;
        s.sql_ = std::move(sql);
        s.values_ = std::move(values);
        return s;
    }
    template <typename S>
    static const std::string& Text(const S& s) {
        return s.sql_;
    }
    template <typename S>
    static const std::vector<DbValue>& Values(const S& s) {
        return s.values_;
    }
};

}  // namespace backup::detail
