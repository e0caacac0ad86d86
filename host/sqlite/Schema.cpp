/*
 * Holds the suite database's schema as nineteen SQL scripts, each meant to run once and in order,
 * and applies the ones a database still lacks. A database's schema version is SQLite's
 * user_version, and version n means scripts 1 to n have been applied. Migrate first calls
 * RefuseNewerSchema, which reads that number and stops on a database that a program with more
 * scripts has already changed. It then runs each later script in a transaction of its own,
 * together with the raise of user_version. SchemaVersion and MigrationText give the script count
 * and the text of one script.
 */
#include "host/sqlite/Schema.h"

#include <array>
#include <stdexcept>
#include <string>

namespace vela::host::sqlite {

namespace {

// Migration 1: the run environment, logs, organisation and article data that the handheld
// terminal exports and the run framework read.
constexpr const char* kMigration1 = R"SQL(
CREATE TABLE program_context (
  context_text TEXT NOT NULL,
  program_title TEXT,
  client_no INT16 NOT NULL,
  client_code TEXT NOT NULL,
  customer_name TEXT NOT NULL,
  customer_id TEXT,
  currency_code TEXT,
  default_currency_code TEXT NOT NULL,
  home_currency_code TEXT NOT NULL,
  default_tax_country TEXT NOT NULL,
  terminal_id TEXT,
  session_suffix TEXT NOT NULL,
  booking_stamp TEXT NOT NULL,
  app_count INTEGER,
  picture_extension TEXT,
  null_date DATETEXT,
  form_query_value INTEGER,
  batch_export_kind INTEGER
);
CREATE TABLE system_parameters (
  key TEXT NOT NULL PRIMARY KEY,
  type TEXT NOT NULL CHECK (type IN ('bool','int','text')),
  value TEXT NOT NULL
);
CREATE TABLE folders (
  name TEXT NOT NULL PRIMARY KEY,
  kind INTEGER,
  path TEXT NOT NULL
);
CREATE TABLE generator_kinds (
  kind INTEGER NOT NULL PRIMARY KEY CHECK (kind BETWEEN 0 AND 127),
  display_caption TEXT NOT NULL,
  processing_caption TEXT NOT NULL,
  key_text TEXT NOT NULL,
  is_importer BOOL NOT NULL,
  scheduler_name TEXT NOT NULL,
  store_entry TEXT NOT NULL,
  generator_name TEXT
);
CREATE TABLE configurations (
  context TEXT NOT NULL,
  section TEXT NOT NULL,
  entry TEXT NOT NULL,
  name TEXT NOT NULL,
  owner TEXT NOT NULL,
  lines TEXTLIST NOT NULL,
  saved_at DATETIMETEXT,
  PRIMARY KEY (context, section, entry, name)
);
CREATE TABLE message_catalogue (
  "group" TEXT NOT NULL,
  number INTEGER NOT NULL,
  text TEXT NOT NULL,
  caption TEXT,
  PRIMARY KEY ("group", number)
);
CREATE TABLE code_lists (
  list TEXT NOT NULL,
  code INTEGER NOT NULL,
  code_text TEXT,
  name TEXT NOT NULL,
  short_name TEXT,
  description TEXT,
  PRIMARY KEY (list, code)
);
CREATE TABLE connections (
  name TEXT NOT NULL,
  program_key TEXT NOT NULL DEFAULT '',
  protocol TEXT,
  host TEXT NOT NULL,
  port INTEGER,
  user TEXT NOT NULL,
  secret_ref TEXT NOT NULL,
  remote_dir TEXT,
  passive BOOL,
  timeout_s INTEGER,
  PRIMARY KEY (name, program_key)
);
CREATE TABLE menu_log (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  logged_at DATETIMETEXT NOT NULL,
  kind INTEGER NOT NULL,
  user TEXT NOT NULL,
  value_1 INTEGER NOT NULL,
  value_2 INTEGER NOT NULL,
  text TEXT NOT NULL
);
CREATE TABLE error_log (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  logged_at DATETIMETEXT NOT NULL,
  level INTEGER NOT NULL,
  operation TEXT NOT NULL,
  exception_class TEXT,
  message TEXT NOT NULL
);
CREATE TABLE message_log (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  logged_at DATETIMETEXT NOT NULL,
  "group" TEXT NOT NULL,
  number INTEGER NOT NULL,
  operation TEXT,
  text TEXT,
  level TEXT
);
CREATE TABLE export_error_bookmarks (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  created_at DATETIMETEXT NOT NULL,
  kind INTEGER NOT NULL,
  section TEXT,
  number INTEGER,
  text TEXT,
  flag BOOL,
  committed BOOL NOT NULL
);
CREATE TABLE clients (
  client_no INT16 NOT NULL PRIMARY KEY,
  partner_no INTEGER NOT NULL,
  code TEXT NOT NULL,
  name TEXT NOT NULL
);
CREATE TABLE addresses (
  id INTEGER NOT NULL PRIMARY KEY,
  name_1 TEXT, name_2 TEXT, name_3 TEXT,
  street TEXT, house_no TEXT, postcode TEXT, city TEXT, country_code TEXT,
  phone TEXT, email TEXT
);
CREATE TABLE branches (
  branch_no INT16 NOT NULL PRIMARY KEY CHECK (branch_no > 0),
  name TEXT NOT NULL,
  client_no INT16 NOT NULL,
  address_id INTEGER,
  gln TEXT,
  tax_country TEXT,
  group_name TEXT
);
CREATE TABLE staff (
  partner_no INTEGER NOT NULL PRIMARY KEY,
  client_no INT16 NOT NULL,
  staff_no INTEGER NOT NULL,
  surname TEXT NOT NULL,
  first_name TEXT
);
CREATE INDEX staff_by_client ON staff (client_no, staff_no);
CREATE TABLE business_partners (
  partner_no INTEGER NOT NULL PRIMARY KEY,
  client_no INT16 NOT NULL,
  short_no INTEGER,
  name TEXT NOT NULL,
  address_id INTEGER,
  iln TEXT,
  vat_id TEXT,
  customer_no TEXT,
  gpsr_address_id INTEGER,
  roles TEXT
);
CREATE INDEX business_partners_by_short_no ON business_partners (short_no);
CREATE TABLE vat_rates (
  country TEXT NOT NULL,
  vat_code INTEGER NOT NULL,
  valid_from DATETEXT NOT NULL,
  rate DECIMAL NOT NULL,
  PRIMARY KEY (country, vat_code, valid_from)
);
CREATE TABLE goods_group_systems (
  key TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  hierarchy_name TEXT,
  pattern TEXT NOT NULL,
  is_default BOOL,
  record_flags TEXT
);
CREATE TABLE goods_groups (
  system_key TEXT NOT NULL,
  number TEXT NOT NULL,
  text TEXT,
  main_group TEXT,
  hierarchy_text TEXT,
  PRIMARY KEY (system_key, number)
);
CREATE TABLE size_runs (
  id TEXT NOT NULL PRIMARY KEY,
  text TEXT
);
CREATE TABLE size_run_positions (
  size_run_id TEXT NOT NULL,
  position INTEGER NOT NULL CHECK (position BETWEEN 1 AND 100),
  size_number INTEGER NOT NULL,
  short_label TEXT,
  long_label TEXT,
  PRIMARY KEY (size_run_id, position)
);
CREATE TABLE articles (
  id INTEGER NOT NULL PRIMARY KEY,
  client_no INT16,
  article_number TEXT NOT NULL,
  number_formatted TEXT,
  product_id_a INTEGER,
  product_id_b INTEGER,
  product_id_c INTEGER,
  type_code CHAR1 NOT NULL,
  is_template BOOL,
  description TEXT,
  short_text TEXT,
  goods_group_no TEXT NOT NULL,
  size_run_id TEXT NOT NULL,
  supplier_partner_no INTEGER,
  supplier_article_no TEXT,
  wholesaler_partner_no INTEGER,
  order_no TEXT,
  brand_id INTEGER,
  vat_code INTEGER,
  season_no INTEGER,
  age_season_no INTEGER,
  flyer_code TEXT,
  standard_code INTEGER,
  variant_1_id TEXT,
  variant_2_id TEXT,
  variant_3_id TEXT,
  portal_picture_no TEXT
);
CREATE INDEX articles_by_number ON articles (article_number);
CREATE TABLE article_features (
  article_id INTEGER NOT NULL,
  slot INTEGER NOT NULL CHECK (slot BETWEEN 1 AND 6),
  feature_id TEXT,
  value TEXT,
  PRIMARY KEY (article_id, slot)
) WITHOUT ROWID;
CREATE TABLE barcodes (
  article_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  kind TEXT NOT NULL,
  code TEXT NOT NULL,
  PRIMARY KEY (article_id, size_position, seq)
) WITHOUT ROWID;
CREATE INDEX barcodes_by_code ON barcodes (code);
CREATE TABLE stock (
  article_id INTEGER NOT NULL,
  branch_no INT16 NOT NULL,
  size_position INTEGER NOT NULL,
  stock_kind INTEGER NOT NULL,
  quantity INTEGER NOT NULL,
  purchase_value DECIMAL,
  PRIMARY KEY (article_id, branch_no, size_position, stock_kind)
) WITHOUT ROWID;
CREATE TABLE prices (
  article_id INTEGER NOT NULL,
  branch_no INT16 NOT NULL,
  price_kind TEXT NOT NULL,
  first_position INTEGER NOT NULL,
  last_position INTEGER NOT NULL,
  valid_from DATETEXT NOT NULL DEFAULT '',
  amount DECIMAL NOT NULL,
  currency_code TEXT,
  PRIMARY KEY (article_id, branch_no, price_kind, first_position, valid_from)
) WITHOUT ROWID;
CREATE TABLE goods_group_prices (
  id INTEGER NOT NULL PRIMARY KEY,
  goods_group_no TEXT NOT NULL,
  article_id INTEGER NOT NULL,
  retail_price DECIMAL NOT NULL,
  text TEXT
);
)SQL";

// Fixed entries every suite has: the generator kinds, the catalogue messages the generators
// raise, the export kind and type names.
constexpr const char* kMigration2 = R"SQL(
INSERT INTO generator_kinds VALUES
 (0,'MDE Daude','Daude-MDE-Stammdaten','MDEDAUDE',0,'MDEDAUDE','VODOVE',NULL),
 (1,'MDE Motorola MC2180','Motorola-MDE-Datei','MDEMOTOROLA',0,'MDEMOTOROLA','VODOVE',NULL),
 (2,'MDE Android','Android-MDE-Datei','MDEANDROID',0,'MDEANDROID','VODOVE',NULL),
 (3,'MDE Klauser','Klauser-MDE-Datei','MDEKLAUSER',0,'MDEKLAUSER','VODOVE',NULL),
 (4,'Notebook-Inventuraufnahme','Notebook-Inventurdaten','NBINVAUF',0,'NBINVAUF','VODOVE',NULL),
 (5,'Onlineshop-Export','Onlineshop-Export','WEBSHOP',0,'WEBSHOP','VODOVE',NULL),
 (31,'Mobile App','Mobile-App-Daten','MOBILEAPP',0,'MOBILEAPP','VODOVE',NULL),
 (33,'Personaleinsatzplanung','Personaleinsatzplanung','ZUVEZEZ',0,'ZUVEZEZ','VODOVE',NULL),
 (34,'Frequenzmessung','Frequenzmessung','FREQMESS',0,'FREQMESS','VODOVE',NULL),
 (35,'Limitplanung','Limitplanung','QUOTAPLAN',0,'QUOTAPLAN','VODOVE',NULL),
 (57,'Bildimport','Bildimport','BILDIMPORT',1,'BILDIMPORT','VODOVE',NULL),
 (58,'Paketnummernimport','Paketnummernimport','PAKETNRIMPORT',1,'PAKETNRIMPORT','VODOVE',NULL),
 (59,'RIM-Import','RIM-Import','RIMIMPORT',1,'RIMIMPORT','VODOVE',NULL);

INSERT INTO message_catalogue ("group", number, text, caption) VALUES
 ('STANDARD',991,'%s','Hinweis'),
 ('STANDARD',994,'%s','Eingabeprüfung'),
 ('VODOVE',1001,'Ein Filial- oder Mitarbeiterdatensatz konnte nicht geschrieben werden.','MDE-Export'),
 ('VODOVE',1002,'Ein Artikeldatensatz konnte nicht geschrieben werden.','MDE-Export'),
 ('VODOVE',1003,'Ein EAN-Datensatz konnte nicht geschrieben werden.','MDE-Export'),
 ('VODOVE',1004,'Ein Zusatzdatensatz konnte nicht geschrieben werden.','MDE-Export'),
 ('VODOVE',1005,'Ein Warengruppendatensatz konnte nicht geschrieben werden.','MDE-Export'),
 ('VODOVE',1006,'Die erzeugten Dateien überschreiten den Speicher des MDE-Geräts.','MDE-Export'),
 ('VODOVE',1007,'Eine leere Datei konnte nicht geschrieben werden.','MDE-Export'),
 ('VODOVE',1008,'Die angegebene FTP-Verbindung ist ungültig.','MDE-Export'),
 ('VODOVE',1009,'Die angegebene Verbindung ist nicht bekannt.','Datenimport'),
 ('VODOVE',1010,'Das angegebene Verzeichnis ist ungültig.','Verzeichnis'),
 ('VODOVE',1011,'Es ist keine FTP-Verbindung angegeben.','FTP-Verbindung'),
 ('VODOVE',1012,'Das Download-Verzeichnis ist ungültig.','Verzeichnis'),
 ('VODOVE',1013,'Die Verbindung zum FTP-Server konnte nicht hergestellt werden.','FTP-Verbindung'),
 ('VODOVE',1014,'Die Datei konnte nicht übertragen werden.','FTP-Verbindung'),
 ('VODOVE',1015,'Das Archiv konnte nicht erstellt werden.','MDE-Export'),
 ('VODOVE',1016,'Es ist kein Export-Verzeichnis angegeben.','Verzeichnis'),
 ('WEBSHPEX',1000,'Für den Exportumfang ist keine Artikelgruppe ausgewählt.','Onlineshop-Export'),
 ('WEBSHPEX',1001,'Für den Bestandsexport ist keine Filiale ausgewählt.','Onlineshop-Export'),
 ('WEBSHPEX',1002,'Es ist kein Dateiname angegeben.','Onlineshop-Export'),
 ('WEBSHPEX',1003,'Das Verzeichnis der Exportdatei existiert nicht.','Onlineshop-Export'),
 ('WEBSHPEX',1004,'Der Dateiname bezeichnet ein Verzeichnis.','Onlineshop-Export'),
 ('WEBSHPEX',1005,'Es ist kein Bildverzeichnis angegeben.','Onlineshop-Export'),
 ('WEBSHPEX',1006,'Das Bildverzeichnis existiert nicht.','Onlineshop-Export'),
 ('WEBSHPEX',1007,'Es ist kein Mailkonto angegeben.','Onlineshop-Export'),
 ('WEBSHPEX',1008,'Die FTP-Übertragung ist fehlgeschlagen: %s','Onlineshop-Export'),
 ('WEBSHPEX',1009,'Das Mailkonto ist unvollständig eingerichtet.','Onlineshop-Export'),
 ('WEBSHPEX',1010,'Es ist kein Dateiname für die Übertragung angegeben.','Onlineshop-Export'),
 ('WEBSHPEX',1011,'Es ist keine FTP-Verbindung angegeben.','Onlineshop-Export'),
 ('WEBSHPEX',1012,'Für die Bilder ist keine FTP-Verbindung angegeben.','Onlineshop-Export'),
 ('WEBSHPEX',1013,'Es ist keine Preisfiliale ausgewählt.','Onlineshop-Export'),
 ('WEBSHPEX',1014,'Der Zeitraum der Wareneingänge muss mindestens einen Tag umfassen.','Onlineshop-Export'),
 ('SEAKEXPO',1000,'Es ist kein Dateiname angegeben.','Personaleinsatzplanung'),
 ('SEAKEXPO',1001,'Das Verzeichnis der Datei existiert nicht.','Personaleinsatzplanung'),
 ('SEAKEXPO',1002,'Der Dateiname bezeichnet ein Verzeichnis.','Personaleinsatzplanung'),
 ('SEAKEXPO',1003,'Das Von-Datum liegt vor dem 31.12.1980.','Personaleinsatzplanung'),
 ('SEAKEXPO',1004,'Das Bis-Datum liegt vor dem 31.12.1980.','Personaleinsatzplanung'),
 ('SEAKEXPO',1005,'Das Von-Datum liegt nach dem Bis-Datum.','Personaleinsatzplanung'),
 ('SEAKEXPO',1006,'Für die Umsatzdatei ist keine Klassifizierung gewählt.','Personaleinsatzplanung'),
 ('FREQMESS',1007,'Die Verbindung zum FTP-Server konnte nicht hergestellt werden.','Frequenzmessung'),
 ('FREQMESS',1008,'Die FTP-Übertragung ist fehlgeschlagen: %s','Frequenzmessung'),
 ('FREQMESS',1009,'Die angegebene FTP-Verbindung ist nicht bekannt.','Frequenzmessung');

INSERT INTO code_lists (list, code, code_text, name) VALUES
 ('export_kind',1,'V','Vollexport'),
 ('export_kind',2,'D','Differenzexport'),
 ('export_type',1,'A','Artikel'),
 ('export_type',2,'B','Belege');
)SQL";

