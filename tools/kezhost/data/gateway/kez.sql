-- The host tables that the dashboard and the lookups query over ODBC (test data).
-- The gateway builds an SQLite database from this file when it starts.

CREATE TABLE OPERATOR (
  OPERATOR TEXT PRIMARY KEY,
  NAME TEXT,
  OPER_REF TEXT
);
INSERT INTO OPERATOR VALUES ('OP1', 'Test Operator', 'REF001');
INSERT INTO OPERATOR VALUES ('OP2', 'Second Operator', 'REF002');
-- Dashboard fixtures: a code with a quote, no OPER_REF (OPK), no row at all (OPX).
INSERT INTO OPERATOR VALUES ('O''B', 'Quote Operator', 'REFQ');
INSERT INTO OPERATOR VALUES ('OPK', 'Indicator Operator', NULL);
INSERT INTO OPERATOR VALUES ('OPL', 'Line Operator', '');
INSERT INTO OPERATOR VALUES ('OPS', 'Shortcut Operator', 'Sam');

CREATE TABLE OPERATOR_SHORTCUTS (
  Z_ID TEXT PRIMARY KEY,
  DESCRIPTION TEXT,
  SEQUENCE TEXT,
  SORTSEQUENCE TEXT,
  OPERATOR TEXT,
  MENU TEXT,
  MENU_SEL TEXT
);
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OP1*OE', 'Order Entry', '0', '001', 'OP1', 'OE', '');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OP1*IM;2', 'Inventory Inquiry', '1', '002', 'OP1', 'IM', '2');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OP1*AR', 'Receivables', '2', '003', 'OP1', 'AR', '');
-- SEQUENCE and SORTSEQUENCE disagree; null and empty fields.
INSERT INTO OPERATOR_SHORTCUTS VALUES ('O''B*12;3', 'Twelve Three', '1', '002', 'O''B', '12', '3');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('O''B*15', 'Fifteen', '0', '003', 'O''B', '15', NULL);
INSERT INTO OPERATOR_SHORTCUTS VALUES ('O''B*16', 'Sixteen', '2', '001', 'O''B', '16', '');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('O''B*17', NULL, '3', '004', 'O''B', '17', '');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('O''B*18', '', '4', '005', 'O''B', '18', '');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('O''B*19', 'No Menu', '5', '006', 'O''B', NULL, '');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OB*20', 'Not Mine', '6', '007', 'OB', '20', '');
-- Five shortcuts to move and remove; two selections of one menu.
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OPS*12;3', 'Sales Orders', '0', '000', 'OPS', '12', '3');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OPS*12;4', 'Sales Quotes', '1', '001', 'OPS', '12', '4');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OPS*AR', 'Receivables', '2', '002', 'OPS', 'AR', '');
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OPS*GL', 'General Ledger', '3', '003', 'OPS', 'GL', NULL);
INSERT INTO OPERATOR_SHORTCUTS VALUES ('OPS*IV', 'Inventory', '4', '004', 'OPS', 'IV', '');
-- The front end stores only Z_ID, DESCRIPTION and SEQUENCE; the host fills the operator
-- (before the "*"), the menu (after it) and the sort key, and keeps the sort key with
-- the sequence.
CREATE TRIGGER OPERATOR_SHORTCUTS_FILL AFTER INSERT ON OPERATOR_SHORTCUTS
WHEN NEW.OPERATOR IS NULL AND instr(NEW.Z_ID, '*') > 0
BEGIN
  UPDATE OPERATOR_SHORTCUTS
  SET OPERATOR = substr(NEW.Z_ID, 1, instr(NEW.Z_ID, '*') - 1),
      MENU = substr(NEW.Z_ID, instr(NEW.Z_ID, '*') + 1),
      SORTSEQUENCE = printf('%03d', CAST(NEW.SEQUENCE AS INTEGER))
  WHERE Z_ID = NEW.Z_ID;
END;
CREATE TRIGGER OPERATOR_SHORTCUTS_SORT AFTER UPDATE OF SEQUENCE ON OPERATOR_SHORTCUTS
BEGIN
  UPDATE OPERATOR_SHORTCUTS SET SORTSEQUENCE = printf('%03d', CAST(NEW.SEQUENCE AS INTEGER))
  WHERE Z_ID = NEW.Z_ID;
END;

