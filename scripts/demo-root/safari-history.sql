-- The history database of the demo user's web browser: a few pages and their visits.
CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE, domain_expansion TEXT NULL, visit_count INTEGER NOT NULL, daily_visit_counts BLOB NOT NULL, weekly_visit_counts BLOB NULL, autocomplete_triggers BLOB NULL, should_recompute_derived_visit_counts INTEGER NOT NULL, visit_count_score INTEGER NOT NULL);
CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT, history_item INTEGER NOT NULL REFERENCES history_items(id) ON DELETE CASCADE, visit_time REAL NOT NULL, title TEXT NULL, load_successful BOOLEAN NOT NULL DEFAULT 1, http_non_get BOOLEAN NOT NULL DEFAULT 0, synthesized BOOLEAN NOT NULL DEFAULT 0, redirect_source INTEGER NULL UNIQUE, redirect_destination INTEGER NULL UNIQUE, origin INTEGER NOT NULL DEFAULT 0, generation INTEGER NOT NULL DEFAULT 0, attributes INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0);
INSERT INTO history_items (url, domain_expansion, visit_count, daily_visit_counts, should_recompute_derived_visit_counts, visit_count_score) VALUES
  ('https://www.example.com/', 'example', 3, x'', 0, 300),
  ('https://docs.example.org/guide/start', 'docs.example', 1, x'', 0, 100),
  ('https://news.example.net/today', 'news.example', 2, x'', 0, 200);
INSERT INTO history_visits (history_item, visit_time, title) VALUES
  (1, 736300000.0, 'Example Domain'),
  (1, 736310000.0, 'Example Domain'),
  (1, 736320000.0, 'Example Domain'),
  (2, 736330000.0, 'Getting started'),
  (3, 736340000.0, 'Today'),
  (3, 736350000.0, 'Today');
