/*
 * Fills a fixture database with one INSERT: a recursive counter supplies the names, and crossing
 * it with three values gives each name three matches.
 */
#include "ui/qib/bench/opponent_names.h"

#include <windows.h>

#include "tests/support/fixture_database.h"

bool BuildNames(const std::string& path, int names) {
    testing_support::FixtureDatabase db(path);
    char sql[1000];
    // wsprintfA turns %% into %, leaving the percent signs SQLite needs. Name i = 2, match j = 1
    // falls 7 steps after the base time.
    wsprintfA(sql,
              "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < %d), "
              "m(j) AS (VALUES (0), (1), (2)) "
              "INSERT INTO trackrecord(timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
              "SELECT 130000000000000000 + (i * 3 + j) * 600000000, 'Player', i %% 15, "
              "CASE WHEN (i + j) %% 3 THEN 2 ELSE 0 END, "
              "CASE WHEN i %% 2 THEN printf('Rival%%05d', i) ELSE printf(CAST(x'955C8EA6835C' AS TEXT) || '%%05d', i) END, "
              "j * 5, CASE WHEN (i + j) %% 3 THEN 1 ELSE 2 END FROM k, m",
              names);
    return db.Exec(sql);
}
