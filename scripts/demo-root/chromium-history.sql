-- The history database of a Chromium-family browser profile: pages, visits, downloads and searches.
CREATE TABLE urls (id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title LONGVARCHAR, visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER DEFAULT 0 NOT NULL, last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits (id INTEGER PRIMARY KEY, url INTEGER NOT NULL, visit_time INTEGER NOT NULL, from_visit INTEGER, transition INTEGER DEFAULT 0 NOT NULL, segment_id INTEGER, visit_duration INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visit_source (id INTEGER PRIMARY KEY, source INTEGER NOT NULL);
CREATE TABLE downloads (id INTEGER PRIMARY KEY, guid VARCHAR NOT NULL, current_path LONGVARCHAR NOT NULL, target_path LONGVARCHAR NOT NULL, start_time INTEGER NOT NULL, received_bytes INTEGER NOT NULL, total_bytes INTEGER NOT NULL, state INTEGER NOT NULL);
CREATE TABLE downloads_url_chains (id INTEGER NOT NULL, chain_index INTEGER NOT NULL, url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index));
CREATE TABLE keyword_search_terms (keyword_id INTEGER NOT NULL, url_id INTEGER NOT NULL, term LONGVARCHAR NOT NULL, normalized_term LONGVARCHAR NOT NULL);
INSERT INTO urls (url, title, visit_count, typed_count, last_visit_time) VALUES
  ('https://www.example.com/', 'Example Domain', 2, 1, 13360000000000000),
  ('https://search.example.com/?q=quillpad+sync', 'quillpad sync - Search', 1, 0, 13360000100000000),
  ('https://downloads.example.org/quillfmt-1.2.0.tar.gz', 'quillfmt-1.2.0.tar.gz', 1, 0, 13360000200000000);
INSERT INTO visits (url, visit_time, transition) VALUES (1, 13350000000000000, 1), (1, 13360000000000000, 1), (2, 13360000100000000, 5), (3, 13360000200000000, 0);
INSERT INTO visit_source (id, source) VALUES (1, 0), (2, 0);
INSERT INTO downloads (guid, current_path, target_path, start_time, received_bytes, total_bytes, state) VALUES
  ('6F3A2C1D-8B9E-4F70-A5D4-3C2B1A0F9E8D', '/Users/demo/Downloads/Report (1).pdf', '/Users/demo/Downloads/Report (1).pdf', 13360000200000000, 655360, 655360, 1);
INSERT INTO downloads_url_chains (id, chain_index, url) VALUES (1, 0, 'https://downloads.example.org/report.pdf');
INSERT INTO keyword_search_terms (keyword_id, url_id, term, normalized_term) VALUES (2, 2, 'quillpad sync', 'quillpad sync');
