-- The floor of a stock document's save: the same document as the core's (a return of ten
-- lines to principal PR1 from GD01) in one statement, one round trip: the settings row held,
-- the number from the document's counter (105, PRN), the balance rows locked in key order,
-- the stock check against them, the ten movement rows and the balances. Each CTE reads the
-- one before it, so the locks come in the order of every save. bench/run compares the core's
-- document save with it.
\set p1 40 * random(1, 500)
\set p2 40 * random(1, 500)
\set p3 40 * random(1, 500)
\set p4 40 * random(1, 500)
\set p5 40 * random(1, 500)
\set p6 40 * random(1, 500)
\set p7 40 * random(1, 500)
\set p8 40 * random(1, 500)
\set p9 40 * random(1, 500)
\set p10 40 * random(1, 500)
WITH day AS (SELECT s.sys_date, c.localperiodyear AS y, c.localperiodmonth AS m, c.localperiodweek AS w FROM setting_system s JOIN setting_calendar c ON c.startdate <= s.sys_date AND c.enddate >= s.sys_date WHERE s.sys_auth = 'P' FOR SHARE OF s), num AS (UPDATE setting_number n SET seq_number = seq_number + 1 FROM day WHERE n.code = 105 RETURNING n.seq_number, day.*), lines AS (SELECT n AS seq, 'P' || lpad(x::text, 6, '0') AS p FROM unnest(ARRAY[:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10]) WITH ORDINALITY u(x, n)), held AS (SELECT b.bal_prd_code, b.bal_qty FROM "AA01a" b, num WHERE b.bal_wh_code = 'GD01' AND b.bal_prd_code IN (SELECT p FROM lines) ORDER BY b.bal_prd_code FOR UPDATE OF b), enough AS (SELECT bool_and(h.bal_qty >= l.q) AS ok FROM (SELECT p, count(*) AS q FROM lines GROUP BY p) l LEFT JOIN held h ON h.bal_prd_code = l.p), ins AS (INSERT INTO "AA02c" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_code, trn_doc_code, trn_notes_code, trn_truck_no, trn_reff, trn_ori, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, trn_remarks_code, trn_ex_no, trn_month, trn_week, trn_year, ins_user, ins_date, ins_comp, trn_transit) SELECT 'GD01', 'PRN/D01/' || lpad((num.y % 100)::text, 2, '0') || '/' || lpad(num.seq_number::bigint::text, 7, '0'), 'OUT', 0, num.sys_date, 'PR1', 'PRN', '', '', '', '', lines.seq, lines.p, -1, 'PCS', -1, '', '', num.m, num.w, num.y, 'BENCH', now(), 'BENCH', false FROM lines, num, enough WHERE enough.ok RETURNING trn_prd_code, trn_small) UPDATE "AA01a" b SET bal_qty = b.bal_qty + d.s FROM (SELECT trn_prd_code, sum(trn_small) AS s FROM ins GROUP BY trn_prd_code) d WHERE b.bal_wh_code = 'GD01' AND b.bal_prd_code = d.trn_prd_code;