CREATE TABLE OPERATOR_HISTORY (
  Z_ID TEXT PRIMARY KEY,
  OPERATOR TEXT,
  menu_hist TEXT,
  menu_hist_desc TEXT,
  menu_hist_time TEXT
);
INSERT INTO OPERATOR_HISTORY VALUES ('OP1*1', 'OP1', 'OE', 'Order Entry', '2024-03-01 09:15:00');
INSERT INTO OPERATOR_HISTORY VALUES ('OP1*2', 'OP1', 'IM', 'Inventory Inquiry', '2024-03-01 10:02:00');
INSERT INTO OPERATOR_HISTORY VALUES ('O''B*1', 'O''B', 'AA', '', '2024-03-02 08:00:00');
INSERT INTO OPERATOR_HISTORY VALUES ('O''B*2', 'O''B', 'BB', NULL, NULL);
INSERT INTO OPERATOR_HISTORY VALUES ('O''B*3', 'O''B', '', 'Skipped', '2024-03-02 08:02:00');
INSERT INTO OPERATOR_HISTORY VALUES ('O''B*4', 'O''B', NULL, 'Skipped', '2024-03-02 08:03:00');
INSERT INTO OPERATOR_HISTORY VALUES ('OPS*1', 'OPS', 'GL', 'General Ledger', '2024-03-03 10:00:00');

CREATE TABLE OPERATOR_DASHBOARD (
  Z_ID TEXT PRIMARY KEY,
  OPERATOR TEXT,
  chart1 TEXT, chart_type1 TEXT, chart_sql1 TEXT, chart_sql_second1 TEXT, chart_caption1 TEXT,
  chartx1 TEXT, charty1 TEXT, chartx_second1 TEXT, charty_second1 TEXT,
  charty_legend1 TEXT, charty_second_legend1 TEXT, chart_drill1 TEXT,
  chart2 TEXT, chart_type2 TEXT, chart_sql2 TEXT, chart_sql_second2 TEXT, chart_caption2 TEXT,
  chartx2 TEXT, charty2 TEXT, chartx_second2 TEXT, charty_second2 TEXT,
  charty_legend2 TEXT, charty_second_legend2 TEXT, chart_drill2 TEXT
);
-- Two rows for OP1: the second one read counts.
INSERT INTO OPERATOR_DASHBOARD VALUES ('OP1*0', 'OP1',
  'Y', 'P', 'SELECT MONTH_NAME, SALES FROM MONTHLY_SALES', '', 'Old Chart',
  'MONTH_NAME', 'SALES', '', '', 'Old', '', '\\REPORTS\OLD.RPT',
  '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO OPERATOR_DASHBOARD VALUES ('OP1*1', 'OP1',
  'Y', 'B', 'SELECT MONTH_NAME, SALES FROM MONTHLY_SALES WHERE YEAR_NO = 2024 ORDER BY MONTH_NO',
  'SELECT MONTH_NAME, SALES FROM MONTHLY_SALES WHERE YEAR_NO = 2023 ORDER BY MONTH_NO', 'Sales by Month',
  'MONTH_NAME', 'SALES', 'MONTH_NAME', 'SALES', 'This Year', 'Last Year', '\\REPORTS\SALES.RPT',
  'Y', 'P', 'SELECT PROD_CLASS, COUNT(*) AS ITEMS FROM PROD_MAST GROUP BY PROD_CLASS', '', 'Products by Class',
  'PROD_CLASS', 'ITEMS', '', '', 'Items', '', '');
-- Chart 1 lines with a second statement and empty labels and values; chart 2 type "b".
INSERT INTO OPERATOR_DASHBOARD VALUES ('OPL*1', 'OPL',
  'Y', 'L', 'SELECT LABEL, VALUE FROM CHART_POINTS WHERE SERIES = 1 ORDER BY SEQ',
  'SELECT LABEL AS L2, VALUE AS V2 FROM CHART_POINTS WHERE SERIES = 2 ORDER BY SEQ', 'Lines',
  'LABEL', 'VALUE', 'L2', 'V2', 'First', 'Second', '',
  'Y', 'b', 'SELECT LABEL, VALUE FROM CHART_POINTS WHERE SERIES = 1 ORDER BY SEQ', '', 'Lower b',
  'LABEL', 'VALUE', '', '', 'b', '', 'NODRILL.RPT');
-- Only chart 2: a pie with a second statement that never runs.
INSERT INTO OPERATOR_DASHBOARD VALUES ('OPK*1', 'OPK',
  '', 'B', 'SELECT 1', '', 'Off', '', '', '', '', '', '', '\\REPORTS\OFF.RPT',
  'Y', 'P', 'SELECT LABEL, VALUE FROM CHART_POINTS WHERE SERIES = 3 ORDER BY SEQ',
  'SELECT * FROM NO_SUCH_TABLE', 'Pie', 'LABEL', 'VALUE', '', '', 'Share', '', '');
