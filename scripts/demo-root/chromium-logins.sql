-- The saved-password database of a Chromium-family browser profile (no real password in it).
CREATE TABLE logins (origin_url VARCHAR NOT NULL, action_url VARCHAR, username_element VARCHAR, username_value VARCHAR, password_element VARCHAR, password_value BLOB, signon_realm VARCHAR NOT NULL, date_created INTEGER NOT NULL, blacklisted_by_user INTEGER NOT NULL DEFAULT 0);
INSERT INTO logins VALUES ('https://www.example.com/login', 'https://www.example.com/session', 'user', 'demo', 'password', x'', 'https://www.example.com/', 13350000000000000, 0);
