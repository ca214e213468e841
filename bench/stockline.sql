-- One issue line as the core save makes it, for pgbench: the same statements in the same
-- order, with no program around them. A document of ten lines claims its number once.
\set p random(1, 20000)
\set c random(1, 10)
BEGIN;
SELECT sys_date FROM setting_system WHERE sys_auth = 'P' FOR SHARE;
SELECT localperiodyear, localperiodmonth, localperiodweek, startdate, enddate FROM setting_calendar WHERE startdate <= current_date AND enddate >= current_date LIMIT 1;
SELECT prd_ctn1, prd_ctn2, prd_pack1, prd_pack2, prd_pack3 FROM mst_product WHERE prd_code = 'P' || lpad(:p::text, 6, '0');
INSERT INTO "AA01a" (bal_wh_code, bal_prd_code, bal_qty) VALUES ('GD01', 'P' || lpad(:p::text, 6, '0'), 0) ON CONFLICT DO NOTHING;
SELECT bal_qty FROM "AA01a" WHERE bal_wh_code = 'GD01' AND bal_prd_code = 'P' || lpad(:p::text, 6, '0') FOR UPDATE;
SELECT bal_qty FROM "AA03a" a JOIN setting_calendar k ON k.startdate <= current_date AND k.enddate >= current_date WHERE a.bal_year = k.localperiodyear AND a.bal_month = k.localperiodmonth AND a.bal_week = k.localperiodweek AND bal_wh_code = 'GD01' AND bal_prd_code = 'P' || lpad(:p::text, 6, '0') LIMIT 1;
SELECT coalesce(sum(trn_small), 0) FROM "AA02c" WHERE trn_wh_code = 'GD01' AND trn_prd_code = 'P' || lpad(:p::text, 6, '0') AND trn_date BETWEEN current_date - 6 AND current_date;
\if :c = 1
SELECT code, seq_number, upd_date FROM setting_number WHERE code = 105 LIMIT 1;
SELECT sys_date, sys_lock, sys_inventory, sys_def_tax, sys_ver FROM setting_system WHERE sys_auth = 'P' LIMIT 1;
SELECT company_id FROM mst_company WHERE company_default = true LIMIT 1;
UPDATE setting_number SET seq_number = seq_number + 1, upd_date = now()::text WHERE code = 105 RETURNING seq_number;
\endif
INSERT INTO "AA02c" (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_code, trn_doc_code, trn_notes_code, trn_delivery_date, trn_truck_no, trn_reff, trn_ori, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, trn_remarks_code, trn_ex_no, trn_month, trn_week, trn_year, ins_user, ins_date, ins_comp, trn_transit, trn_expired) VALUES ('GD01', 'PRN/D01/26/0000001', 'OUT', 0, current_date, 'PR1', 'PRN', '', NULL, '', '', '', :c, 'P' || lpad(:p::text, 6, '0'), -1, 'PCS', -1, '', '', 12, 2, 2026, 'BENCH', now(), 'BENCH', false, NULL);
INSERT INTO "AA01a" (bal_wh_code, bal_prd_code, bal_qty) VALUES ('GD01', 'P' || lpad(:p::text, 6, '0'), -1) ON CONFLICT (bal_wh_code, bal_prd_code) DO UPDATE SET bal_qty = "AA01a".bal_qty + EXCLUDED.bal_qty;
UPDATE mst_product SET upd_trn_status = true WHERE NOT upd_trn_status;
COMMIT;