-- A chart statement the database refuses.
INSERT INTO OPERATOR_DASHBOARD VALUES ('OPBAD*1', 'OPBAD',
  'Y', 'B', 'SELECT LABEL, VALUE FROM NO_SUCH_TABLE', '', 'Bad', 'LABEL', 'VALUE', '', '', '', '', '',
  '', '', '', '', '', '', '', '', '', '', '', '');
-- A pie slice without a value.
INSERT INTO OPERATOR_DASHBOARD VALUES ('OPPIE*1', 'OPPIE',
  'Y', 'P', 'SELECT LABEL, VALUE FROM CHART_POINTS WHERE SERIES = 4 ORDER BY SEQ', '', 'Empty slice',
  'LABEL', 'VALUE', '', '', '', '', '',
  '', '', '', '', '', '', '', '', '', '', '', '');

CREATE TABLE CHART_POINTS (SERIES INTEGER, SEQ INTEGER, LABEL TEXT, VALUE TEXT);
INSERT INTO CHART_POINTS VALUES (1, 1, 'A', '10'), (1, 2, '', '99'), (1, 3, 'B', ''), (1, 4, 'C', '30.5');
INSERT INTO CHART_POINTS VALUES (2, 1, 'X', '5'), (2, 2, 'Y', '6'), (2, 3, 'Z', '7'), (2, 4, 'W', '8');
INSERT INTO CHART_POINTS VALUES (3, 1, 'North', '40'), (3, 2, 'South', '60');
INSERT INTO CHART_POINTS VALUES (4, 1, 'Full', '40'), (4, 2, 'Empty', '');

CREATE TABLE MONTHLY_SALES (YEAR_NO INTEGER, MONTH_NO INTEGER, MONTH_NAME TEXT, SALES REAL);
INSERT INTO MONTHLY_SALES VALUES (2023, 1, 'Jan', 11000), (2023, 2, 'Feb', 12500), (2023, 3, 'Mar', 9800);
INSERT INTO MONTHLY_SALES VALUES (2024, 1, 'Jan', 12100), (2024, 2, 'Feb', 13900), (2024, 3, 'Mar', 10400);

CREATE TABLE OPERATOR_DASHBOARD_IND (
  Z_ID TEXT PRIMARY KEY,
  OPERATOR TEXT,
  indicator_caption TEXT,
  indicator_sql TEXT,
  indicator_format TEXT,
  indicator_drill TEXT,
  indicator_daily_field TEXT,
  indicator_mtd_field TEXT,
  indicator_ytd_field TEXT,
  indicator_lytd_field TEXT
);
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OP1*1', 'OP1', 'Sales',
  'SELECT 1520.5 AS DAILY, 24100.25 AS MTD, 36400 AS YTD, 31000 AS LYTD', 'D', '\\REPORTS\SALESIND.RPT',
  'DAILY', 'MTD', 'YTD', 'LYTD');
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OP1*2', 'OP1', 'Margin',
  'SELECT 0.24 AS DAILY, 0.27 AS MTD, 0.26 AS YTD, 0.25 AS LYTD', 'P', 'IMMENU', 'DAILY', 'MTD', 'YTD', 'LYTD');
-- OPK: currency and percent, an empty statement, three rows, "d", no drill, empty names.
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPK*1', 'OPK', 'Money',
  'SELECT 1234.56 AS D1, 0.256 AS M1, -2.4 AS Y1, NULL AS L1', 'D', 'IM;2', 'D1', 'M1', 'Y1', 'L1');
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPK*2', 'OPK', 'Skipped', '', 'D', '', 'D1', '', '', '');
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPK*3', 'OPK', 'Rate',
  'SELECT 0.256 AS R UNION ALL SELECT 0.5 UNION ALL SELECT 0.7', 'P', '\\REPORTS\RATE.RPT', 'R', NULL, '', 'R');
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPK*4', 'OPK', '',
  'SELECT 1234.56 AS D1', 'd', NULL, 'D1', 'D1', NULL, '');
-- A field the result lacks; a null format.
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPKF*1', 'OPKF', 'Missing', 'SELECT 1 AS A', 'D', '', 'NOPE', '', '', '');
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPKF*2', 'OPKF', 'After', 'SELECT 2 AS A', '', '', 'A', '', '', '');
INSERT INTO OPERATOR_DASHBOARD_IND VALUES ('OPKN*1', 'OPKN', 'Null format', 'SELECT 1 AS A', NULL, '', 'A', '', '', '');

