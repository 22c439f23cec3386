-- The cookie database of a Chromium-family browser profile.
CREATE TABLE cookies (creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, path TEXT NOT NULL, expires_utc INTEGER NOT NULL, is_secure INTEGER NOT NULL, is_httponly INTEGER NOT NULL, last_access_utc INTEGER NOT NULL, encrypted_value BLOB DEFAULT '');
INSERT INTO cookies VALUES
  (13350000000000000, '.example.com', 'session', 'demo', '/', 13390000000000000, 1, 1, 13360000000000000, x''),
  (13350000000000001, 'docs.example.org', 'theme', 'dark', '/', 13390000000000000, 1, 0, 13360000000000000, x''),
  (13350000000000002, '.news.example.net', 'region', 'eu', '/', 13390000000000000, 0, 0, 13360000000000000, x'');
