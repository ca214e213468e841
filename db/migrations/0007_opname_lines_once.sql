-- An opname line is written once: its number and line number name one row. The save numbers
-- a document's lines under a lock on the document; this index is the backstop.
DO $$
DECLARE
    twice text;
BEGIN
    SELECT string_agg(format('%s line %s', trn_no, trn_seq), '; ' ORDER BY trn_no, trn_seq)
      INTO twice
      FROM (SELECT trn_no, trn_seq
              FROM "AA02d"
             WHERE trn_seq IS NOT NULL
             GROUP BY 1, 2
            HAVING count(*) > 1
             ORDER BY 1, 2
             LIMIT 20) d;
    IF twice IS NOT NULL THEN
        RAISE EXCEPTION 'The opname table holds lines more than once: %. Give each of them a '
                        'number of its own, then run db upgrade again.', twice;
    END IF;
END
$$;
CREATE UNIQUE INDEX "AA02d_line" ON "AA02d" (trn_no, trn_seq);
-- The new index serves every look-up by number.
DROP INDEX "AA02d_doc";
-- The report reads a span of dates.
CREATE INDEX "AA02d_date" ON "AA02d" (trn_date);