CREATE TABLE TASK_LISTS (
  Z_ID TEXT PRIMARY KEY,
  DESCRIPTION TEXT,
  DUE_DATE TEXT,
  START_TIME TEXT,
  OPERATOR TEXT,
  COMPLETE TEXT DEFAULT 'N',
  stat_code TEXT
);
-- OP1's tasks, dated from the day the gateway builds the database: due yesterday with a
-- status, tomorrow, today at 8:00am, without a due date (empty, null), completed, with an
-- apostrophe, with CR LF; the time forms of the pane, the editor, a new task, typed
-- 24-hour and none.
INSERT INTO TASK_LISTS VALUES ('0000031', 'Call supplier about back order',
  strftime('%m/%d/%Y', 'now', 'localtime', '-1 day'), '09:00 am', 'OP1', 'N', 'HOLD');
INSERT INTO TASK_LISTS VALUES ('0000032', 'Review open quotes',
  strftime('%m/%d/%Y', 'now', 'localtime', '+1 day'), ' 2:30pm', 'OP1', 'N', 'NEW');
INSERT INTO TASK_LISTS VALUES ('0000033', 'Morning stock check',
  strftime('%m/%d/%Y', 'now', 'localtime'), '8:00am', 'OP1', 'N', '');
INSERT INTO TASK_LISTS VALUES ('0000034', 'No due date', '', '10:00 am', 'OP1', 'N', '');
INSERT INTO TASK_LISTS VALUES ('0000035', 'Null due date', NULL, '10:00 am', 'OP1', 'N', 'HOLD');
INSERT INTO TASK_LISTS VALUES ('0000036', 'Closed task',
  strftime('%m/%d/%Y', 'now', 'localtime', '-1 day'), '08:00 am', 'OP1', 'Y', 'C');
INSERT INTO TASK_LISTS VALUES ('0000037', 'Ring O''Brien at the depot',
  strftime('%m/%d/%Y', 'now', 'localtime', '+1 day'), '14:00', 'OP1', 'N', NULL);
INSERT INTO TASK_LISTS VALUES ('0000038', 'Pallets' || char(13, 10) || 'second line',
  strftime('%m/%d/%Y', 'now', 'localtime', '+2 days'), NULL, 'OP1', 'N', NULL);
INSERT INTO TASK_LISTS VALUES ('0000039', 'Not mine',
  strftime('%m/%d/%Y', 'now', 'localtime', '+1 day'), '8:00am', 'OP2', 'N', '');

CREATE TABLE TASK_COUNTER (CID TEXT PRIMARY KEY, COUNTER INTEGER);
INSERT INTO TASK_COUNTER VALUES ('COUNTER', 41);

CREATE TABLE PROD_MAST (
  A_PROD_NO TEXT PRIMARY KEY,
  DESC_1 TEXT, DESC_2 TEXT, DISCONTINUED TEXT,
  CUM_AVAIL REAL, CUM_OH REAL,
  VEND_NO TEXT, STOCK_UM TEXT, STOCK_QTY REAL,
  MNF_PROD_ TEXT, PROD_CLASS TEXT, PRODUCT_FLG TEXT
);
INSERT INTO PROD_MAST VALUES ('P1000', 'WIDGET STEEL 1/4', 'ZINC PLATED', 'N', 120, 150, 'V100', 'EA', 1, 'W-14', 'HW', 'P');
INSERT INTO PROD_MAST VALUES ('P1001', 'WIDGET STEEL 1/2', 'ZINC PLATED', 'N', 80, 95, 'V100', 'EA', 1, 'W-12', 'HW', 'P');
INSERT INTO PROD_MAST VALUES ('P2000', 'PIPE COPPER 3/4', '10 FT', 'N', 42, 42, 'V200', 'FT', 10, 'CU-34', 'PL', 'P');
INSERT INTO PROD_MAST VALUES ('P3000', 'VALVE BRASS 1"', 'BALL', 'Y', 0, 3, 'V200', 'EA', 1, 'VB-1', 'PL', 'P');

CREATE TABLE CAT_MAST (
  A_PROD_NO TEXT PRIMARY KEY,
  DESC_1 TEXT, DESC_2 TEXT, DISCONTINUED TEXT,
  CUM_AVAIL REAL, CUM_OH REAL,
  VEND_NO TEXT, STOCK_UM TEXT, STOCK_QTY REAL,
  MNF_PROD_ TEXT, PROD_CLASS TEXT, PRODUCT_FLG TEXT
);
INSERT INTO CAT_MAST VALUES ('C9000', 'CATALOG FITTING', 'NON STOCK', 'N', 0, 0, 'V300', 'EA', 1, 'CF-9', 'PL', 'C');
INSERT INTO CAT_MAST VALUES ('P1000', 'WIDGET STEEL 1/4', 'ZINC PLATED', 'N', 120, 150, 'V100', 'EA', 1, 'W-14', 'HW', 'P');