// Migration 3: what a connection needs to trust its server and log in with a key: the pinned
// SSH host key, the CA file of an FTPS server, and a private key file for SFTP.
constexpr const char* kMigration3 = R"SQL(
ALTER TABLE connections ADD COLUMN host_key TEXT;
ALTER TABLE connections ADD COLUMN ca_file TEXT;
ALTER TABLE connections ADD COLUMN key_file TEXT;
)SQL";

// Migration 4: what the tagged terminal file reads besides the article master: article formats,
// label kinds and labels, open shipments with their lines per size, and article pictures.
constexpr const char* kMigration4 = R"SQL(
CREATE TABLE article_formats (
  key TEXT NOT NULL PRIMARY KEY,
  text TEXT NOT NULL
);
CREATE TABLE label_kinds (
  kind INTEGER NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  format TEXT,
  is_foreign BOOL
);
CREATE TABLE labels (
  article_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL,
  label_kind INTEGER NOT NULL,
  number TEXT NOT NULL,
  text TEXT,
  count INTEGER,
  PRIMARY KEY (article_id, size_position, label_kind, number)
) WITHOUT ROWID;
CREATE TABLE shipments (
  shipment_no TEXT NOT NULL PRIMARY KEY,
  date DATETEXT NOT NULL,
  partner_no INTEGER
);
CREATE INDEX shipments_by_date ON shipments (date, shipment_no);
CREATE TABLE shipment_lines (
  shipment_no TEXT NOT NULL,
  line_a INT16 NOT NULL,
  line_b INT16 NOT NULL,
  size_position INTEGER NOT NULL,
  article_id INTEGER NOT NULL,
  count INTEGER NOT NULL,
  state INTEGER,
  PRIMARY KEY (shipment_no, line_a, line_b, size_position)
) WITHOUT ROWID;
CREATE TABLE article_pictures (
  id INTEGER NOT NULL PRIMARY KEY,
  article_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  file_name TEXT NOT NULL,
  booking_no TEXT,
  producer_partner_no INTEGER,
  producer_item TEXT,
  supplier_partner_no INTEGER,
  supplier_item TEXT,
  source TEXT,
  variant_text TEXT,
  created_at DATETIMETEXT,
  modified_at DATETIMETEXT,
  size_bytes INTEGER,
  image_file IMAGEFILETEXT,
  image_data BLOB,
  UNIQUE (article_id, seq)
);
)SQL";

