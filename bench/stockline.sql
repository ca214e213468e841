-- One issue line as the core save makes it, for pgbench: the same statements in the same
-- order, with no program around them. A document of ten lines claims its number once.
-- The products are the principal PR1's, as a return to it requires.
\set p 40 * random(1, 500)
\set c random(1, 10)
BEGIN;
SELECT sys_date, sys_lock FROM setting_system WHERE sys_auth='P' FOR SHARE;
SELECT localperiodyear, localperiodmonth, localperiodweek, startdate, enddate FROM setting_calendar WHERE startdate <= current_date AND enddate >= current_date LIMIT 1;
SELECT 1 FROM (Select wh_code, wh_name from mst_warehouse where wh_default=true or wh_second=true or wh_tipe=true order by wh_default desc) w WHERE w.wh_code = 'GD01';
SELECT coalesce(princ_name, ''), coalesce(princ_addr1, '') FROM mst_principal WHERE princ_code='PR1';
SELECT prd_code, coalesce(prd_name, ''), coalesce(prd_barcode, ''), coalesce(prd_pack1, ''), coalesce(prd_pack2, ''), coalesce(prd_pack3, ''), coalesce(prd_ctn1, 0), coalesce(prd_ctn2, 0), coalesce(lock_days, 0) FROM mst_product WHERE prd_code='P' || lpad(:p::text, 6, '0') AND prd_princ_code='PR1';
\if :c = 1
SELECT company_id FROM mst_company WHERE company_default=true LIMIT 1;
UPDATE setting_number SET seq_number=seq_number+1, upd_date=now()::text WHERE code=105 RETURNING seq_number;
\endif
INSERT INTO "AA01a" (bal_wh_code, bal_prd_code, bal_qty) VALUES ('GD01', 'P' || lpad(:p::text, 6, '0'), 0) ON CONFLICT DO NOTHING;
SELECT bal_qty FROM "AA01a" WHERE bal_wh_code = 'GD01' AND bal_prd_code = 'P' || lpad(:p::text, 6, '0') FOR UPDATE;
SELECT bal_qty FROM "AA03a" a JOIN setting_calendar k ON k.startdate <= current_date AND k.enddate >= current_date WHERE a.bal_year = k.localperiodyear AND a.bal_month = k.localperiodmonth AND a.bal_week = k.localperiodweek AND bal_wh_code = 'GD01' AND bal_prd_code = 'P' || lpad(:p::text, 6, '0') LIMIT 1;
SELECT coalesce(sum(trn_small), 0) FROM "AA02c" WHERE trn_wh_code = 'GD01' AND trn_prd_code = 'P' || lpad(:p::text, 6, '0') AND trn_date BETWEEN current_date - 6 AND current_date;
INSERT INTO "AA02c" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_code, trn_doc_code, trn_notes_code, trn_delivery_date, trn_truck_no, trn_reff, trn_ori, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, trn_remarks_code, trn_ex_no, trn_month, trn_week, trn_year, ins_user, ins_date, ins_comp, trn_transit, trn_expired) VALUES ('GD01', 'PRN/D01/26/' || lpad((random() * 999999999)::bigint::text, 9, '0'), 'OUT', 0, current_date, 'PR1', 'PRN', '', NULL, '', '', '', :c, 'P' || lpad(:p::text, 6, '0'), -1, 'PCS', -1, '', '', 12, 2, 2026, 'BENCH', now(), 'BENCH', false, NULL);
INSERT INTO "AA01a" (bal_wh_code, bal_prd_code, bal_qty) VALUES ('GD01', 'P' || lpad(:p::text, 6, '0'), -1) ON CONFLICT (bal_wh_code, bal_prd_code) DO UPDATE SET bal_qty = "AA01a".bal_qty + EXCLUDED.bal_qty;
UPDATE mst_product SET upd_trn_status = true WHERE NOT upd_trn_status;
COMMIT;