CREATE TABLE SALES_4 (
  Z_ID TEXT PRIMARY KEY,
  A_CUST_NO TEXT, A_PROD_NO TEXT, DESC_1 TEXT, DESC_2 TEXT, CURRENT_PRICE REAL,
  LAST_REL_NO1 TEXT, LAST_SALE_QTY1 REAL, LAST_SALES_PRICE1 REAL, LAST_PRICE_UM1 TEXT,
  LAST_SALE_COST1 REAL, LAST_COST_UM1 TEXT, LAST_SALE_UM1 TEXT, LAST_SALE_DATE1 DATE,
  MNF_PROD_ TEXT, VEND_NO TEXT, PROD_CLASS TEXT, CUST_ITEM TEXT, PROD_HIST_FLAG TEXT,
  LAST_SALE_DATE2 TEXT
);
INSERT INTO SALES_4 VALUES ('C100*P1000', 'C100', 'P1000', 'WIDGET STEEL 1/4', 'ZINC PLATED', 1.25,
  'R5001', 100, 1.20, 'EA', 0.80, 'EA', 'EA', '2024-02-15', 'W-14', 'V100', 'HW', 'CW14', 'N', '2/15/2024');
INSERT INTO SALES_4 VALUES ('C100*P2000', 'C100', 'P2000', 'PIPE COPPER 3/4', '10 FT', 4.10,
  'R5002', 20, 4.00, 'FT', 2.90, 'FT', 'FT', '2024-01-20', 'CU-34', 'V200', 'PL', '', 'N', '1/20/2024');
INSERT INTO SALES_4 VALUES ('C100*P1001', 'C100', 'P1001', 'WIDGET STEEL 1/2', 'ZINC PLATED', 1.60,
  'R5004', 0, 1.55, 'EA', 1.00, 'EA', 'EA', '2024-03-04', 'W-12', 'V100', 'HW', '', 'Y', '3/4/2024');
INSERT INTO SALES_4 VALUES ('C100*P3000', 'C100', 'P3000', 'VALVE BRASS 1"', 'BALL', 9.75,
  'R5005', 2, 9.50, 'EA', 6.10, 'EA', 'EA', NULL, 'VB-1', 'V200', 'PL', '', 'N', NULL);
INSERT INTO SALES_4 VALUES ('C200*P1001', 'C200', 'P1001', 'WIDGET STEEL 1/2', 'ZINC PLATED', 1.60,
  'R5003', 50, 1.55, 'EA', 1.00, 'EA', 'EA', '2023-12-02', 'W-12', 'V100', 'HW', '', 'Y', '12/2/2023');

CREATE TABLE CUST_MAST (
  A_CUST_NO TEXT PRIMARY KEY, NAME TEXT, ADR1 TEXT, CITY TEXT, STATE TEXT, ZIP TEXT, PHONE TEXT
);
INSERT INTO CUST_MAST VALUES ('C100', 'ACME PLUMBING', '12 MAIN ST', 'SPRINGFIELD', 'IL', '62701', '217-555-0100');
INSERT INTO CUST_MAST VALUES ('C200', 'BAKER HARDWARE', '400 OAK AVE', 'DECATUR', 'IL', '62521', '217-555-0200');
INSERT INTO CUST_MAST VALUES ('C300', 'CORNER SUPPLY', '9 ELM RD', 'PEORIA', 'IL', '61602', '309-555-0300');

CREATE TABLE VEND_MAST (
  VEND_NO TEXT PRIMARY KEY, VENDOR_NAME TEXT, ADD1 TEXT, ADD2 TEXT, CITY TEXT, STATE TEXT, ZIP TEXT, TEL_ TEXT
);
INSERT INTO VEND_MAST VALUES ('V100', 'STEELWORKS INC', '1 FOUNDRY LN', 'SUITE 2', 'GARY', 'IN', '46402', '219-555-1000');
INSERT INTO VEND_MAST VALUES ('V200', 'COPPERLINE', '77 RIVER RD', '', 'DAYTON', 'OH', '45402', '937-555-2000');
INSERT INTO VEND_MAST VALUES ('V300', 'FITTINGS DIRECT', '5 DEPOT ST', '', 'TOLEDO', 'OH', '43604', '419-555-3000');