// Migration 5: the program settings file, (program, section, key) -> value; names compare
// without regard to case, as the suite's settings file does.
constexpr const char* kMigration5 = R"SQL(
CREATE TABLE host_settings (
  program TEXT NOT NULL COLLATE NOCASE,
  section TEXT NOT NULL COLLATE NOCASE,
  key TEXT NOT NULL COLLATE NOCASE,
  value TEXT NOT NULL,
  PRIMARY KEY (program, section, key)
) WITHOUT ROWID;
)SQL";

// Migration 6: the till sales journal. Stored in date order (the date index the exports read it
// by), the id unique on its own. Till and receipt numbers are 32-bit, as the grouped read's
// receipt count relies on.
constexpr const char* kMigration6 = R"SQL(
CREATE TABLE sales_journal (
  id INTEGER NOT NULL,
  client_code TEXT NOT NULL,
  date DATETEXT NOT NULL,
  time TIMETEXT NOT NULL,
  till_no INTEGER NOT NULL CHECK (till_no BETWEEN -2147483648 AND 2147483647),
  receipt_no INTEGER NOT NULL CHECK (receipt_no BETWEEN -2147483648 AND 2147483647),
  position INT16 NOT NULL,
  branch_no INTEGER NOT NULL,
  salesperson_no INTEGER,
  record_kind TEXT NOT NULL,
  booking_flag CHAR1 NOT NULL,
  reference_kind INTEGER,
  ref_till_no INTEGER,
  ref_receipt_no INTEGER,
  ref_position INT16,
  article_id INTEGER,
  article_number TEXT,
  goods_group_system TEXT,
  goods_group_no TEXT,
  size_position INTEGER NOT NULL,
  cost_value DECIMAL NOT NULL,
  sales_value DECIMAL NOT NULL,
  net_value DECIMAL,
  price_change_amount DECIMAL,
  quantity INTEGER NOT NULL,
  currency_code TEXT,
  PRIMARY KEY (date, id)
) WITHOUT ROWID;
CREATE UNIQUE INDEX sales_journal_by_id ON sales_journal (id);
)SQL";

