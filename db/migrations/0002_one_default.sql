-- One default company and one default warehouse, also when two computers save a default
-- at the same moment: the save clears the others first, and these indexes refuse a second.
DO $$
BEGIN
    IF (SELECT count(*) FROM mst_company WHERE company_default) > 1 THEN
        RAISE EXCEPTION 'More than one company is marked default. Leave the mark on one '
                        'company only, then run db upgrade again.';
    END IF;
    IF (SELECT count(*) FROM mst_warehouse WHERE wh_default) > 1 THEN
        RAISE EXCEPTION 'More than one warehouse is marked default. Leave the mark on one '
                        'warehouse only, then run db upgrade again.';
    END IF;
END
$$;
CREATE UNIQUE INDEX mst_company_one_default ON mst_company ((true)) WHERE company_default;
CREATE UNIQUE INDEX mst_warehouse_one_default ON mst_warehouse ((true)) WHERE wh_default;
