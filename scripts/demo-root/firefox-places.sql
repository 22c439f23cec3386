-- The places database of a Firefox profile (kept in write-ahead-log mode, as Firefox keeps it):
-- pages, their visits, a download annotation and a bookmark keyword.
PRAGMA journal_mode=WAL;
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER);
CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE, place_id INTEGER, post_data TEXT);
INSERT INTO moz_places (id, url, title, visit_count) VALUES
  (1, 'https://www.example.com/', 'Example Domain', 3),
  (2, 'https://docs.example.org/guide/start', 'Getting started', 1),
  (3, 'https://downloads.example.org/quillfmt-1.2.0.tar.gz', 'quillfmt-1.2.0.tar.gz', 1);
INSERT INTO moz_historyvisits (place_id, visit_date, visit_type) VALUES
  (1, 1714640000000000, 1), (1, 1714650000000000, 1), (1, 1714660000000000, 2), (2, 1714670000000000, 1), (3, 1714680000000000, 7);
INSERT INTO moz_annos (place_id, anno_attribute_id, content) VALUES (3, 1, 'file:///Users/demo/Downloads/quillfmt-1.2.0.tar.gz');
INSERT INTO moz_keywords (keyword, place_id) VALUES ('ex', 1);