// Migration 7: a scheduled run's export type beside its export kind (both index the suite's code
// lists "export_type" and "export_kind"; 0 or none = not given).
constexpr const char* kMigration7 = R"SQL(
ALTER TABLE program_context ADD COLUMN batch_export_type INTEGER;
)SQL";

// Migration 8: the record of runs. Each run gets a number (drawn at random by the program that
// runs it), and the log entries written while it lasted carry it; entries from before have none.
constexpr const char* kMigration8 = R"SQL(
CREATE TABLE runs (
  seq INTEGER PRIMARY KEY,
  begun_at DATETIMETEXT NOT NULL,
  process INTEGER NOT NULL,
  run_log_path TEXT,
  run_log_from INTEGER,
  run_log_to INTEGER
);
ALTER TABLE menu_log ADD COLUMN run INTEGER;
ALTER TABLE error_log ADD COLUMN run INTEGER;
ALTER TABLE message_log ADD COLUMN run INTEGER;
CREATE INDEX menu_log_by_run ON menu_log (run, seq);
CREATE INDEX error_log_by_run ON error_log (run, seq);
CREATE INDEX message_log_by_run ON message_log (run, seq);
)SQL";

// Migration 9: the receipts cancelled at the tills. A receipt is (till, receipt number); its lines
// stay in the sales journal and the footfall count leaves them out.
constexpr const char* kMigration9 = R"SQL(
CREATE TABLE cancelled_receipts (
  till_no INTEGER NOT NULL CHECK (till_no BETWEEN -2147483648 AND 2147483647),
  receipt_no INTEGER NOT NULL CHECK (receipt_no BETWEEN -2147483648 AND 2147483647),
  date DATETEXT,
  PRIMARY KEY (till_no, receipt_no)
) WITHOUT ROWID;
)SQL";

// Migration 10: what the picture and parcel-number imports read and book: bookings with their
// date, the manufacturer's and supplier's article numbers per product and booking, attributes
// with their value lists and the articles' values, the parcel-number importers with what they
// booked, and the look-ups by label number, by product id
// and by attribute value.
constexpr const char* kMigration10 = R"SQL(
CREATE TABLE bookings (
  booking_no TEXT NOT NULL PRIMARY KEY CHECK (length(booking_no) = 12),
  article_id INTEGER NOT NULL,
  date DATETEXT NOT NULL
);
CREATE TABLE article_numbers (
  article_id INTEGER NOT NULL,
  booking_no TEXT NOT NULL,
  manufacturer_no TEXT,
  supplier_no TEXT,
  seq INTEGER,
  PRIMARY KEY (article_id, booking_no)
) WITHOUT ROWID;
CREATE INDEX article_numbers_by_seq ON article_numbers (COALESCE(seq, 0), article_id, booking_no);
CREATE TABLE attributes (
  id TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  data_type INTEGER NOT NULL,
  is_free BOOL
);
CREATE TABLE attribute_values (
  attribute_id TEXT NOT NULL,
  value_id TEXT NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (attribute_id, value_id)
) WITHOUT ROWID;
CREATE TABLE article_attributes (
  article_id INTEGER NOT NULL,
  attribute_id TEXT NOT NULL,
  value TEXT NOT NULL,
  value_id TEXT,
  PRIMARY KEY (article_id, attribute_id)
) WITHOUT ROWID;
CREATE INDEX article_attributes_by_value ON article_attributes (attribute_id, value, article_id);
CREATE TABLE parcel_importers (
  name TEXT NOT NULL PRIMARY KEY,
  import_kinds TEXT NOT NULL,
  description TEXT
);
CREATE TABLE parcel_number_bookings (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  importer TEXT NOT NULL,
  import_kind CHAR1 NOT NULL,
  parameter TEXT NOT NULL,
  standard_kind BOOL NOT NULL,
  file_name TEXT NOT NULL,
  line TEXT,
  booked_at DATETIMETEXT NOT NULL
);
INSERT INTO parcel_importers (name, import_kinds, description) VALUES
 ('PAKET', 'SR', 'Paketnummern aus Textdateien: eine Nummer je Zeile (S Versand, R Retoure)');
CREATE INDEX labels_by_number ON labels (number);
CREATE INDEX articles_by_product ON articles (COALESCE(product_id_a, client_no, 0),
  COALESCE(product_id_b, id), COALESCE(product_id_c, 0));
CREATE INDEX article_pictures_by_booking ON article_pictures (booking_no);
)SQL";

// Migration 11: what the association import reads and books: the main groups, the brands, the
// map of the association's numbers to the suite's keys, and the kinds of those numbers. The
// association numbers themselves (code list "rim_association") are the suite's data.
constexpr const char* kMigration11 = R"SQL(
CREATE TABLE main_groups (
  key TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL
);
CREATE TABLE brands (
  id INTEGER NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  url TEXT,
  email TEXT,
  last_modified DATETEXT,
  flag INTEGER
);
CREATE TABLE external_number_map (
  number_kind INTEGER NOT NULL,
  external_no TEXT NOT NULL,
  internal_key TEXT NOT NULL,
  flag INTEGER,
  PRIMARY KEY (number_kind, external_no)
) WITHOUT ROWID;
INSERT INTO code_lists (list, code, code_text, name) VALUES
 ('external_number_kind',1,NULL,'Kategorie'),
 ('external_number_kind',2,NULL,'Marke');
)SQL";

// Migration 12: what the web-shop export reads and books: article groups and their members, an
// article's transaction history (intakes, orders with open quantities), the suppliers' available
// stock, the activity register, the shop-export table with the article number sent, the one-time
// permission to pass the guard against mass deletion, and the code lists its settings rely on
// (the code letters are what stored configurations hold; a suite file may rename the names).
constexpr const char* kMigration12 = R"SQL(
CREATE TABLE article_groups (
  id TEXT NOT NULL PRIMARY KEY,
  second_id TEXT,
  description TEXT
);
CREATE TABLE article_group_members (
  group_id TEXT NOT NULL,
  article_id INTEGER NOT NULL,
  seq INTEGER,
  PRIMARY KEY (group_id, article_id)
) WITHOUT ROWID;
CREATE INDEX article_group_members_in_order
  ON article_group_members (group_id, COALESCE(seq, 0), article_id);
CREATE INDEX article_group_members_by_article ON article_group_members (article_id, group_id);
CREATE TABLE price_history (
  id INTEGER NOT NULL PRIMARY KEY,
  article_id INTEGER NOT NULL,
  date DATETEXT NOT NULL,
  type CHAR1 NOT NULL,
  state INTEGER,
  branch_no INT16,
  size_position INTEGER,
  quantity INTEGER,
  open_quantity INTEGER
);
CREATE INDEX price_history_by_article ON price_history (article_id, id);
CREATE TABLE supplier_availability (
  partner_no INTEGER NOT NULL,
  article_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL,
  quantity INTEGER NOT NULL,
  updated_at DATETIMETEXT NOT NULL,
  PRIMARY KEY (partner_no, article_id, size_position)
) WITHOUT ROWID;
CREATE INDEX supplier_availability_by_article
  ON supplier_availability (article_id, size_position, partner_no);
