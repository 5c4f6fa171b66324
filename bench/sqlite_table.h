#pragma once
// The varied wines in an SQLite table, for the benchmarks that set our searches beside a
// database's: one row per wine (the wine number as rowid, fields 1..42 as f1..f42, and the
// vintage's year as a number for ranges), an index for each of the four orders, and the
// queries' rows taken as a program would take them: the 19 inventory texts of each.

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/record_layout.h"
#include "tools/csv.h"

namespace corklore::bench {

inline void sqlite_ok(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) { sqlite_ok(sqlite3_open(path.c_str(), &db), db, "open"); }
  ~Db() { sqlite3_close(db); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  void exec(const std::string& sql) const {
    sqlite_ok(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
  }
};

// A statement prepared once and run again and again.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  sqlite3* db;
  Statement(const Db& d, const std::string& sql) : db(d.db) {
    sqlite_ok(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool step() {
    const int rc = sqlite3_step(stmt);
    sqlite_ok(rc, db, "step");
    return rc == SQLITE_ROW;
  }
  void reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

inline std::string wines_table_sql() {
  std::string sql = "CREATE TABLE wines(number INTEGER PRIMARY KEY, vintage_year INTEGER";
  for (int f = 1; f <= kColourCodeField; ++f) sql += ", f" + std::to_string(f) + " TEXT";
  return sql + ");";
}

// The four orders: appellation, producer, type and country, vintage.
inline constexpr const char* kWinesIndexesSql =
    "CREATE INDEX by_appellation ON wines(f1, f2, f3);"
    "CREATE INDEX by_producer ON wines(f2, f4, f1, f3);"
    "CREATE INDEX by_type_country ON wines(f4, f5, f6, f1, f2, f3);"
    "CREATE INDEX by_vintage ON wines(vintage_year, f1, f2);";

inline std::string wines_insert_sql() {
  std::string sql = "INSERT INTO wines VALUES(?, ?";
  for (int f = 1; f <= kColourCodeField; ++f) sql += ", ?";
  return sql + ");";
}

inline int vintage_year(const std::string& vintage) { return vintage == "NV" ? 0 : std::atoi(vintage.c_str()); }

// The CSV text (a header row, then one row per wine) split by our own CSV reader, each row
// bound and inserted, all in one transaction, into the table with its indexes. The number of
// rows inserted.
inline int sqlite_insert_csv(const std::string& path, const std::string& csv_text) {
  Db db(path);
  db.exec(wines_table_sql());
  db.exec(kWinesIndexesSql);
  db.exec("BEGIN");
  Statement insert(db, wines_insert_sql());
  const auto records = csv::parse(csv_text);
  int number = 0;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const auto& row = records[r].fields;
    sqlite3_bind_int(insert.stmt, 1, ++number);
    sqlite3_bind_int(insert.stmt, 2, vintage_year(row[2]));
    for (int f = 1; f <= kColourCodeField; ++f)
      sqlite3_bind_text(insert.stmt, f + 2, row[f - 1].data(), static_cast<int>(row[f - 1].size()), SQLITE_STATIC);
    insert.step();
    insert.reset();
  }
  db.exec("COMMIT");
  return number;
}

// SELECT of the wine number and the 19 inventory fields under `where`.
inline std::string select_inventory_sql(const std::string& where) {
  std::string sql = "SELECT number";
  for (int f = 1; f <= kInventoryFields; ++f) sql += ", f" + std::to_string(f);
  return sql + " FROM wines WHERE " + where;
}

// Steps through a query's rows taking the 19 inventory texts of each; the wine numbers, in
// the order the rows came. The statement is reset (its bindings cleared) afterwards.
inline std::vector<int> sqlite_rows(Statement& query) {
  std::vector<int> numbers;
  std::size_t bytes = 0;
  while (query.step()) {
    numbers.push_back(sqlite3_column_int(query.stmt, 0));
    for (int f = 1; f <= kInventoryFields; ++f) {
      const unsigned char* text = sqlite3_column_text(query.stmt, f);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(query.stmt, f)) + (text != nullptr);
    }
  }
  // The texts are taken: their lengths reach the caller with the numbers.
  numbers.reserve(numbers.size() + (bytes & 1));
  query.reset();
  return numbers;
}

}  // namespace corklore::bench
