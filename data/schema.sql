-- The shipped database: schema and initial rows. The build turns this text into
-- dat/data.dat beside the program; the browser copies it into the user's profile.
-- Declared types are written exactly as the stores expect them: they decide whether a
-- column reads as an integer or as text.
PRAGMA page_size = 1024;
PRAGMA encoding = 'UTF-8';

BEGIN TRANSACTION;

CREATE TABLE wb_config (
  cfg_key int not null primary key,
  cfg_value varchar(255) not null
);

CREATE TABLE wb_fav (
  id integer PRIMARY KEY autoincrement,
  fav_name varchar(50) not null,
  fav_url varchar(255) not null,
  ranking int not null,
  -- The folder a favorite is in (0: the favorites bar); a folder is a row without an address.
  parent_id INTEGER NOT NULL DEFAULT 0,
  is_folder INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX Index_1 ON wb_fav (ranking);
-- Whether an address is a favorite is asked on every page shown and per imported anchor.
CREATE INDEX idx_wb_fav_url ON wb_fav (fav_url);

-- Sites the user allowed to open pop-up windows on their own.
CREATE TABLE wb_popup_site (
  domain varchar(255) NOT NULL PRIMARY KEY
);

-- Addresses whose last load failed (no answer, or an error from the server): history keeps
-- them, the start page's most visited do not.
CREATE TABLE wb_failed_page (
  site_url varchar(255) NOT NULL PRIMARY KEY
);

CREATE TABLE wb_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  site_name varchar (255) NOT NULL,
  site_url varchar (255) NOT NULL,
  create_time INTEGER NOT NULL,
  isclose INTEGER NOT NULL
);
CREATE INDEX Index_2 ON wb_history (create_time, isclose);
-- The address bar searches addresses and titles for any part of them: a trigram full-text
-- index kept in step with wb_history by its triggers.
CREATE VIRTUAL TABLE wb_history_text USING fts5(site_url, site_name, content='wb_history',
  content_rowid='id', tokenize='trigram');
CREATE TRIGGER wb_history_text_ai AFTER INSERT ON wb_history BEGIN
  INSERT INTO wb_history_text (rowid, site_url, site_name)
  VALUES (new.id, new.site_url, new.site_name);
END;
CREATE TRIGGER wb_history_text_ad AFTER DELETE ON wb_history BEGIN
  INSERT INTO wb_history_text (wb_history_text, rowid, site_url, site_name)
  VALUES ('delete', old.id, old.site_url, old.site_name);
END;
CREATE TRIGGER wb_history_text_au AFTER UPDATE OF site_url, site_name ON wb_history BEGIN
  INSERT INTO wb_history_text (wb_history_text, rowid, site_url, site_name)
  VALUES ('delete', old.id, old.site_url, old.site_name);
  INSERT INTO wb_history_text (rowid, site_url, site_name)
  VALUES (new.id, new.site_url, new.site_name);
END;

CREATE TABLE wb_download (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  file_name varchar (255) NOT NULL,
  url varchar (1000) NOT NULL,
  position INTEGER NOT NULL,
  total_size INTEGER NOT NULL,
  finished INTEGER NOT NULL,
  create_time INTEGER NOT NULL
);
CREATE INDEX Index_3 ON wb_download (create_time);
CREATE INDEX Index_4 ON wb_download (url);
CREATE INDEX Index_5 ON wb_download (finished);

CREATE TABLE wb_domain_kernel (
  domain VARCHAR( 255 ) NOT NULL PRIMARY KEY,
  kernel INTEGER NOT NULL,
  stored_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_wb_domain_kernel ON wb_domain_kernel (domain);

CREATE TABLE wb_page_log (
  id integer PRIMARY KEY autoincrement,
  url varchar(500) not null
);

-- The fourteen settings with their shipped values.
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (1, '0');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (2, '1');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (3, '');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (4, '1');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (5, '1');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (6, '32856');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (7, '0');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (8, '');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (9, '1');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (10, '1');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (11, '0');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (12, '');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (13, '0');
INSERT INTO wb_config (cfg_key, cfg_value) VALUES (14, '0');

-- The instant-messaging service's contact pages and its own URL scheme open in the
-- compatibility engine. The values are placeholders (see data/README.md).
INSERT INTO wb_domain_kernel (domain, kernel) VALUES ('im-contact.example.invalid', 1);
INSERT INTO wb_domain_kernel (domain, kernel) VALUES ('imchat:', 1);

-- Ids continue where the shipped counters stand: the first new favorite is 47.
INSERT INTO sqlite_sequence (name, seq) VALUES ('wb_fav', 46);
INSERT INTO sqlite_sequence (name, seq) VALUES ('wb_page_log', 2853);

COMMIT;