CREATE TABLE activity_register (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  activity TEXT NOT NULL,
  user TEXT NOT NULL,
  value INTEGER NOT NULL,
  started_at DATETIMETEXT NOT NULL,
  ended_at DATETIMETEXT
);
CREATE TABLE shop_export (
  generator_kind INTEGER NOT NULL,
  generator_name TEXT NOT NULL,
  config_name TEXT NOT NULL,
  object_type CHAR1 NOT NULL CHECK (object_type IN ('A','K','B')),
  object_id INTEGER NOT NULL,
  object_number TEXT,
  hash TEXT NOT NULL,
  stamp TEXT NOT NULL,
  updated_at DATETIMETEXT,
  PRIMARY KEY (generator_kind, generator_name, config_name, object_type, object_id)
) WITHOUT ROWID;
CREATE TABLE shop_export_permissions (
  generator_kind INTEGER NOT NULL,
  generator_name TEXT NOT NULL,
  config_name TEXT NOT NULL,
  granted_at DATETIMETEXT NOT NULL,
  PRIMARY KEY (generator_kind, generator_name, config_name)
) WITHOUT ROWID;

INSERT INTO code_lists (list, code, code_text, name, description) VALUES
 ('export_scope',0,'A','Alle Artikel',NULL),
 ('export_scope',1,'G','Ausgewählte Artikelgruppen',NULL),
 ('export_scope',2,'E','Artikel mit EAN oder Portal-Bildnummer',NULL),
 ('remark_kind',1,'A','Artikelbemerkung',NULL),
 ('remark_kind',2,'E','Externe Bemerkung',NULL),
 ('remark_kind',3,'I','Interner Text',NULL),
 ('remark_kind',4,'1','Zusatzbemerkung 1',NULL),
 ('remark_kind',5,'2','Zusatzbemerkung 2',NULL),
 ('remark_kind',6,'3','Zusatzbemerkung 3',NULL),
 ('remark_kind',7,'4','Zusatzbemerkung 4',NULL),
 ('remark_kind',8,'5','Zusatzbemerkung 5',NULL),
 ('remark_kind',9,'6','Zusatzbemerkung 6',NULL),
 ('remark_kind',10,'7','Zusatzbemerkung 7',NULL),
 ('text_format',1,'T','Text',NULL),
 ('text_format',2,'R','RTF',NULL),
 ('text_format',3,'H','HTML',NULL),
 ('sku_type',16,NULL,'SKU1','Shop-SKU'),
 ('sku_type',17,NULL,'SKU2','Marktplatz-SKU'),
 ('sku_type',18,NULL,'SKU3','Lieferanten-SKU'),
 ('sku_type',19,NULL,'SKU4','Filial-SKU'),
 ('item_kind',0,'A','Artikel',NULL),
 ('item_kind',1,'K','Katalogartikel',NULL),
 ('stock_kind',1,NULL,'lager',NULL),
 ('stock_kind',3,NULL,'ausstellung',NULL),
 ('stock_kind',8,NULL,'kommission',NULL),
 ('stock_kind',10,NULL,'avis',NULL);
INSERT INTO code_lists (list, code, code_text, name) VALUES
 ('document_origin',1,'1','Belegherkunft 1'),
 ('document_origin',2,'2','Belegherkunft 2'),
 ('document_origin',3,'3','Belegherkunft 3'),
 ('document_origin',4,'4','Belegherkunft 4'),
 ('document_origin',5,'5','Belegherkunft 5'),
 ('document_origin',6,'6','Belegherkunft 6'),
 ('document_origin',7,'7','Belegherkunft 7'),
 ('document_origin',8,'8','Belegherkunft 8'),
 ('document_origin',9,'9','Belegherkunft 9'),
 ('document_origin',10,'A','Belegherkunft 10'),
 ('document_origin',11,'B','Belegherkunft 11'),
 ('document_origin',12,'C','Belegherkunft 12'),
 ('document_origin',13,'D','Belegherkunft 13'),
 ('document_origin',14,'E','Belegherkunft 14'),
 ('document_origin',15,'F','Belegherkunft 15'),
 ('document_origin',16,'G','Belegherkunft 16'),
 ('document_origin',17,'H','Belegherkunft 17'),
 ('document_origin',18,'I','Belegherkunft 18'),
 ('document_origin',19,'J','Belegherkunft 19'),
 ('document_origin',20,'K','Belegherkunft 20'),
 ('document_origin',21,'L','Belegherkunft 21'),
 ('document_origin',22,'M','Belegherkunft 22'),
 ('document_origin',23,'N','Belegherkunft 23'),
 ('document_origin',24,'O','Belegherkunft 24'),
 ('document_origin',25,'P','Belegherkunft 25'),
 ('document_origin',26,'Q','Belegherkunft 26'),
 ('document_origin',27,'R','Belegherkunft 27'),
 ('document_origin',28,'S','Belegherkunft 28'),
 ('document_origin',29,'T','Belegherkunft 29'),
 ('document_origin',30,'U','Belegherkunft 30'),
 ('document_origin',31,'V','Belegherkunft 31'),
 ('document_origin',32,'W','Belegherkunft 32'),
 ('document_origin',33,'X','Belegherkunft 33'),
 ('document_origin',34,'Y','Belegherkunft 34'),
 ('document_origin',35,'Z','Belegherkunft 35'),
 ('document_origin',36,'a','Belegherkunft 36'),
 ('document_origin',37,'b','Belegherkunft 37'),
 ('document_origin',38,'c','Belegherkunft 38'),
 ('document_origin',39,'d','Belegherkunft 39'),
 ('document_origin',40,'e','Belegherkunft 40'),
 ('document_origin',41,'f','Belegherkunft 41'),
 ('document_origin',42,'g','Belegherkunft 42'),
 ('document_origin',43,'h','Belegherkunft 43'),
 ('document_origin',44,'i','Belegherkunft 44'),
 ('document_origin',45,'j','Belegherkunft 45'),
 ('document_origin',46,'k','Belegherkunft 46'),
 ('document_origin',47,'l','Belegherkunft 47'),
 ('document_origin',48,'m','Belegherkunft 48'),
 ('document_origin',49,'n','Belegherkunft 49'),
 ('document_origin',50,'o','Belegherkunft 50'),
 ('document_origin',51,'p','Belegherkunft 51'),
 ('document_origin',52,'q','Belegherkunft 52'),
 ('document_origin',53,'r','Belegherkunft 53'),
 ('document_origin',54,'s','Belegherkunft 54'),
 ('document_origin',55,'t','Belegherkunft 55');
)SQL";

