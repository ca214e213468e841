-- Lines taken over from a DOP or SRL carry the remark GS (good stock), which the stock rules
-- require to exist.
INSERT INTO mst_remarks (remarks_code, remarks_name, remarks_desc, remarks_default)
VALUES ('GS', 'GOOD STOCK', 'Taken over from a DOP or SRL', false)
ON CONFLICT (remarks_code) DO NOTHING;

-- The server log finds the lines of a DOP or SRL by their origin number and product.
CREATE INDEX "AA02c_ori_prd" ON "AA02c" (trn_ori, trn_prd_code);

-- One row per document, even when its lines were saved on two days: the first day counts.
CREATE OR REPLACE VIEW v_wh_server_log_sum AS
SELECT c.trn_doc_code, c.trn_wh_code, c.trn_no, c.trn_type,
       min(c.trn_source)     AS trn_source,
       min(c.trn_date)       AS trn_date,
       min(c.trn_code)::varchar(20)       AS trn_code,
       min(c.trn_reff)::varchar(50)       AS trn_reff,
       min(c.trn_ori)::varchar(50)        AS trn_ori,
       min(c.trn_notes_code)::varchar(20) AS trn_notes_code,
       count(*)              AS trn_lines,
       sum(c.trn_small)      AS trn_small
  FROM "AA02c" c
 GROUP BY c.trn_doc_code, c.trn_wh_code, c.trn_no, c.trn_type;

