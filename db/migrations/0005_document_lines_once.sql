-- A document line is written once: its number, warehouse and line number (and the mirror
-- mark of a transfer's other side) name one row. The save never writes a line twice; this
-- index is the backstop when anything else tries.
DO $$
DECLARE
    twice text;
BEGIN
    SELECT string_agg(format('%s in %s line %s%s', trn_no, trn_wh_code, trn_seq,
                             CASE WHEN notes <> '' THEN ' (' || notes || ')' ELSE '' END),
                      '; ' ORDER BY trn_no, trn_wh_code, trn_seq)
      INTO twice
      FROM (SELECT trn_no, trn_wh_code, trn_seq, coalesce(trn_notes_code, '') AS notes
              FROM "AA02c"
             WHERE trn_seq IS NOT NULL
             GROUP BY 1, 2, 3, 4
            HAVING count(*) > 1
             ORDER BY 1, 2, 3
             LIMIT 20) d;
    IF twice IS NOT NULL THEN
        RAISE EXCEPTION 'The movement log holds document lines more than once: %. Give each '
                        'of them a number of its own, then run db upgrade again.', twice;
    END IF;
END
$$;
CREATE UNIQUE INDEX "AA02c_line" ON "AA02c" (trn_no, trn_wh_code, trn_seq, (coalesce(trn_notes_code, '')));
-- The new index serves every look-up by number and warehouse.
DROP INDEX "AA02c_doc";