// Migration 13: what the limit planning reads: the season table, the assignments of articles to
// the groups of the non-default goods-group systems ("EIGEN"), the stock movements by their date
// index (goods receipts are kind 9), and the suite's regional settings for numbers and dates in
// texts meant for people (decimal separator, short date as a pattern "dd.mm.yyyy").
constexpr const char* kMigration13 = R"SQL(
CREATE TABLE seasons (
  season_no INTEGER NOT NULL PRIMARY KEY,
  text TEXT NOT NULL,
  short_code TEXT,
  type TEXT,
  year INTEGER CHECK (year BETWEEN 0 AND 65535),
  description TEXT
);
CREATE TABLE goods_group_assignments (
  article_id INTEGER NOT NULL,
  system_key TEXT NOT NULL,
  group_no TEXT NOT NULL,
  PRIMARY KEY (system_key, group_no, article_id)
) WITHOUT ROWID;
CREATE INDEX goods_group_assignments_by_article ON goods_group_assignments (article_id);
CREATE TABLE stock_movements (
  id INTEGER NOT NULL,
  article_id INTEGER NOT NULL,
  branch_no INT16 NOT NULL,
  size_position INTEGER,
  date DATETEXT NOT NULL,
  movement_kind INTEGER NOT NULL,
  quantity INTEGER NOT NULL,
  purchase_value DECIMAL NOT NULL,
  retail_value DECIMAL,
  PRIMARY KEY (date, id)
) WITHOUT ROWID;
CREATE UNIQUE INDEX stock_movements_by_id ON stock_movements (id);
ALTER TABLE program_context ADD COLUMN decimal_separator CHAR1;
ALTER TABLE program_context ADD COLUMN short_date_format TEXT;
)SQL";

// Migration 14: what the mobile-app export and its picture intake read and book: the currency
// calculator's rates into the home currency, the articles' foreign numbers (kind 7 holds the
// number pairs of app pictures, "a-b"), and the bookings of app pictures of goods without an
// article, each (article, pair, file) once.
constexpr const char* kMigration14 = R"SQL(
CREATE TABLE currency_rates (
  currency_code TEXT NOT NULL,
  valid_from DATETEXT NOT NULL,
  rate DECIMAL NOT NULL CHECK (rate > 0),
  PRIMARY KEY (currency_code, valid_from)
) WITHOUT ROWID;
CREATE TABLE foreign_numbers (
  article_id INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  owner_no INTEGER NOT NULL DEFAULT 0,
  number TEXT NOT NULL,
  PRIMARY KEY (kind, number, article_id, owner_no)
) WITHOUT ROWID;
CREATE TABLE pair_picture_bookings (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  article_id INTEGER NOT NULL,
  pair TEXT NOT NULL,
  flag INTEGER NOT NULL DEFAULT 0,
  file_name TEXT NOT NULL DEFAULT '',
  booked_at DATETIMETEXT
);
CREATE UNIQUE INDEX pair_picture_bookings_once ON pair_picture_bookings (article_id, pair, file_name);
INSERT OR IGNORE INTO code_lists (list, code, code_text, name) VALUES
 ('foreign_number_kind',7,NULL,'Nummernpaar App-Bild');
)SQL";

// Migration 15: what the staff-planning export reads: the till list, the working-time journal
// (clock-in/clock-out pairs, read per client and period) and the sales journal by receipt (a
// return finds the line it refers to).
constexpr const char* kMigration15 = R"SQL(
CREATE TABLE tills (
  till_no INTEGER NOT NULL PRIMARY KEY CHECK (till_no BETWEEN -2147483648 AND 2147483647),
  name TEXT NOT NULL,
  branch_no INT16
);
CREATE TABLE working_time_journal (
  id INTEGER NOT NULL,
  client_no INT16 NOT NULL,
  date DATETEXT NOT NULL,
  start_time TIMETEXT NOT NULL,
  end_time TIMETEXT NOT NULL,
  till_no INTEGER NOT NULL CHECK (till_no BETWEEN -2147483648 AND 2147483647),
  partner_no INTEGER NOT NULL,
  PRIMARY KEY (client_no, date, id)
) WITHOUT ROWID;
CREATE UNIQUE INDEX working_time_journal_by_id ON working_time_journal (id);
CREATE INDEX sales_journal_by_receipt
  ON sales_journal (client_code, till_no, receipt_no, position);
)SQL";

// Migration 16: what the web-shop export's item reads beside the article master (seasons, foreign
// numbers and group assignments came with 13 and 14): variant texts, remarks, converted and
// alternative sizes, alternative numbers, related articles, the suite's own GTINs, SKU codes and
// ASINs, the delivery schedules of orders, the attributes of goods groups, and the code lists
// whose names the item writes.
constexpr const char* kMigration16 = R"SQL(
-- The item reads the foreign numbers article by article, beside the article loop.
CREATE INDEX foreign_numbers_by_article ON foreign_numbers (article_id, kind, owner_no, number);
CREATE TABLE variants (
  slot INTEGER NOT NULL CHECK (slot BETWEEN 1 AND 3),
  id TEXT NOT NULL,
  text TEXT,
  PRIMARY KEY (slot, id)
) WITHOUT ROWID;
CREATE TABLE remarks (
  owner_kind TEXT NOT NULL,
  owner_id INTEGER NOT NULL,
  remark_kind INTEGER NOT NULL,
  text TEXT NOT NULL,
  format TEXT,
  PRIMARY KEY (owner_kind, owner_id, remark_kind)
) WITHOUT ROWID;
CREATE TABLE size_conversions (
  size_run_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('converted','alternative')),
  name TEXT NOT NULL,
  target_size_run_id TEXT,
  target_position INTEGER,
  type TEXT,
  long_label TEXT,
  PRIMARY KEY (size_run_id, position, kind, name)
) WITHOUT ROWID;
CREATE TABLE alternative_numbers (
  article_id INTEGER NOT NULL,
  number_type INTEGER NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (article_id, number_type, value)
) WITHOUT ROWID;
CREATE TABLE article_relations (
  article_id INTEGER NOT NULL,
  usage_type TEXT NOT NULL,
  related_article_id INTEGER NOT NULL,
  relation_id TEXT,
  source_kind INTEGER,
  seq INTEGER,
  PRIMARY KEY (article_id, usage_type, related_article_id)
) WITHOUT ROWID;
CREATE INDEX article_relations_in_order
  ON article_relations (article_id, usage_type, COALESCE(seq, 0), related_article_id);
CREATE TABLE gtin_assignments (
  gtin TEXT NOT NULL PRIMARY KEY,
  article_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL,
  assigned_at DATETIMETEXT,
  UNIQUE (article_id, size_position)
);
CREATE TABLE sku_codes (
  article_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL,
  sku_type INTEGER NOT NULL CHECK (sku_type BETWEEN 16 AND 19),
  code TEXT NOT NULL,
  concluded BOOL,
  PRIMARY KEY (article_id, size_position, sku_type)
) WITHOUT ROWID;
CREATE UNIQUE INDEX sku_codes_unique_per_type ON sku_codes (sku_type, code);
CREATE TABLE asins (
  article_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL,
  asin TEXT NOT NULL,
  PRIMARY KEY (article_id, size_position)
) WITHOUT ROWID;
CREATE TABLE delivery_schedules (
  price_history_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  date DATETEXT NOT NULL,
  PRIMARY KEY (price_history_id, seq)
) WITHOUT ROWID;
CREATE TABLE goods_group_attributes (
  system_key TEXT NOT NULL,
  number TEXT NOT NULL,
  attribute_id TEXT NOT NULL,
  value TEXT,
  name TEXT,
  is_free BOOL,
  PRIMARY KEY (system_key, number, attribute_id)
) WITHOUT ROWID;

INSERT INTO code_lists (list, code, code_text, name) VALUES
 ('number_type',1,NULL,'Herstellernummer'),
 ('number_type',2,NULL,'Katalognummer'),
 ('number_type',3,NULL,'Altnummer'),
 ('standard',0,NULL,'Standard'),
 ('standard',1,NULL,'Nachorder'),
 ('standard',2,NULL,'Auslauf'),
 ('usage_search_strategy',1,'D','Direkte Verwendungen'),
 ('usage_type',1,'VE','Verwendung'),
 ('usage_type',2,'ZU','Zubehör'),
 ('usage_type',3,'AL','Alternative'),
 ('relation_source_kind',0,NULL,' '),
 ('relation_source_kind',1,NULL,'Manuell'),
 ('relation_source_kind',2,NULL,'Lieferant');
)SQL";

// Migration 17: what the web-shop export writes around the articles: the suppliers' catalogues
// with their articles (read catalogue by catalogue, by id), sizes and attributes, the brands of
// producers, and the logos of producers and brands (a file or stored bytes).
constexpr const char* kMigration17 = R"SQL(
CREATE TABLE catalogues (
  client_no INT16 NOT NULL,
  catalogue_no INTEGER NOT NULL,
  distributor_partner_no INTEGER,
  name TEXT,
  season TEXT,
  order_deadline DATETEXT,
  last_modified DATETEXT,
  PRIMARY KEY (client_no, catalogue_no)
) WITHOUT ROWID;
CREATE TABLE catalogue_articles (
  id INTEGER NOT NULL PRIMARY KEY,
  client_no INT16 NOT NULL,
  catalogue_no INTEGER NOT NULL,
  linked_article_id INTEGER,
  model_name TEXT,
  last_order_date DATETEXT,
  season TEXT,
  supplier_partner_no INTEGER,
  supplier_article_no TEXT,
  producer_partner_no INTEGER,
  producer_article_no TEXT,
  ausf_id TEXT,
  product_id TEXT
);
CREATE INDEX catalogue_articles_by_catalogue ON catalogue_articles (client_no, catalogue_no, id);
CREATE TABLE catalogue_article_sizes (
  catalogue_article_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  short_label TEXT,
  long_label TEXT,
  gtin TEXT,
  purchase_net DECIMAL,
  purchase_currency TEXT,
  retail DECIMAL,
  retail_currency TEXT,
  PRIMARY KEY (catalogue_article_id, position)
) WITHOUT ROWID;
CREATE TABLE catalogue_article_attributes (
  catalogue_article_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  attribute_id TEXT,
  value TEXT,
  PRIMARY KEY (catalogue_article_id, seq)
) WITHOUT ROWID;
CREATE TABLE producer_brands (
  producer_partner_no INTEGER NOT NULL,
  brand_id INTEGER NOT NULL,
  PRIMARY KEY (producer_partner_no, brand_id)
) WITHOUT ROWID;
CREATE TABLE logos (
  id INTEGER NOT NULL PRIMARY KEY,
  owner_kind TEXT NOT NULL CHECK (owner_kind IN ('HERST','MARKE')),
  owner_id INTEGER NOT NULL,
  picture_kind TEXT NOT NULL,
  description TEXT,
  image_file IMAGEFILETEXT,
  image_data BLOB
);
CREATE INDEX logos_by_owner ON logos (owner_kind, owner_id, picture_kind, id);
)SQL";

// 18: the suite's mail accounts (host/Mail.h); the secret lives in the secret store.
constexpr const char* kMigration18 = R"SQL(
CREATE TABLE mail_accounts (
  name TEXT NOT NULL,
  program_key TEXT NOT NULL DEFAULT '',
  sender_address TEXT NOT NULL,
  smtp_host TEXT NOT NULL,
  smtp_port INTEGER,
  user TEXT NOT NULL,
  secret_ref TEXT NOT NULL,
  tls TEXT NOT NULL DEFAULT 'starttls',
  ca_file TEXT,
  recipients TEXT,
  timeout_s INTEGER,
  PRIMARY KEY (name, program_key)
);
)SQL";

// Migration 19: the order documents the web-shop export's document export reads (heads, links,
// positions with their sizes and successors, tracking numbers), the external customer numbers,
// and the code lists whose names it writes. The one column it writes is
// documents.platform_informed.
constexpr const char* kMigration19 = R"SQL(
CREATE TABLE documents (
  id INTEGER NOT NULL PRIMARY KEY CHECK (id BETWEEN 1 AND 2147483647),
  client_no INT16 NOT NULL,
  kind INTEGER NOT NULL,
  number TEXT NOT NULL,
  date DATETEXT,
  origin INTEGER NOT NULL DEFAULT 0 CHECK (origin BETWEEN 0 AND 55),
  shop_order_id TEXT,
  shop_order_head_id TEXT,
  foreign_order_id TEXT,
  order_number TEXT,
  order_key TEXT,
  completion_code TEXT CHECK (completion_code IS NULL OR length(completion_code) <= 1),
  currency_code TEXT,
  amount_gross DECIMAL NOT NULL DEFAULT 0,
  comment TEXT,
  cancelled BOOL NOT NULL DEFAULT 0,
  paid BOOL NOT NULL DEFAULT 0,
  customer_partner_no INTEGER,
  customer_informed BOOL NOT NULL DEFAULT 0,
  payment_kind TEXT,
  booking_branch_no INT16,
  shipping_type TEXT,
  delivery_kind INTEGER,
  shipping_branch_no INT16,
  shipping_mode TEXT,
  base_document_id INTEGER,
  predecessor_id INTEGER,
  platform_informed BOOL NOT NULL DEFAULT 0
);
-- The list server reads by kind and date, in date order.
CREATE INDEX documents_by_date ON documents (date, id);
CREATE INDEX documents_by_customer ON documents (customer_partner_no, date);
CREATE TABLE document_links (
  document_id INTEGER NOT NULL,
  linked_document_id INTEGER NOT NULL,
  PRIMARY KEY (document_id, linked_document_id)
) WITHOUT ROWID;
CREATE TABLE document_positions (
  id INTEGER NOT NULL PRIMARY KEY,
  document_id INTEGER NOT NULL,
  part_no INTEGER NOT NULL DEFAULT 0,
  seq INTEGER NOT NULL,
  pos_type CHAR1 NOT NULL CHECK (pos_type IN ('A','L')),
  article_id INTEGER,
  wws_id TEXT,
  shop_id TEXT,
  shop_order_pos_id TEXT,
  foreign_pos_id TEXT,
  status TEXT,
  price DECIMAL NOT NULL DEFAULT 0,
  comment TEXT,
  service TEXT,
  paid BOOL NOT NULL DEFAULT 0
);
CREATE INDEX document_positions_by_document ON document_positions (document_id, part_no, seq, id);
CREATE TABLE document_position_sizes (
  position_id INTEGER NOT NULL,
  size_position INTEGER NOT NULL CHECK (size_position BETWEEN 1 AND 100),
  quantity INTEGER NOT NULL DEFAULT 0,
  count_open INTEGER NOT NULL DEFAULT 0,
  count_ready INTEGER NOT NULL DEFAULT 0,
  count_delivered INTEGER NOT NULL DEFAULT 0,
  count_returned INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (position_id, size_position)
) WITHOUT ROWID;
CREATE TABLE document_position_successors (
  position_id INTEGER NOT NULL,
  successor_position_id INTEGER NOT NULL,
  successor_document_id INTEGER,
  PRIMARY KEY (position_id, successor_position_id)
) WITHOUT ROWID;
CREATE TABLE document_tracking (
  document_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  tracking_id TEXT,
  shipper_code INTEGER,
  shipper_service TEXT,
  is_return BOOL NOT NULL DEFAULT 0,
  PRIMARY KEY (document_id, seq)
) WITHOUT ROWID;
CREATE TABLE external_customer_id_kinds (
  kind_a INTEGER NOT NULL,
  kind_b INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY (kind_a, kind_b)
) WITHOUT ROWID;
CREATE TABLE external_customer_ids (
  customer_partner_no INTEGER NOT NULL,
  kind_a INTEGER NOT NULL,
  kind_b INTEGER NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (customer_partner_no, kind_a, kind_b)
) WITHOUT ROWID;

INSERT INTO code_lists (list, code, code_text, name, short_name) VALUES
 ('document_kind',5,NULL,'Kundenauftrag','KA'),
 ('document_kind',13,NULL,'Lieferschein','LS'),
 ('document_kind',14,NULL,'Rechnung','RE'),
 ('document_kind',26,NULL,'Retoure','RT'),
 ('document_kind',33,NULL,'Webshop-Bestellung','WB'),
 ('delivery_kind',1,NULL,'Versand',NULL),
 ('delivery_kind',2,NULL,'Lieferung durch Filiale',NULL),
 ('delivery_kind',3,NULL,'Abholung',NULL),
 ('shipper',1,NULL,'Eigene Zustellung',NULL),
 ('shipper',5,NULL,'Paketdienst A',NULL),
 ('shipper',6,NULL,'Paketdienst B',NULL),
 ('shipper',7,NULL,'Paketdienst C',NULL),
 ('shipper',22,NULL,'Paketdienst D',NULL),
 ('shipper',30,NULL,'Spedition',NULL),
 ('shipper',44,NULL,'Paketdienst E',NULL);
)SQL";

// The position in this array is the version number: kMigrations[0] brings a database to version 1
// and kMigrations[18] to version 19. A new script goes at the end, with the declared size raised
// by one, because databases already at a version never run earlier entries again; editing an
// applied script changes nothing in databases past it. The order also carries dependencies: 7 and
// 13 alter program_context from 1, 8 adds run columns to the three logs of 1, 15 indexes
// sales_journal from 6, and 16 indexes foreign_numbers from 14.
constexpr std::array<const char*, 19> kMigrations = {
    kMigration1,  kMigration2,  kMigration3,  kMigration4,  kMigration5,
    kMigration6,  kMigration7,  kMigration8,  kMigration9,  kMigration10,
    kMigration11, kMigration12, kMigration13, kMigration14, kMigration15,
    kMigration16, kMigration17, kMigration18, kMigration19};

}  // namespace

// Returns the newest version this program knows, 19, which is the declared size of kMigrations; a
// database that Migrate has fully brought up has exactly this as its user_version. Because the
// count comes from the declared size and not from the initializer list, the two must agree. With a
// larger size the trailing entries would be value-initialized null pointers that still count as
// versions, and with a smaller size the array no longer compiles.
int SchemaVersion() {
  // size() is a size_t; the cast gives the int that user_version comparisons and Migrate's loop
  // counter use, and 19 fits without loss.
  return static_cast<int>(kMigrations.size());
}

// Returns the script that takes a database from version n - 1 to version n, with n counted from 1
// as user_version counts. MigrationText(1) is the script that creates the base tables and the
// logs, and MigrationText(19) is the script for the order documents. Migrate reads kMigrations
// directly and does not go through this function.
const char* MigrationText(int n) {
  // Any n outside 1 to SchemaVersion() throws std::out_of_range naming n. Both 0, the version of
  // an untouched database, which has no script of its own, and 20 throw instead of indexing
  // outside the array.
  if (n < 1 || n > SchemaVersion())
    throw std::out_of_range("no schema migration " + std::to_string(n));
  // The array is 0-based, so n = 1 maps to index 0 and n = 19 to index 18; the check above keeps
  // the index in bounds.
  return kMigrations[static_cast<size_t>(n - 1)];
}

// Reads the database's schema version and returns it after checking that this program knows every
// script behind it. A version above SchemaVersion() means scripts this program does not have were
// already applied, and it cannot tell what they changed, so it throws DatabaseError instead of
// going on. Migrate calls it before it opens any transaction, so a refused database is left as it
// was.
int RefuseNewerSchema(Database& db) {
  const int current = static_cast<int>(db.QueryInt("PRAGMA user_version").value_or(0));
  // With 19 scripts, a stored 19 passes and is returned as it is, while a stored 20 throws. Stored
  // values from 0 to 18 also pass and are returned, and Migrate applies the scripts after them.
  if (current > SchemaVersion()) {
    // The message names both numbers, for example schema version 20 against this program's 19, so
    // the error shows which side is newer.
    throw DatabaseError("the suite database has schema version " + std::to_string(current) +
                        ", newer than this program (" + std::to_string(SchemaVersion()) + ")");
  }
  // The value returned is the version as found, before any script runs, and Migrate uses it as the
  // index of its first step.
  return current;
}

// Brings the database to SchemaVersion() by running every script after its stored version, in
// order. A step that throws leaves its transaction without Commit, and such a Transaction rolls
// back, as the booking in the log tests shows. The loop then stops with the database at the last
// committed version, and a later Migrate resumes from there. On a database that is already at the
// current version the loop does not run, so the call only reads user_version.
void Migrate(Database& db) {
  // A newer database throws here before anything is written; current is the number of scripts
  // already applied.
  const int current = RefuseNewerSchema(db);
  // v is both the index of the next script and the version before it. From a stored 7, the loop
  // runs kMigrations[7] (migration 8) through kMigrations[18] (migration 19), twelve steps in all,
  // and leaves user_version at 19. From 0 it runs all 19 scripts.
  for (int v = current; v < SchemaVersion(); ++v) {
    // Opens this step's transaction on the same connection, and every Exec up to Commit belongs to
    // it. One transaction per step rather than one for the whole loop keeps finished steps
    // committed when a later step fails, so user_version always names the last script that was
    // fully applied.
    Transaction tx(db);
    // Exec runs a whole script of several statements, as the log tests also do with several DROP
    // TABLE statements. SQLite accepts any declared type name and derives the column's affinity
    // from it, so INT16 gets INTEGER affinity because it contains "INT", and DATETEXT and CHAR1
    // get TEXT affinity. A range such as 32 bits is enforced only where a CHECK states it, as on
    // till_no. Scripts 2, 10, 11, 12, 16 and 19 insert fixed rows with plain INSERT and so depend
    // on running once per database, which user_version ensures; 14 uses INSERT OR IGNORE.
    db.Exec(kMigrations[static_cast<size_t>(v)]);
    // The raise sits inside the same transaction because SQLite keeps user_version in the database
    // header, which a rollback restores as well. A step whose tables were committed without its
    // number would run its CREATE TABLE statements again next time and fail on tables that already
    // exist. Example: after script 8 the statement sets user_version = 8.
    db.Exec("PRAGMA user_version = " + std::to_string(v + 1));
    // Commit makes the script's changes and its version number lasting together, and only then
    // does the next iteration start at v + 1.
    tx.Commit();
  }
}

}  // namespace vela::host::sqlite
